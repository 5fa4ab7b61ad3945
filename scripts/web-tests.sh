#!/bin/sh
# The browser leg: installs what it needs (scripts/install-web.sh), builds the
# four libraries and the demo with emscripten into DIR (default W), and runs
# their tests: the libraries' integration suites under node, the demo in
# headless Chromium, joining the Linux build's demo (build/demo/zorv_demo,
# made by ./scripts/test.sh) through websockify when that is there. ZORV_JOBS
# is the parallel jobs of the build and the tests (default: every core). Extra
# arguments go to ctest.
set -e
cd "$(dirname "$0")/.."
dir=${1:-W}
[ $# -gt 0 ] && shift
./scripts/install-web.sh
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
native=
if [ -x build/demo/zorv_demo ]; then
  native=$PWD/build/demo/zorv_demo
else
  echo "no build/demo/zorv_demo (./scripts/test.sh makes it): the browser demo's network play goes unchecked"
fi
# Ninja, as docs/web.md configures; a folder configured before keeps its own generator.
generator=
[ -f "$dir/CMakeCache.txt" ] || generator="-G Ninja"
# shellcheck disable=SC2086
emcmake cmake -S . -B "$dir" $generator -DCMAKE_BUILD_TYPE=Release -DZORV_NATIVE_DEMO="$native" >/dev/null
jobs=${ZORV_JOBS:-$(nproc)}
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
