#!/bin/sh
# Runs one Windows program under Wine for CTest (the cross-build's emulator),
# with the loader of the program's width in ZORV_WINE (default: wine).
# Wine's own helper processes (services, the desktop window) outlive the
# program and inherit its output; CTest would wait for them to close it, so
# the output goes through a file and comes out when the program ends.
set -eu
out=$(mktemp "${TMPDIR:-/tmp}/zorv-wine-run.XXXXXX")
rc=0
"${ZORV_WINE:-wine}" "$@" >"$out" 2>&1 </dev/null || rc=$?
cat "$out"
if [ $rc -ne 0 ] && [ ! -s "$out" ]; then
  # With WINEDEBUG=-all a DLL that is not found fails without a word.
  printf "wine-run: %s exited with %s and printed nothing (is every DLL on WINEPATH=%s?)\n" "$1" "$rc" "${WINEPATH:-}"
fi
rm -f "$out"
exit $rc
