#!/bin/sh
# Installs whatever the demo's build is missing (apt-get; needs root or sudo,
# and says what to run as root without them), builds the libraries and the
# demo in build-demo/, and runs it: in a window when a display is reachable,
# otherwise headless for 300 frames. Either way it ends with a screenshot file
# and a summary line. Extra arguments go to the demo (--frames N, --host PORT,
# --join ADDRESS:PORT, --script FILE, --seed N; --help lists them).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --demo
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_TESTS=OFF -DZORV_EXAMPLES=OFF >/dev/null
cmake --build build-demo --target zorv_demo
# The demo works in demo-run/ (demo-run-2/ beside a demo already running) and
# its summary line names the files it wrote there.
# Nobody can close a headless run: without a display it stops after 300
# frames unless told how many.
frames=
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ "${ZORV_VIDEO:-}" = headless ]; then
  case " $* " in *" --frames "*) ;; *) frames="--frames 300" ;; esac
fi
# shellcheck disable=SC2086 # frames is two words or none
exec build-demo/demo/zorv_demo --screenshot zorv-demo.bmp $frames "$@"
