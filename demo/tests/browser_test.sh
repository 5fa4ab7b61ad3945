#!/bin/bash
# The browser demo in headless Chromium, served from 127.0.0.1 as
# scripts/web-serve.py serves it: two loads of demo.html?frames=N with one
# browser profile. Each must POST its report; the report's canvas must equal
# the demo's own screenshot pixel for pixel; a click the page makes on the
# canvas, shown at twice the game's size, must reach the demo as the game
# pixel it was made on; the run count kept in IndexedDB
# must grow by one from the first load to the second; the WebAudio output
# the page measured in a third load, whose scripted keys catch balls, must not
# be silent. With a native demo given, that load's canvas must be byte for
# byte that demo's screenshot of the same frames, seed and keys; and a
# last load joins that demo, hosting headless, through websockify on
# 127.0.0.1: both must have sent and received bytes. Every wait is bounded.
#   browser_test.sh DEMO_DIR SERVE_PY [NATIVE_DEMO]
set -u
site=$1 serve=$2 native=${3:-}
frames=90
work=$(mktemp -d)
server= browser= host= bridge=
stop() {
  [ -n "$browser" ] && kill -- -"$browser" 2>/dev/null
  for p in $server $host $bridge; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap 'stop; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

command -v chromium >/dev/null || { echo "skipped: no chromium (scripts/install-web.sh)"; exit 0; }
python3 "$serve" "$site" --port 0 --reports "$work/reports" --address-file "$work/address" >"$work/serve.log" 2>&1 &
server=$!
for _ in $(seq 50); do [ -s "$work/address" ] && break; sleep 0.1; done
[ -s "$work/address" ] || fail "the server did not start: $(cat "$work/serve.log")"
address=$(cat "$work/address")

# One load, in a browser of its own process group, ended once its report is
# in; the profile (default: the one all loads share) is a folder name.
load() {
  local n=$1 extra=${2:-} profile=${3:-profile}
  setsid chromium --headless=new --no-sandbox --disable-gpu --no-first-run --user-data-dir="$work/$profile" \
    --window-size=1400,1200 \
    --autoplay-policy=no-user-gesture-required --enable-logging=stderr "$address?frames=$frames$extra" \
    >"$work/chromium-$n.log" 2>&1 &
  browser=$!
  for _ in $(seq 600); do [ -f "$work/reports/report-$n.json" ] && break; sleep 0.1; done
  kill -- -"$browser" 2>/dev/null
  wait "$browser" 2>/dev/null
  browser=
  [ -f "$work/reports/report-$n.json" ] || {
    grep -a CONSOLE "$work/chromium-$n.log" | cut -c1-300 | tail -5
    fail "load $n sent no report within 60 s"
  }
}

# Prints "frames runs audio_peak sent received click scale" and writes the canvas and the screenshot out.
unpack() {
  python3 - "$1" "$2" <<'PY'
import base64, json, sys
r = json.load(open(sys.argv[1]))
out = sys.argv[2]
open(out + ".png", "wb").write(base64.b64decode(r["canvas"].split(",", 1)[1]))
open(out + ".bmp", "wb").write(base64.b64decode(r.get("screenshot", "")))
click = r.get("click") or [-1, -1]
print(r.get("frames"), r.get("runs"), (r.get("audio") or {}).get("peak", -1), r.get("sent"), r.get("received"),
      "%d,%d" % tuple(click), r.get("scale"))
PY
}

load 1 "&click=100,50"
read -r frames1 runs1 peak1 _ _ click1 scale1 < <(unpack "$work/reports/report-1.json" "$work/one") ||
  fail "report 1 unreadable"
[ "$frames1" = "$frames" ] || fail "report 1 says frames $frames1, not $frames"
[ -s "$work/one.bmp" ] || fail "report 1 holds no screenshot"
differ=$(compare -metric AE "$work/one.png" "$work/one.bmp" null: 2>&1)
[ "$differ" = 0 ] || fail "the canvas differs from the demo's screenshot in $differ pixels"
[ "$scale1" = 2 ] || fail "the canvas is shown at scale $scale1, not 2, in a 1400x1200 window"
[ "$click1" = 100,50 ] || fail "a click on game pixel 100,50 reached the demo as $click1"

load 2
read -r frames2 runs2 _ _ _ _ _ < <(unpack "$work/reports/report-2.json" "$work/two") || fail "report 2 unreadable"
[ "$runs2" = $((runs1 + 1)) ] || fail "runs went from $runs1 to $runs2 across two loads with one profile"
echo "browser demo: $frames frames, canvas equals screenshot, click at $click1 (scale $scale1), runs $runs1 then $runs2"

# The keys from a script: left for 30 frames, then up for 20, which with
# seed 5 catch balls, each with its sound.
keys=$'0 down left\n30 up left\n40 down up\n60 up up\n'
# A profile of its own: its first run, as the Linux one's is, so the best score drawn is the same too.
load 3 "&seed=5&script=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$keys")" fresh
read -r _ _ peak3 _ _ _ _ < <(unpack "$work/reports/report-3.json" "$work/three") || fail "report 3 unreadable"
awk -v p="$peak3" 'BEGIN { exit !(p > 0.01) }' || fail "the WebAudio output was silent (peak $peak3)"
echo "browser demo: the catches of a scripted run were heard (audio peak $peak3)"

