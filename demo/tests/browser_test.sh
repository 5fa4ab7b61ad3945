#!/bin/bash
# The browser demo in headless Chromium, served from 127.0.0.1 as
# scripts/web-serve.py serves it: two loads of demo.html?frames=N with one
# browser profile. Each must POST its report; the report's canvas must equal
# the demo's own screenshot pixel for pixel; the run count kept in IndexedDB
# must grow by one from the first load to the second; the WebAudio output
# the page measured must not be silent. Every wait is bounded.
#   browser_test.sh DEMO_DIR SERVE_PY
set -u
site=$1 serve=$2
frames=90
work=$(mktemp -d)
server= browser=
stop() {
  [ -n "$browser" ] && kill -- -"$browser" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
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

# One load, in a browser of its own process group, ended once its report is in.
load() {
  local n=$1
  setsid chromium --headless=new --no-sandbox --disable-gpu --no-first-run --user-data-dir="$work/profile" \
    --autoplay-policy=no-user-gesture-required --enable-logging=stderr "$address?frames=$frames" \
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

# Prints "frames runs audio_peak" and writes the canvas and the screenshot out.
unpack() {
  python3 - "$1" "$2" <<'PY'
import base64, json, sys
r = json.load(open(sys.argv[1]))
out = sys.argv[2]
open(out + ".png", "wb").write(base64.b64decode(r["canvas"].split(",", 1)[1]))
open(out + ".bmp", "wb").write(base64.b64decode(r.get("screenshot", "")))
print(r.get("frames"), r.get("runs"), (r.get("audio") or {}).get("peak", -1))
PY
}

load 1
read -r frames1 runs1 peak1 < <(unpack "$work/reports/report-1.json" "$work/one") || fail "report 1 unreadable"
[ "$frames1" = "$frames" ] || fail "report 1 says frames $frames1, not $frames"
[ -s "$work/one.bmp" ] || fail "report 1 holds no screenshot"
differ=$(compare -metric AE "$work/one.png" "$work/one.bmp" null: 2>&1)
[ "$differ" = 0 ] || fail "the canvas differs from the demo's screenshot in $differ pixels"
awk -v p="$peak1" 'BEGIN { exit !(p > 0.01) }' || fail "the WebAudio output was silent (peak $peak1)"

load 2
read -r frames2 runs2 peak2 < <(unpack "$work/reports/report-2.json" "$work/two") || fail "report 2 unreadable"
[ "$runs2" = $((runs1 + 1)) ] || fail "runs went from $runs1 to $runs2 across two loads with one profile"
echo "browser demo: $frames frames, canvas equals screenshot, runs $runs1 then $runs2, audio peak $peak1"
