#!/bin/sh
# The browser leg: installs what it needs (scripts/install-web.sh), builds the
# four libraries and the demo with emscripten into DIR (default W), and runs
# their tests: the libraries' integration suites under node, the demo in
# headless Chromium. Extra arguments go to ctest.
set -e
cd "$(dirname "$0")/.."
dir=${1:-W}
[ $# -gt 0 ] && shift
./scripts/install-web.sh
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@"
