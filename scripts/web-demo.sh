#!/bin/sh
# Installs what the browser build needs (scripts/install-web.sh; root or
# sudo), builds the demo for the browser into W/, and serves W/demo/ on
# 127.0.0.1 with the headers shared memory needs. Prints the address to open;
# demo.html?frames=N draws N frames and POSTs its report, written into
# W/reports/. PORT picks the port (default 8080). Stops on Ctrl-C.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-web.sh
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
[ -f W/CMakeCache.txt ] || emcmake cmake -S . -B W -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build W --target zorv_demo
exec python3 scripts/web-serve.py W/demo --port "${PORT:-8080}" --reports W/reports