if [ -z "$native" ]; then
  echo "browser demo: no native demo given, the Linux picture and the network play are not checked"
  exit 0
fi
[ -x "$native" ] || fail "no native demo at $native"
native=$(realpath "$native")

# The same frames, seed and keys as the Linux build: the same pixels.
mkdir -p "$work/linux"
(cd "$work/linux" && printf '%s' "$keys" >keys.txt &&
  XDG_CONFIG_HOME="$work/linux/config" ZORV_VIDEO=headless ZORV_AUDIO=null \
    "$native" --frames "$frames" --seed 5 --script keys.txt --screenshot shot.bmp >out.txt 2>&1) ||
  fail "the Linux demo's run: $(cat "$work/linux/out.txt")"
grep -q 'sounds played [1-9]' "$work/linux/out.txt" || fail "the Linux run of the script caught nothing: $(cat "$work/linux/out.txt")"
differ=$(compare -metric AE "$work/three.png" "$work/linux/demo-run/shot.bmp" null: 2>&1)
[ "$differ" = 0 ] || fail "the canvas differs from the Linux build's screenshot of the same frames and keys in $differ pixels"
echo "browser demo: the canvas of $frames frames with seed and keys equals the Linux build's screenshot"
command -v websockify >/dev/null || fail "no websockify (scripts/install-web.sh)"
read -r tcp ws < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')
# The native demo hosts headless for 20 s, time enough for a slow machine to
# start a browser that joins; the bridge takes its WebSocket to the TCP port.
mkdir -p "$work/native"
(cd "$work/native" && exec env XDG_CONFIG_HOME="$work/native/config" ZORV_VIDEO=headless ZORV_AUDIO=null \
  "$native" --host "$tcp" --frames 1200 >"$work/native/summary.txt" 2>&1) &
host=$!
websockify "127.0.0.1:$ws" "127.0.0.1:$tcp" >"$work/websockify.log" 2>&1 &
bridge=$!
for _ in $(seq 50); do grep -q "Listen on" "$work/websockify.log" 2>/dev/null && break; sleep 0.1; done
load 4 "&join=127.0.0.1:$ws"
read -r _ _ _ sent received _ _ < <(unpack "$work/reports/report-4.json" "$work/four") || fail "report 4 unreadable"
for _ in $(seq 400); do kill -0 "$host" 2>/dev/null || break; sleep 0.1; done
kill -0 "$host" 2>/dev/null && fail "the native demo did not end"
wait "$host" || fail "the native demo failed: $(cat "$work/native/summary.txt")"
host=
summary=$(cat "$work/native/summary.txt")
native_received=$(sed -n 's/.*bytes received \([0-9]*\).*/\1/p' <<<"$summary")
[ "${sent:-0}" -gt 0 ] && [ "${received:-0}" -gt 0 ] || fail "the browser demo sent $sent and received $received bytes"
[ "${native_received:-0}" -gt 0 ] || fail "the native demo received nothing: $summary"
echo "browser demo joined a native one through websockify: browser sent $sent, received $received; native received $native_received"
