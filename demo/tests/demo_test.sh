#!/bin/bash
# Runs the demo headless as a user would: in a fresh directory with its own
# settings store, for a few hundred frames, then checks its screenshot, log,
# settings (the run count) and, with two demos on 127.0.0.1, the exchange.
set -u
demo=$1
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config ZORV_VIDEO=headless ZORV_AUDIO=null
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

mkdir -p "$work/one" && cd "$work/one" || exit 1
for run in 1 2; do
  frames=$((run == 1 ? 300 : 60))
  out=$("$demo" --frames $frames --screenshot shot.bmp) || fail "demo run $run exited with $?"
  echo "$out"
  [[ $out == "run $run: frames $frames,"* ]] || fail "run $run summary: $out"
  [ $run -eq 1 ] && first=$out
done
check_bmp shot.bmp
grep -q $'\tdemo: starting$' zorvlog.txt || fail "log has no start line"
grep -q $'\tdemo: 60 frames, ' zorvlog.txt || fail "log has no summary line"
grep -q 'sounds played [1-9]' <<<"$first" || fail "no sound played in 300 frames: $first"

# Two demos over loopback, on a port below the ephemeral range; another port
# is tried when something else holds it.
for attempt in 1 2 3; do
  port=$((20000 + RANDOM % 12000))
  rm -rf "$work/host" "$work/join"
  mkdir -p "$work/host" "$work/join"
  (cd "$work/host" && "$demo" --frames 240 --host "$port" --screenshot host.bmp >out.txt 2>&1) &
  host=$!
  sleep 0.3
  (cd "$work/join" && "$demo" --frames 240 --join "127.0.0.1:$port" >out.txt 2>&1) || fail "joining demo failed: $(cat "$work/join/out.txt")"
  wait "$host" || fail "hosting demo failed: $(cat "$work/host/out.txt")"
  grep -q "cannot listen on port" "$work/host/zorvlog.txt" || break
  echo "port $port is taken; trying another"
done
cat "$work/host/out.txt" "$work/join/out.txt"
for side in host join; do
  grep -Eq 'bytes received [1-9][0-9]*' "$work/$side/out.txt" || fail "$side received nothing"
done
check_bmp "$work/host/host.bmp"
echo "demo: all checks passed"
