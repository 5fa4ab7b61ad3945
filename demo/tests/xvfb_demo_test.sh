#!/bin/bash
# The Linux demo in a window on an Xvfb screen, played with xdotool: the
# left arrow held down for a while takes the ship away from where a run
# nobody plays leaves it. The window is found by its title.
#   xvfb_demo_test.sh DEMO SHOTS_PY   (run inside xvfb-run)
set -u
demo=$1 shots=$2
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY: run under xvfb-run"
play=(--frames 240 --seed 3 --screenshot shot.bmp)

mkdir -p "$work/still" "$work/keys"
(cd "$work/still" && XDG_CONFIG_HOME=$PWD/config ZORV_VIDEO=headless ZORV_AUDIO=null "$demo" "${play[@]}" >out.txt 2>&1) ||
  fail "the run nobody plays: $(cat "$work/still/out.txt")"
(cd "$work/keys" && XDG_CONFIG_HOME=$PWD/config ZORV_VIDEO=sdl ZORV_AUDIO=null exec "$demo" "${play[@]}" >out.txt 2>&1) &
game=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --name '^Zorv demo$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || fail "no window titled Zorv demo: $(cat "$work/keys/out.txt")"
# Half a second for the display to show in it, then the keys go where the window has the focus.
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool keydown Left
sleep 1
xdotool keyup Left
wait $game || fail "the played run: $(cat "$work/keys/out.txt")"
grep -q '^run 1: frames 240,' "$work/keys/out.txt" || fail "the played run: $(cat "$work/keys/out.txt")"
# Where the ship starts and stays when nobody plays.
moved=$(python3 "$shots" "$work/keys/demo-run/shot.bmp" "$work/still/demo-run/shot.bmp" --box 304,432,32,32) ||
  fail "cannot compare the screenshots"
[ "$moved" -gt 100 ] || fail "the ship did not move for the left arrow ($moved pixels differ where it starts)"
echo "xvfb demo: the left arrow moved the ship"
