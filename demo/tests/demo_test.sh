#!/bin/bash
# Runs the demo as a user would, with its own settings store, no display and
# the display and sound left to their automatic choice: two runs in one folder
# (screenshot, log, the run count kept in the settings, sound), then a table
# of command lines, each with the exit status and the output it must give.
set -u
demo=$1
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
unset DISPLAY WAYLAND_DISPLAY ZORV_VIDEO ZORV_AUDIO
fail() { echo "FAIL: $*"; exit 1; }

# A 24-bit 640x480 BMP: "BM", bfOffBits 54, width, height, 24 bits per pixel.
check_bmp() {
  local f=$1
  [ -s "$f" ] || fail "no screenshot $f"
  [ "$(head -c 2 "$f")" = BM ] || fail "$f is not a BMP"
  read -r off < <(od -An -t u4 -j 10 -N 4 "$f")
  read -r w h < <(od -An -t d4 -j 18 -N 8 "$f")
  read -r bpp < <(od -An -t u2 -j 28 -N 2 "$f")
  [ "$off $w $h $bpp" = "54 640 480 24" ] || fail "$f header: offset $off, ${w}x${h}, $bpp bits"
  [ "$(stat -c %s "$f")" -eq $((54 + 640 * 3 * 480)) ] || fail "$f has the wrong size"
  # Not a blank frame: the sprites and background give many distinct bytes.
  [ "$(tail -c +55 "$f" | od -An -v -t x1 | tr -s ' ' '\n' | sort -u | wc -l)" -gt 16 ] || fail "$f looks blank"
}

# A successful run prints its summary line and nothing else: no complaint
# from a display or sound probe on a machine that has neither.
check_quiet() {
  local out=$1 err=$2
  [ ! -s "$err" ] || fail "a successful run printed on stderr: $(cat "$err")"
  [ "$(wc -l <"$out")" -eq 1 ] || fail "a successful run printed more than its summary: $(cat "$out")"
}

# The files the summary line names are there, and are the demo's.
check_named_files() {
  local out=$1 shot log
  shot=$(sed -n 's/.*, screenshot \([^,]*\),.*/\1/p' "$out")
  log=$(sed -n 's/.*, log \(.*\)$/\1/p' "$out")
  [ -z "$shot" ] || check_bmp "$shot"
  [ -n "$log" ] || fail "the summary names no log: $(cat "$out")"
  grep -q $'\tdemo: starting$' "$log" || fail "$log has no start line"
}

mkdir -p "$work/one" && cd "$work/one" || exit 1
"$demo" --help >out.txt 2>err.txt || fail "--help exited with $?: $(cat err.txt)"
grep -q '^usage: zorv_demo \[--frames N\]' out.txt && [ ! -s err.txt ] || fail "--help printed: $(cat out.txt err.txt)"
[ ! -e demo-run ] || fail "--help made a run folder"
for run in 1 2; do
  frames=$((run == 1 ? 300 : 60))
  "$demo" --frames $frames --screenshot shot.bmp >out.txt 2>err.txt || fail "demo run $run exited with $?: $(cat err.txt)"
  cat out.txt
  [[ $(cat out.txt) == "run $run: frames $frames,"*", screenshot demo-run/shot.bmp, log demo-run/zorvlog.txt" ]] ||
    fail "run $run summary: $(cat out.txt)"
  check_quiet out.txt err.txt
  check_named_files out.txt
  [ $run -eq 1 ] && first=$(cat out.txt)
done
grep -q $'\tdemo: 60 frames, ' demo-run/zorvlog.txt || fail "log has no summary line"
grep -q 'sounds played [1-9]' <<<"$first" || fail "no sound played in 300 frames: $first"

# A port nothing listens on (bash's /dev/tcp tries to connect).
closed_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 12000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || break
  done
  echo $p
}

# Starts a hosting demo in the current folder on a port below the ephemeral
# range, another port when something else holds it, and waits until it hosts.
start_host() {
  local attempt tries
  for attempt in 1 2 3; do
    port=$((20000 + RANDOM % 12000))
    "$demo" --frames 240 --host "$port" --screenshot host.bmp </dev/null >host-out.txt 2>host-err.txt &
    host=$!
    for tries in $(seq 50); do
      grep -qs 'demo: hosting' demo-run/zorvlog.txt && return 0
      kill -0 $host 2>/dev/null || break
      sleep 0.1
    done
    wait $host
    grep -q "cannot listen on port" host-err.txt || fail "hosting demo did not start: $(cat host-err.txt)"
    echo "port $port is taken; trying another"
  done
  fail "no free port to host on"
}

