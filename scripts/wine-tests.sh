#!/bin/bash
# The Windows leg: cross-builds the DLLs and their tests with mingw-w64, for
# 32-bit and for 64-bit Windows, and runs each width's tests under Wine in a
# fresh Wine prefix of that width, on an Xvfb screen and ALSA's null device,
# against Wine's own DirectDraw, DirectSound, registry and Winsock.
#
#   scripts/wine-tests.sh [build-dir] [ctest arguments...]
#
# build-dir defaults to build-wine; each width builds in a folder of its own
# inside it (win32, win64). ZORV_WINE_WIDTHS picks the widths (default
# "win32 win64"), ZORV_JOBS the parallel jobs (default: every core),
# ZORV_NATIVE_DEMO a Linux build's zorv_demo for the demo's test to compare
# pictures and play with (default: build/demo/zorv_demo when there is one).
# Needs what scripts/install-wine.sh installs. Exits non-zero when a test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-wine}
[ $# -gt 0 ] && shift
# Absolute, for WINEPATH.
mkdir -p "$build" && build=$(cd "$build" && pwd)
jobs=${ZORV_JOBS:-$(nproc)}
widths=${ZORV_WINE_WIDTHS:-win32 win64}
# The screen every test sees: the size DirectDraw accepts on bare Xvfb, and
# the size of the Wine desktop inside which smaller modes work too.
screen=${ZORV_WINE_SCREEN:-1024x768}
native_demo=${ZORV_NATIVE_DEMO:-}
[ -z "$native_demo" ] && [ -x "$root/build/demo/zorv_demo" ] && native_demo=$root/build/demo/zorv_demo

# Per width: the toolchain file, and Debian's Wine loader of that width.
toolchain_of() {
  case $1 in
    win32) echo "$root/cmake/toolchains/i686-w64-mingw32.cmake" ;;
    win64) echo "$root/cmake/toolchains/x86_64-w64-mingw32.cmake" ;;
    *) echo "unknown width $1 (win32 or win64)" >&2; return 1 ;;
  esac
}
loader_of() {
  case $1 in
    win32) echo /usr/lib/wine/wine ;;
    win64) echo /usr/lib/wine/wine64 ;;
  esac
}
for width in $widths; do
  toolchain_of "$width" >/dev/null
  [ -x "$(loader_of "$width")" ] || { echo "$(loader_of "$width") not found: run scripts/install-wine.sh" >&2; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zorv-wine.XXXXXX")
xvfb_pid=
# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
  set +e
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# The DLLs, import libraries and test programs of one width; its package
# check reads the zip of that width a release ships.
cross_build() {
  local width=$1 dir=$build/$1
  echo "== $width: cross-build with tests ($dir)"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$(toolchain_of "$width")" \
    -DZORV_TESTS=ON -DZORV_DEMO=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run.sh" \
    -DZORV_NATIVE_DEMO="$native_demo"
  cmake --build "$dir" -j "$jobs"
}

# A home of its own: Wine keeps nothing of the user's, and ALSA's default
# device becomes the null plugin, so DirectSound opens without a sound card.
quiet_home() {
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
}

start_xvfb() {
  echo "== Xvfb ${screen}x24"
  local fd display=
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 "${screen}x24" -nolisten tcp -noreset \
    -auth /dev/null >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    read -r -t 0.1 -u "$fd" display && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
  done
  exec {fd}<&-
  if [ -z "$display" ]; then
    echo "Xvfb did not start:" >&2; cat "$tmp/xvfb.log" >&2; exit 1
  fi
  export DISPLAY=:$display
}

# A fresh prefix of the width, with one server for the width's whole run: the
# prefix's services start once, here, and each test process starts quicker.
fresh_prefix() {
  local width=$1
  export WINEPREFIX=$tmp/prefix-$width WINEARCH=$width WINEDEBUG=-all
  # The loader wine-run.sh starts each test with.
  ZORV_WINE=$(loader_of "$width")
  export ZORV_WINE
  # No Mono or Gecko installer prompts; nothing here needs .NET or HTML.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  echo "== $width: fresh Wine prefix ($("$ZORV_WINE" --version))"
  local log=$tmp/wineboot-$width.log
  mkdir -p "$WINEPREFIX"
  wineserver -p
  "$ZORV_WINE" wineboot --init >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
  # Every program runs inside one Wine desktop of the screen's size, where
  # DirectDraw may set the smaller modes as well; ALSA is the sound driver.
  reg() { "$ZORV_WINE" reg add "$1" /v "$2" /d "$3" /f >>"$log" 2>&1; }
  reg 'HKCU\Software\Wine\Explorer' Desktop Default
  reg 'HKCU\Software\Wine\Explorer\Desktops' Default "$screen"
  reg 'HKCU\Software\Wine\Drivers' Audio alsa
  # A program that crashes ends there and fails: Wine's debugger would print a
  # backtrace and let it exit 0, or wait for a crash dialog nobody closes.
  reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' Debugger ''
  # The desktop took its settings when wineboot started it: a new server and
  # desktop with them, or the smaller modes (the demo's 640x480) are refused.
  wineserver -k
  wineserver -w
  wineserver -p
}

# Runs the width's tests; their result in rc_<width>, their count in the summary.
run_tests() {
  local width=$1 dir=$build/$1 log=$tmp/ctest-$1.log rc
  shift
  # The DLLs sit beside their own targets; Wine searches WINEPATH for them.
  local winepath='' d
  while read -r d; do
    winepath+="${winepath:+;}Z:${d//\//\\}"
  done < <(find "$dir" -name '*.dll' -not -path '*/CMakeFiles/*' -printf '%h\n' | sort -u)
  export WINEPATH=$winepath
  echo "WINEPATH=$WINEPATH"

  echo "== $width: tests under Wine"
  set +e
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" \
    --timeout "${ZORV_WINE_TEST_TIMEOUT:-300}" "$@" | tee "$log"
  rc=${PIPESTATUS[0]}
  set -e

  # Cases that cannot run here say why; list them, so none is skipped silently.
  echo "== $width: cases skipped under Wine"
  awk '/^\[ RUN      \]/ { name = $4 }
       / Skipped$/ { getline reason; print "  " name ": " reason }' \
    "$dir/Testing/Temporary/LastTest.log" | sort -u
  sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+)$/\2 \1/p' "$log" |
    while read -r total failed; do echo "$width: $((total - failed)) passed, $failed failed"; done >>"$tmp/summary"
  wineserver -k 2>/dev/null || true
  unset WINEPREFIX
  return "$rc"
}

quiet_home
start_xvfb
status=0
: >"$tmp/summary"
# The 64-bit build first: the 32-bit one names it for its zip.
for width in win64 win32; do
  [[ " $widths " == *" $width "* ]] && cross_build "$width"
done
for width in $widths; do
  fresh_prefix "$width"
  run_tests "$width" "$@" || status=1
done
# CTest's counts once more as the last lines, below the lists.
cat "$tmp/summary"
exit $status
