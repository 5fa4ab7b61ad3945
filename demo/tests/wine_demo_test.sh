#!/bin/bash
# The Windows demo under Wine (the Wine leg's prefix, screen and sound): its
# command line, a scripted run that is the same picture each time and moves
# the ship where the keys say, and with a Linux build of the same source
# given, that build's picture of the same frames and input (outside the rows
# the score is drawn in: GDI's font is not the stand-in's), and the two
# playing together over TCP, the Linux one hosting.
#   wine_demo_test.sh EMULATOR DEMO_EXE SHOTS_PY [NATIVE_DEMO]
set -u
emulator=$1 demo=$2 shots=$3 native=${4:-}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
text_rows=0:40  # the score line at row 8, in any font up to 32 rows high

# Runs the demo in folder $1 with the rest as its arguments; its output in $1/out.txt.
windows() {
  local dir=$1
  shift
  mkdir -p "$dir" && (cd "$dir" && timeout 60 "$emulator" "$demo" "$@" >out.txt 2>&1)
}
linux() {
  local dir=$1
  shift
  mkdir -p "$dir" && (cd "$dir" && XDG_CONFIG_HOME=$dir/config ZORV_VIDEO=headless ZORV_AUDIO=null \
    timeout 60 "$native" "$@" >out.txt 2>&1)
}
differ() { python3 "$shots" "$@" || fail "cannot compare $1 and $2"; }

windows "$work/help" --help || fail "--help exited with $?: $(cat "$work/help/out.txt")"
grep -q '^usage: zorv_demo .*--script FILE' "$work/help/out.txt" || fail "--help: $(cat "$work/help/out.txt")"

# Bad command lines: status 2 and the reason.
printf '5 down left\n3 up left\n' >"$work/backwards.txt"
row=0
while IFS='|' read -r pattern args; do
  pattern=$(echo "$pattern" | sed 's/^ *//; s/ *$//') args=$(echo $args)
  row=$((row + 1))
  # shellcheck disable=SC2086 # the row's arguments are words
  windows "$work/bad$row" ${args//WORK/$work}
  got=$?
  [ $got -eq 2 ] || fail "zorv_demo $args exited with $got, not 2: $(cat "$work/bad$row/out.txt")"
  grep -Eq -- "$pattern" "$work/bad$row/out.txt" || fail "zorv_demo $args: no output like $pattern: $(cat "$work/bad$row/out.txt")"
done <<'ROWS'
unknown option --speed                           | --speed 3
--frames takes a number of frames, 1 or more     | --frames 0
--seed takes a number from 0 to 2147483647       | --seed 2147483648
cannot read the script                           | --script no-such-script.txt
line 2: frame 3 comes before the line above's    | --script WORK/backwards.txt
ROWS

# Left for 30 frames, then up for 20: the ship goes from (304, 432) to
# (154, 332), five pixels a frame.
printf '# the ship goes left, then up\n0 down left\n30 up left\n40 down up\n60 up up\n' >"$work/keys.txt"
play=(--frames 90 --seed 5 --screenshot shot.bmp)
windows "$work/still" "${play[@]}" || fail "the unscripted run exited with $?: $(cat "$work/still/out.txt")"
for n in 1 2; do
  windows "$work/keys$n" "${play[@]}" --script "$work/keys.txt" ||
    fail "scripted run $n exited with $?: $(cat "$work/keys$n/out.txt")"
  grep -Eq '^run [0-9]+: frames 90, .*screenshot demo-run/shot.bmp' "$work/keys$n/out.txt" ||
    fail "scripted run $n: $(cat "$work/keys$n/out.txt")"
done
shot=$work/keys1/demo-run/shot.bmp still=$work/still/demo-run/shot.bmp
[ "$(differ "$shot" "$work/keys2/demo-run/shot.bmp" --skip-rows "$text_rows")" = 0 ] ||
  fail "two runs of the same frames and keys gave different pictures"
[ "$(differ "$shot" "$still" --box 154,332,32,32)" -gt 100 ] || fail "the ship is not where the keys took it"
[ "$(differ "$shot" "$still" --box 304,432,32,32)" -gt 100 ] || fail "the ship stayed where it started"
echo "wine demo: --help, bad command lines, the same picture twice, the ship moved by posted keys"

[ -n "$native" ] || { echo "wine demo: no Linux demo given: not compared with one"; exit 0; }
linux "$work/linux" "${play[@]}" --script "$work/keys.txt" || fail "the Linux demo exited with $?: $(cat "$work/linux/out.txt")"
n=$(differ "$shot" "$work/linux/demo-run/shot.bmp" --skip-rows "$text_rows")
[ "$n" = 0 ] || fail "the Windows and the Linux pictures of the same frames differ in $n pixels"
echo "wine demo: the Linux build's picture is the same"

# A port below the ephemeral range that nothing holds on this side.
port=$(python3 -c 'import random, socket
for _ in range(50):
    p = random.randint(20000, 32000)
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", p)); print(p); break
    except OSError: pass
    finally: s.close()')
# The host's ship stays where it starts; the joining one's keys take its own
# away from there, so the host's ship shows there in the joining one's last
# frame: the peer's colours down the middle of the ship, (88, 224, 254).
linux "$work/host" --host "$port" --frames 600 --seed 1 &
host=$!
for _ in $(seq 50); do grep -qs 'demo: hosting' "$work/host/demo-run/zorvlog.txt" && break; sleep 0.1; done
windows "$work/join" --join "127.0.0.1:$port" "${play[@]}" --script "$work/keys.txt" ||
  fail "the joining Windows demo: $(cat "$work/join/out.txt")"
wait $host || fail "the hosting Linux demo: $(cat "$work/host/out.txt")"
for side in host join; do
  grep -Eq 'bytes sent [1-9][0-9]*, bytes received [1-9][0-9]*' "$work/$side/out.txt" ||
    fail "the $side exchanged nothing: $(cat "$work/$side/out.txt")"
done
[ "$(differ "$work/join/demo-run/shot.bmp" --colour 88,224,254 --box 304,432,32,32)" -gt 20 ] ||
  fail "the joining demo does not show the host's ship where it is"
[ "$(differ "$shot" --colour 88,224,254)" = 0 ] || fail "a demo alone shows a peer's ship"
echo "wine demo: a Linux demo hosting and a Windows one joining exchanged their ships, and the host's shows"
