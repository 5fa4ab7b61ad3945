#!/bin/sh
# Installs whatever is missing (apt-get; needs root or sudo, and says what to
# run as root without them), builds the four libraries with their tests, and
# runs every test. Ends with one line: what passed, or what failed and how to
# see it, and what to run next.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# ZORV_TESTS=ON whatever build/ was configured with before (the README's install
# commands leave the tests out).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_TESTS=ON
cmake --build build
log=build/test.log
# ctest's account as it runs, without its closing summary: the line below says
# it (tee keeps the whole of it in the log).
ctest --test-dir build --output-on-failure -j "$(nproc)" 2>&1 | tee "$log" | sed '/^[0-9]*% tests passed/,$d'
counts=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$log")
failed=${counts% *}
total=${counts#* }
if [ -n "$counts" ] && [ "$failed" -eq 0 ]; then
  echo "test.sh: all $total tests passed (log: $log); next: ./scripts/demo.sh, or ./scripts/wine-tests.sh for the Windows DLLs under Wine"
else
  sed -n '/^The following tests FAILED/,/^Errors while/p' "$log" | sed '$d'
  echo "test.sh: ${failed:-some} of ${total:-the} tests failed (log: $log); one again, verbosely: ctest --test-dir build --output-on-failure -R NAME"
  exit 1
fi
