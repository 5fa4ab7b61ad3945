#!/bin/bash
# The browser demo in headless Chromium, served from 127.0.0.1 as
# scripts/web-serve.py serves it: two loads of demo.html?frames=N with one
# browser profile. Each must POST its report; the report's canvas must equal
# the demo's own screenshot pixel for pixel; a click the page makes on the
# canvas, shown at twice the game's size, must reach the demo as the game
# pixel it was made on; the run count kept in IndexedDB
# must grow by one from the first load to the second; the WebAudio output
# the page measured in a scripted load, whose keys catch balls, must not be
# silent, read by the AudioWorklet; the sound line shows only while the
# browser holds the sound. Then the page's messages: each refused query, a
# join nobody bridges, a server without the isolation headers and a file://
# page must say on the page what is wrong, and (given ?frames=) report what
# was refused; the canvas must fit windows smaller than the game and take
# whole device pixels at a display scale of 150 %; the status line the demo
# draws onto the visible page must be in every frame sampled while it runs;
# a 500 ms task on the page's main thread must leave no gap in the sound the
# AudioWorklet reads (the main thread's reader shows one). With a native demo
# given, the scripted load's canvas must be byte for byte that demo's
# screenshot of the same frames, seed and keys; a last load joins that demo,
# hosting headless, through websockify on 127.0.0.1: both must have sent and
# received bytes, and the page says the other player joined; a host stopped
# mid-run makes the page say the other player left. Every wait is bounded.
#   browser_test.sh DEMO_DIR SERVE_PY [NATIVE_DEMO]
set -u
site=$1 serve=$2 native=${3:-}
frames=90
work=$(mktemp -d)
server= plain= browser= host= bridge= watcher=
stop() {
  [ -n "$browser" ] && kill -- -"$browser" 2>/dev/null
  for p in $server $plain $host $bridge $watcher; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap 'stop; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

command -v chromium >/dev/null || { echo "skipped: no chromium (scripts/install-web.sh)"; exit 0; }
sandbox=
[ "$(id -u)" = 0 ] && sandbox=--no-sandbox  # Chromium refuses its sandbox to root

# serve NAME [web-serve.py flags...]: a server of its own reports folder; prints its address.
serve() {
  local name=$1
  shift
  python3 "$serve" "$site" --port 0 --reports "$work/reports-$name" --address-file "$work/address-$name" "$@" \
    >"$work/serve-$name.log" 2>&1 &
  echo $! >"$work/pid-$name"
  for _ in $(seq 50); do [ -s "$work/address-$name" ] && break; sleep 0.1; done
  [ -s "$work/address-$name" ] || fail "the server $name did not start: $(cat "$work/serve-$name.log")"
}
serve main
server=$(cat "$work/pid-main")
address=$(cat "$work/address-main")
reports=$work/reports-main

# load N QUERY [CHROMIUM FLAGS...]: one load of $address?QUERY, in a browser of
# its own process group, ended once report N of $reports is in; its profile is
# the folder $profile names (default: the one all loads share).
load() {
  local n=$1 query=$2
  shift 2
  # shellcheck disable=SC2086
  setsid chromium --headless=new $sandbox --disable-gpu --no-first-run --user-data-dir="$work/${profile:-profile}" \
    --window-size=1400,1200 --autoplay-policy=no-user-gesture-required --enable-logging=stderr "$@" \
    "$address?$query" >"$work/chromium-$n.log" 2>&1 &
  browser=$!
  for _ in $(seq 600); do [ -f "$reports/report-$n.json" ] && break; sleep 0.1; done
  kill -- -"$browser" 2>/dev/null
  wait "$browser" 2>/dev/null
  browser=
  [ -f "$reports/report-$n.json" ] || {
    grep -a CONSOLE "$work/chromium-$n.log" | cut -c1-300 | tail -5
    fail "load $n ($query) sent no report within 60 s"
  }
}

# get N EXPRESSION: a value of report N, r being the report (Python).
get() {
  python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$reports/report-$1.json" "$2"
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

load 1 "frames=$frames&click=100,50"
read -r frames1 runs1 peak1 _ _ click1 scale1 < <(unpack "$reports/report-1.json" "$work/one") ||
  fail "report 1 unreadable"
[ "$frames1" = "$frames" ] || fail "report 1 says frames $frames1, not $frames"
[ -s "$work/one.bmp" ] || fail "report 1 holds no screenshot"
differ=$(compare -metric AE "$work/one.png" "$work/one.bmp" null: 2>&1)
[ "$differ" = 0 ] || fail "the canvas differs from the demo's screenshot in $differ pixels"
[ "$scale1" = 2 ] || fail "the canvas is shown at scale $scale1, not 2, in a 1400x1200 window"
[ "$click1" = 100,50 ] || fail "a click on game pixel 100,50 reached the demo as $click1"
[ "$(get 1 'r["audio"]["reader"]')" = audioworklet ] || fail "the sound was read by $(get 1 'r["audio"]["reader"]')"
sound_line="Click the game or press a key to start the sound"
[ "$(get 1 'r["title"]')" = "Zorv demo" ] || fail "the page's title is $(get 1 'r["title"]')"
get 1 'r["text"]' | grep -q "^Zorv demo" || fail "the page does not show its title: $(get 1 'r["text"]')"
get 1 'r["text"]' | grep -q "Fullscreen (F)" || fail "the page offers no fullscreen: $(get 1 'r["text"]')"
get 1 'r["text"]' | grep -q "$sound_line" && fail "the sound line shows while the sound plays"

# Without the autoplay switch the browser holds the sound: the line says a click starts it.
load 2 "frames=$frames" --autoplay-policy=document-user-activation-required
read -r frames2 runs2 _ _ _ _ _ < <(unpack "$reports/report-2.json" "$work/two") || fail "report 2 unreadable"
[ "$runs2" = $((runs1 + 1)) ] || fail "runs went from $runs1 to $runs2 across two loads with one profile"
get 2 'r["text"]' | grep -q "$sound_line" || fail "no sound line while the browser holds the sound: $(get 2 'r["text"]')"
echo "browser demo: $frames frames, canvas equals screenshot, click at $click1 (scale $scale1), runs $runs1 then $runs2, audio peak $peak1"

# The keys from a script: left for 30 frames, then up for 20, which with
# seed 5 catch balls, each with its sound. A profile of its own: its first
# run, as the Linux one's is, so the best score drawn is the same too.
keys=$'0 down left\n30 up left\n40 down up\n60 up up\n'
profile=fresh load 3 "frames=$frames&seed=5&script=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$keys")"
read -r _ _ peak3 _ _ _ _ < <(unpack "$reports/report-3.json" "$work/three") || fail "report 3 unreadable"
awk -v p="$peak3" 'BEGIN { exit !(p > 0.01) }' || fail "the WebAudio output of the scripted run was silent (peak $peak3)"
echo "browser demo: the catches of a scripted run were heard (audio peak $peak3)"

# Two tabs of one profile at once: the first runs long, the second opens
# while it runs and ends first, then the first stores its best score. Each
# must keep the other's committed change: a third load counts three runs.
tabs() {
  local long=$1 first=$2
  # shellcheck disable=SC2086
  setsid chromium --headless=new $sandbox --disable-gpu --no-first-run --user-data-dir="$work/profile-tabs" \
    --remote-debugging-port=0 --autoplay-policy=no-user-gesture-required --enable-logging=stderr \
    "$address?frames=$long" >"$work/chromium-tabs.log" 2>&1 &
  browser=$!
  for _ in $(seq 100); do [ -s "$work/profile-tabs/DevToolsActivePort" ] && break; sleep 0.1; done
  local port
  port=$(head -1 "$work/profile-tabs/DevToolsActivePort" 2>/dev/null) || fail "chromium gave no DevTools port"
  sleep 3  # the first tab has counted its run and plays on
  python3 -c 'import sys, urllib.request
urllib.request.urlopen(urllib.request.Request("http://127.0.0.1:%s/json/new?%s" % (sys.argv[1], sys.argv[2]), method="PUT"), timeout=10)' \
    "$port" "$address?frames=30" || fail "chromium did not open a second tab"
  for _ in $(seq 600); do [ -f "$reports/report-$((first + 1)).json" ] && break; sleep 0.1; done
  kill -- -"$browser" 2>/dev/null
  wait "$browser" 2>/dev/null
  browser=
  [ -f "$reports/report-$((first + 1)).json" ] || fail "the two tabs sent no two reports within 60 s"
}
tabs 600 4
short=$(get 4 'r["runs"]') long=$(get 5 'r["runs"]')
[ "$(get 4 'r["frames"]')" = 30 ] && [ "$(get 5 'r["frames"]')" = 600 ] || fail "the second tab did not end first"
[ "$long" = 1 ] && [ "$short" = 2 ] || fail "the tabs counted runs $long (first) and $short (second), not 1 and 2"
# shellcheck disable=SC2086
setsid chromium --headless=new $sandbox --disable-gpu --no-first-run --user-data-dir="$work/profile-tabs" \
  --autoplay-policy=no-user-gesture-required "$address?frames=30" >"$work/chromium-tabs-after.log" 2>&1 &
browser=$!
for _ in $(seq 600); do [ -f "$reports/report-6.json" ] && break; sleep 0.1; done
kill -- -"$browser" 2>/dev/null
wait "$browser" 2>/dev/null
browser=
[ -f "$reports/report-6.json" ] || fail "the load after the two tabs sent no report within 60 s"
[ "$(get 6 'r["runs"]')" = 3 ] || fail "after two tabs counted runs 1 and 2 the next load counts $(get 6 'r["runs"]'): a tab's write lost the other's"
echo "two tabs at once: runs 1 and 2 kept through the first tab's later write, the next load counts 3"

# What the page says when it cannot run: query|what is refused|the page's text has.
closed=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
refusals=(
  "frames=0|run|demo: --frames takes a number of frames, 1 or more, not 0"
  "frames=-1|run|demo: --frames takes a number of frames, 1 or more, not -1"
  "frames=abc|run|demo: --frames takes a number of frames, 1 or more, not abc"
  "frames=$frames&join=nowhere|run|demo: --join takes ADDRESS:PORT with a port from 1 to 65535, not nowhere"
  "frames=$frames&join=127.0.0.1:$closed|join|no WebSocket bridge answers at ws://127.0.0.1:$closed"
)
n=6
for c in "${refusals[@]}"; do
  IFS='|' read -r query what says <<<"$c"
  n=$((n + 1))
  load $n "$query"
  [ "$(get $n 'r.get("refused", {}).get("what")')" = "$what" ] || fail "$query: the report refused $(get $n 'r.get("refused")'), not $what"
  get $n 'r["text"]' | grep -qF "$says" || fail "$query: the page does not say \"$says\": $(get $n 'r["text"]')"
  shown=$(get $n 'r["shown_ms"]')
  # Well inside the 49 s a join with no bridge once took; docs/web.md has the usual figures.
  [ "$shown" -lt 10000 ] || fail "$query: the message took $shown ms to show"
  echo "page refuses $query: \"$says\" shown after $shown ms"
done

# A server without the isolation headers, and the page opened as a file.
serve plain --no-isolation
plain=$(cat "$work/pid-plain")
saved=$address
address=$(cat "$work/address-plain") reports=$work/reports-plain
load 1 "frames=$frames"
[ "$(get 1 'r["refused"]["what"]')" = isolation ] || fail "without isolation the report refused $(get 1 'r["refused"]')"
get 1 'r["text"]' | grep -q "without the cross-origin isolation headers" ||
  fail "without isolation the page says: $(get 1 'r["text"]')"
get 1 'r["text"]' | grep -q "web-serve.py" || fail "without isolation the page does not say how to serve it"
address=$saved reports=$work/reports-main
# shellcheck disable=SC2086
timeout 60 chromium --headless=new $sandbox --disable-gpu --no-first-run --user-data-dir="$work/profile-file" \
  --dump-dom "file://$(realpath "$site")/demo.html" >"$work/file.html" 2>"$work/chromium-file.log" ||
  fail "chromium did not show demo.html as a file"
grep -q "opened as a file (file://)" "$work/file.html" || fail "the page opened as a file does not say why it cannot run"
echo "page without isolation and as a file: says what is missing and how to serve it"

# How the canvas sits: window size|display scale. It must show the whole game
# with its aspect, each game pixel a whole number of device pixels where one fits.
fits=("500,400|1" "1400,1200|1.5" "900,700|1.25")
for c in "${fits[@]}"; do
  IFS='|' read -r size ratio <<<"$c"
  n=$((n + 1))
  load $n "frames=30" --window-size="$size" --force-device-scale-factor="$ratio"
  verdict=$(get $n '"ok" if r["shown"][2] <= r["stage"][0] + 0.5 and r["shown"][3] <= r["stage"][1] + 0.5 and abs(r["shown"][2] * 480 - r["shown"][3] * 640) < 1 and (r["scale"] * r["ratio"] < 1 or abs(r["scale"] * r["ratio"] - round(r["scale"] * r["ratio"])) < 1e-6) else r')
  [ "$verdict" = ok ] || fail "a ${size} window at scale $ratio shows the canvas badly: $verdict"
  echo "canvas in a $size window at display scale $ratio: game pixel $(get $n 'r["scale"] * r["ratio"]') device pixels"
done

# The status line the demo writes onto the visible page after each flip: in
# every frame the page painted while the game ran, the line's box holds only
# its white text on black, never the background or sprites it covers.
n=$((n + 1))
load $n "frames=120&sample=8,8,120,16"
verdict=$(get $n '"ok" if len(r["samples"]) == 40 and all(s[2] == 0 and s[0] >= 100 for s in r["samples"]) else "%d of %d frames lack it, the first [white, black, other]: %s" % (sum(s[2] > 0 or s[0] < 100 for s in r["samples"]), len(r["samples"]), r["samples"][:4])')
[ "$verdict" = ok ] || fail "the status line is missing from frames painted mid-run: $verdict"
echo "status line on the canvas in all 40 frames sampled mid-run"

# A 500 ms task on the page's main thread: reader|longest gap allowed in frames.
stalls=("audioworklet|441" "scriptprocessor|")
for c in "${stalls[@]}"; do
  IFS='|' read -r reader most <<<"$c"
  n=$((n + 1))
  query="frames=300&stall=500"
  [ "$reader" = scriptprocessor ] && query="$query&audio=main"
  load $n "$query"
  [ "$(get $n 'r["audio"]["reader"]')" = "$reader" ] || fail "$query: the sound was read by $(get $n 'r["audio"]["reader"]')"
  [ "$(get $n 'r["stalled_ms"]')" -ge 500 ] || fail "$query: the page's main thread was not held 500 ms"
  awk -v p="$(get $n 'r["audio"]["peak"]')" 'BEGIN { exit !(p > 0.01) }' || fail "$query: the $reader output was silent"
  gap=$(get $n 'int(r["audio"]["longest_gap_frames"])')
  if [ -n "$most" ]; then
    [ "$gap" -le "$most" ] || fail "$query: a gap of $gap frames in the sound the $reader read"
  else
    # The main thread's reader stops with it: the check sees such a gap.
    [ "$gap" -ge 8820 ] || fail "$query: the main thread's reader shows no gap ($gap frames): the check sees none"
  fi
  echo "500 ms main-thread task, sound read by $reader: longest gap $gap frames, latency $(get $n '"%.1f ms" % (1000 * (r["audio"]["queued_mean_frames"] + r["audio"]["block_frames"]) / r["audio"]["rate"] + 1000 * (r["audio"]["base_latency"] + r["audio"]["output_latency"]))')"
done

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
read -r tcp ws tcp_left ws_left < <(python3 -c '
import socket
s = [socket.socket() for _ in range(4)]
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
n=$((n + 1))
load $n "frames=$frames&join=127.0.0.1:$ws"
read -r _ _ _ sent received _ _ < <(unpack "$reports/report-$n.json" "$work/joined") || fail "report $n unreadable"
for _ in $(seq 400); do kill -0 "$host" 2>/dev/null || break; sleep 0.1; done
kill -0 "$host" 2>/dev/null && fail "the native demo did not end"
wait "$host" || fail "the native demo failed: $(cat "$work/native/summary.txt")"
host=
summary=$(cat "$work/native/summary.txt")
native_received=$(sed -n 's/.*bytes received \([0-9]*\).*/\1/p' <<<"$summary")
[ "${sent:-0}" -gt 0 ] && [ "${received:-0}" -gt 0 ] || fail "the browser demo sent $sent and received $received bytes"
[ "${native_received:-0}" -gt 0 ] || fail "the native demo received nothing: $summary"
[ "$(get $n 'r.get("peer")')" = joined ] || fail "the page that joined a native demo reports the peer $(get $n 'r.get("peer")')"
get $n 'r["text"]' | grep -q "The other player joined" || fail "the page does not say the other player joined: $(get $n 'r["text"]')"
echo "browser demo joined a native one through websockify: browser sent $sent, received $received; native received $native_received; the page says the other player joined"

# The other player leaves mid-run: a native host of its own, stopped once its
# log says the browser joined it and the bridge has taken the host's first
# frames (the page counts a player as joined once bytes from it arrive; the
# host first sends a frame after the one that accepted), while the browser
# demo plays on.
mkdir -p "$work/native-left"
(cd "$work/native-left" && exec env XDG_CONFIG_HOME="$work/native-left/config" ZORV_VIDEO=headless ZORV_AUDIO=null \
  "$native" --host "$tcp_left" --frames 1200 >"$work/native-left/summary.txt" 2>&1) &
host=$!
websockify "127.0.0.1:$ws_left" "127.0.0.1:$tcp_left" >"$work/websockify-left.log" 2>&1 &
bridge="$bridge $!"
for _ in $(seq 50); do grep -q "Listen on" "$work/websockify-left.log" 2>/dev/null && break; sleep 0.1; done
(for _ in $(seq 600); do
  if grep -qs "peer joined from" "$work/native-left"/demo-run*/zorvlog.txt &&
    ss -Htni state established "( sport = :$tcp_left )" | grep -q 'bytes_acked:[1-9]'; then
    exec kill "$host"
  fi
  sleep 0.1
done) &
watcher=$!
n=$((n + 1))
load $n "frames=600&join=127.0.0.1:$ws_left"
wait "$host" 2>/dev/null
host=
kill "$watcher" 2>/dev/null
watcher=
[ "$(get $n 'r.get("peer")')" = left ] || fail "the other player left mid-run, yet the page reports the peer $(get $n 'r.get("peer")')"
get $n 'r["text"]' | grep -q "The other player left" || fail "the page does not say the other player left: $(get $n 'r["text"]')"
echo "the native host stopped mid-run: the page says the other player left"