# Each row: the exit status, an extended regular expression that the output
# (stdout and stderr together) must match, and the arguments. PORT is where a
# demo started from the same folder hosts meanwhile; CLOSED is a port nothing
# listens on; WORK is the row's own folder; SCRIPT a script with a wrong
# frame number. Joining a closed port must fail
# within 8 seconds.
row=0
while IFS='|' read -r status pattern args; do
  status=$(echo $status) pattern=$(echo "$pattern" | sed 's/^ *//; s/ *$//') args=$(echo $args)
  [ -n "$status" ] && [ "${status:0:1}" != "#" ] || continue
  echo "-- zorv_demo $args"
  row=$((row + 1))
  mkdir -p "$work/row$row" && cd "$work/row$row" || exit 1
  hosting=
  if [[ $args == *PORT* ]]; then
    start_host
    hosting=$port
    args=${args//PORT/$port}
  fi
  args=${args//CLOSED/$(closed_port)}
  args=${args//WORK/$PWD}
  printf 'soon down left\n' >bad-script.txt
  args=${args//SCRIPT/bad-script.txt}
  # shellcheck disable=SC2086 # the row's arguments are words
  timeout 8 "$demo" $args </dev/null >out.txt 2>err.txt
  got=$?
  cat out.txt err.txt
  [ $got -eq "$status" ] || fail "exit status $got, not $status"
  grep -Eq -- "$pattern" <(cat out.txt err.txt) || fail "no output like: $pattern"
  if [ "$status" -eq 0 ]; then
    check_quiet out.txt err.txt
    check_named_files out.txt
  fi
  if [ -n "$hosting" ]; then
    wait $host || fail "hosting demo failed: $(cat host-err.txt)"
    cat host-out.txt
    grep -Eq 'bytes received [1-9][0-9]*, screenshot demo-run/host.bmp, log demo-run/zorvlog.txt$' host-out.txt ||
      fail "the host's summary: $(cat host-out.txt)"
    check_quiet host-out.txt host-err.txt
    check_named_files host-out.txt
    ! grep -q 'demo: joined' demo-run/zorvlog.txt || fail "the joining demo wrote into the host's log"
  fi
done <<'ROWS'
2 | unknown option --speed                                | --speed 3
2 | unknown option -f                                     | -f 10
2 | --frames needs a value                                | --frames
2 | --frames takes a number of frames, 1 or more, not ten | --frames ten
2 | --frames .*, not -5                                   | --frames -5
2 | --frames .*, not 0                                    | --frames 0
2 | --frames .*, not 99999999999999999999                 | --frames 99999999999999999999
2 | --host takes a port from 1 to 65535, not 0            | --host 0
2 | --host .*, not 65536                                  | --host 65536
2 | --host .*, not 80x                                    | --host 80x
2 | --join takes ADDRESS:PORT .*, not 127.0.0.1$          | --join 127.0.0.1
2 | --join .*, not :5555                                  | --join :5555
2 | --join .*, not 127.0.0.1:70000                        | --join 127.0.0.1:70000
2 | --host and --join cannot go together                  | --host 5555 --join 127.0.0.1:5555
2 | --screenshot needs a value                            | --frames 10 --screenshot
2 | --seed takes a number from 0 to 2147483647, not -1    | --seed -1
2 | --seed .*, not 2147483648                             | --seed 2147483648
2 | cannot read the script no-such-script.txt             | --script no-such-script.txt
2 | bad-script.txt, line 1: a frame number, not soon      | --script SCRIPT
1 | cannot find the address of no-such-host.invalid       | --join no-such-host.invalid:5555
1 | cannot connect to 127.0.0.1:[0-9]+: no demo hosts     | --join 127.0.0.1:CLOSED --frames 10
# Beside a hosting demo: localhost is this machine, the two exchange ships and
# the joining demo takes a run folder of its own.
0 | bytes received [1-9][0-9]*, log demo-run-2/zorvlog.txt$             | --join localhost:PORT --frames 240
0 | screenshot demo-run-2/join.bmp, log demo-run-2/zorvlog.txt$         | --join 127.0.0.1:PORT --frames 30 --screenshot join.bmp
0 | screenshot /.*/row[0-9]+/elsewhere.bmp, log demo-run/zorvlog.txt$   | --frames 20 --screenshot WORK/elsewhere.bmp
1 | cannot write the screenshot demo-run/no-such-folder/shot.bmp        | --frames 5 --screenshot no-such-folder/shot.bmp
ROWS
echo "demo: all checks passed"
