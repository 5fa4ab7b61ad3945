#!/bin/sh
# Builds the libFuzzer harnesses of tests/fuzz with clang (build-fuzz/) and
# runs them side by side, each for SECONDS (default 60).
#   scripts/fuzz.sh [SECONDS] [HARNESS...]     harnesses: bmp wav settings
# Each fuzzer starts from its seed corpus, its regression inputs and what
# earlier runs kept (build-fuzz/tests/fuzz/work/<harness>); a failing input is
# written to build-fuzz/tests/fuzz/findings/<harness>/ (copy it into
# tests/fuzz/regressions/<harness>/). Exits non-zero when any fuzzer failed.
# ZORV_FUZZ_KEEP_GOING=1: record every failure and go on to the end (fork mode).
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
harnesses=${*:-bmp wav settings}
build=${ZORV_FUZZ_BUILD:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZORV_FUZZ=ON -DZORV_TESTS=OFF -DZORV_DEMO=OFF >/dev/null
# Only the harnesses: they link the library objects statically.
targets=
for h in $harnesses; do targets="$targets zorv_fuzz_$h"; done
# shellcheck disable=SC2086 # one word a target
cmake --build "$build" --target $targets

# The harnesses' scratch files: in memory where there is a tmpfs.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then TMPDIR=/dev/shm; export TMPDIR; fi
keep_going=
[ "${ZORV_FUZZ_KEEP_GOING:-0}" = 1 ] && keep_going="-fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1"

dir=$build/tests/fuzz
src=tests/fuzz
pids=
for h in $harnesses; do
  mkdir -p "$dir/work/$h" "$dir/findings/$h"
  # An input that takes 10 s (a WAV one, with its four periods of mixing: 1 s),
  # more than 2 GiB of memory, or one allocation of 1 GiB (inputs are at most
  # 64 KiB) is a failure.
  timeout=10
  [ "$h" = wav ] && timeout=1
  # shellcheck disable=SC2086 # keep_going is empty or several options
  "$dir/zorv_fuzz_$h" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -max_len=65536 -dict="$src/dict/$h.dict" -artifact_prefix="$dir/findings/$h/" -print_final_stats=1 \
    $keep_going "$dir/work/$h" "$dir/corpus/$h" "$src/regressions/$h" >"$dir/fuzz-$h.log" 2>&1 &
  pids="$pids $!"
done

status=0
# shellcheck disable=SC2086 # one word a process
set -- $pids
for h in $harnesses; do
  pid=$1
  shift
  if wait "$pid"; then result=passed; else result=FAILED; status=1; fi
  # The final count, or in fork mode the last progress line's.
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/fuzz-$h.log" | tail -n 1)
  [ -n "$runs" ] || runs=$(grep -oE '^#[0-9]+' "$dir/fuzz-$h.log" | tail -n 1 | tr -d '#')
  cov=$(grep -o 'cov: [0-9]*' "$dir/fuzz-$h.log" | tail -n 1)
  echo "fuzz $h: $result, ${runs:-?} inputs, $cov (log: $dir/fuzz-$h.log)"
  if [ "$result" = FAILED ] || [ -n "$(ls -A "$dir/findings/$h")" ]; then
    grep -E 'check failed|ERROR: |SUMMARY|Test unit written' "$dir/fuzz-$h.log" | head -n 20 || true
  fi
done
exit $status
