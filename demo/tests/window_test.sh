#!/bin/bash
# The demo in its SDL window on an Xvfb screen of the game's size: the status
# line it writes onto the visible page after each flip must reach the screen
# while the game runs. A grab finds it in the line's box as only white text
# on black; the window shows it from its own present until the next flip's,
# the flip's page alone only between the two presents, so most of twenty grabs
# taken mid-run hold it, and at least five must (a line that never reaches the
# screen is in none). Every wait is bounded.
#   window_test.sh DEMO
set -u
demo=$(realpath "$1")
work=$(mktemp -d)
xvfb= game=
trap 'for p in $game $xvfb; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in Xvfb xwd; do
  command -v $tool >/dev/null || { echo "skipped: no $tool (scripts/install-deps.sh)"; exit 0; }
done

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 640x480x24 -nolisten tcp -noreset -auth /dev/null >"$work/xvfb.log" 2>&1 &
xvfb=$!
display=
for _ in $(seq 100); do
  read -r -t 0.1 -u "$fd" display && break
  kill -0 "$xvfb" 2>/dev/null || break
done
exec {fd}<&-
[ -n "$display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$display

mkdir -p "$work/run"
(cd "$work/run" && exec env XDG_CONFIG_HOME="$work/config" ZORV_VIDEO=sdl ZORV_AUDIO=null "$demo" --frames 600 \
  >"$work/summary.txt" 2>&1) &
game=$!

# The window covers the whole screen at scale 1, without a window manager at
# its top left: the line's box is the screen's 8,8 to 128,24, what its
# shortest text ("score 0  best 0") covers. The grabs start once the window
# shows the game (any white in the box) and take the box as a raw image:
# width, height, then red, green, blue bytes per pixel.
grab() {
  xwd -root -silent 2>/dev/null | python3 -c '
import struct, sys
d = sys.stdin.buffer.read()
if len(d) < 100: sys.exit(1)
h = struct.unpack(">25I", d[:100])  # header_size, ..., width 4, height 5, ..., bits_per_pixel 11, bytes_per_line 12
size, width, height, bpp, line, ncolors = h[0], h[4], h[5], h[11], h[12], h[19]
if bpp != 32: sys.exit(1)
pixels = d[size + ncolors * 12:]
white = black = other = 0
for y in range(8, 24):
    for x in range(8, 128):
        b, g, r = pixels[y * line + 4 * x:y * line + 4 * x + 3]
        rgb = r << 16 | g << 8 | b
        if rgb == 0xFFFFFF: white += 1
        elif rgb == 0: black += 1
        else: other += 1
print(white, black, other)'
}
shown=
for _ in $(seq 100); do
  kill -0 "$game" 2>/dev/null || break
  read -r white _ _ < <(grab) && [ "${white:-0}" -gt 0 ] && shown=1 && break
  sleep 0.1
done
[ -n "$shown" ] || fail "the demo's window never showed its status line: $(cat "$work/summary.txt")"
lacking=0 taken=0
for _ in $(seq 20); do
  kill -0 "$game" 2>/dev/null || fail "the demo ended before twenty grabs: $(cat "$work/summary.txt")"
  read -r white _ other < <(grab) || fail "xwd gave no picture of the screen"
  taken=$((taken + 1))
  [ "$other" = 0 ] && [ "$white" -ge 100 ] || lacking=$((lacking + 1))
  sleep 0.05
done
[ $((taken - lacking)) -ge 5 ] || fail "the status line is in only $((taken - lacking)) of $taken grabs of the window"
wait "$game" || fail "the demo failed: $(cat "$work/summary.txt")"
game=
echo "status line in the SDL window in $((taken - lacking)) of $taken grabs taken mid-run"
