#!/bin/bash
# The Windows leg: cross-builds the DLLs and their tests with mingw-w64 and
# runs the tests under Wine, in a fresh 32-bit Wine prefix, on an Xvfb screen
# and ALSA's null device, against Wine's own registry and Winsock.
#
#   scripts/wine-tests.sh [build-dir] [ctest arguments...]
#
# build-dir defaults to build-wine. Needs what scripts/install-wine.sh
# installs. Exits non-zero when a test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-wine}
[ $# -gt 0 ] && shift
# Absolute, for WINEPATH.
mkdir -p "$build" && build=$(cd "$build" && pwd)
jobs=$(nproc)
# The screen every test sees: the size DirectDraw accepts on bare Xvfb, and
# the size of the Wine desktop inside which smaller modes work too.
screen=${ZORV_WINE_SCREEN:-1024x768}

wine=$(command -v wine) || { echo "wine not found: run scripts/install-wine.sh" >&2; exit 1; }

echo "== cross-build with tests ($build)"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/i686-w64-mingw32.cmake" \
  -DZORV_TESTS=ON -DZORV_DEMO=OFF -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run.sh"
cmake --build "$build" -j "$jobs"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zorv-wine.XXXXXX")
xvfb_pid=
cleanup() {
  set +e
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# A home of its own: Wine keeps nothing of the user's, and ALSA's default
# device becomes the null plugin, so DirectSound opens without a sound card.
export HOME=$tmp/home
mkdir -p "$HOME"
cat > "$HOME/.asoundrc" <<'ASOUND'
pcm.!default { type null }
ctl.!default { type hw card 0 }
ASOUND
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
export XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# No PulseAudio here: Wine goes straight to ALSA.
export PULSE_SERVER=unix:/nonexistent

echo "== Xvfb ${screen}x24"
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 "${screen}x24" -nolisten tcp -noreset \
  -auth /dev/null >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for _ in $(seq 100); do
  read -r -t 0.1 -u "$fd" display && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
done
exec {fd}<&-
if [ -z "$display" ]; then
  echo "Xvfb did not start:" >&2; cat "$tmp/xvfb.log" >&2; exit 1
fi
export DISPLAY=:$display

export WINEPREFIX=$tmp/prefix WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko installer prompts; nothing here needs .NET or HTML.
export WINEDLLOVERRIDES="mscoree,mshtml="
echo "== fresh Wine prefix ($("$wine" --version))"
# One server for the whole run: the prefix's services start once, here, and
# each test process starts quicker.
mkdir -p "$WINEPREFIX"
wineserver -p
"$wine" wineboot --init >"$tmp/wineboot.log" 2>&1 || { cat "$tmp/wineboot.log" >&2; exit 1; }
# Every program runs inside one Wine desktop of the screen's size, where
# DirectDraw may set the smaller modes as well; ALSA is the sound driver.
reg() { "$wine" reg add "$1" /v "$2" /d "$3" /f >>"$tmp/wineboot.log" 2>&1; }
reg 'HKCU\Software\Wine\Explorer' Desktop Default
reg 'HKCU\Software\Wine\Explorer\Desktops' Default "$screen"
reg 'HKCU\Software\Wine\Drivers' Audio alsa

# The DLLs sit beside their own targets; Wine searches WINEPATH for them.
winepath=
while read -r dir; do
  winepath+="${winepath:+;}Z:${dir//\//\\}"
done < <(find "$build" -name '*.dll' -not -path '*/CMakeFiles/*' -printf '%h\n' | sort -u)
export WINEPATH=$winepath
echo "WINEPATH=$WINEPATH"

echo "== tests under Wine"
set +e
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" --timeout "${ZORV_WINE_TEST_TIMEOUT:-300}" "$@" \
  | tee "$tmp/ctest.log"
rc=${PIPESTATUS[0]}
set -e

# Cases that cannot run here say why; list them, so none is skipped silently.
echo "== cases skipped under Wine"
awk '/^\[ RUN      \]/ { name = $4 }
     / Skipped$/ { getline reason; print "  " name ": " reason }' \
  "$build/Testing/Temporary/LastTest.log" | sort -u
# CTest's count once more as the last line, below the list.
sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+)$/\2 \1/p' "$tmp/ctest.log" |
  while read -r total failed; do echo "wine: $((total - failed)) passed, $failed failed"; done
exit $rc
