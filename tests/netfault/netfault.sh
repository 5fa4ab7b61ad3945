#!/bin/bash
# The network library between two test hosts with delay, loss, a cut link or
# a dead peer: netfault.sh PEER CASE [DEMO], as root. PEER is the
# netfault_peer program; CASE is one of the cases below, each in its own lab,
# so that ctest runs them side by side; the demo cases play the demo game
# DEMO (zorv_demo) between the hosts. Every address is one of the lab's hosts
# (198.18.0.1 and .2 inside namespaces this script makes); nothing else is
# reachable from them. Prints "netfault skipped: WHY" and succeeds where
# namespaces cannot be made (not root, or not allowed).
set -euo pipefail
PEER=$(realpath "$1")
CASE=$2
DEMO=
[ $# -lt 3 ] || DEMO=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
# shellcheck source=netlab.sh
. "$here/netlab.sh"

if [ "$(id -u)" -ne 0 ]; then
  echo "netfault skipped: needs root, for network namespaces"
  exit 0
fi
probe=znf-probe-$$
if ! ip netns add "$probe" 2>/dev/null; then
  echo "netfault skipped: ip netns is not permitted here"
  exit 0
fi
ip netns del "$probe"
for tool in vde_switch wirefilter nft; do
  command -v $tool >/dev/null || {
    echo "netfault: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  }
done

PORT=7000
B=$(lab_host_ip b)
# 50 +- 15 ms on each host's link: 100 +- 30 ms from host to host.
DELAY=50+15

# ZORV_NETFAULT_LAB names the lab in place of the case (the teardown case
# runs others in labs of its own).
lab_init "${ZORV_NETFAULT_LAB:-$CASE}"
trap lab_down EXIT
trap 'exit 130' INT TERM

fails=0
check() { # check WHAT CONDITION...
  what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what" >&2
    fails=$((fails + 1))
  fi
}
# Comparisons of reported figures; a figure that is missing fails them.
le() { [ -n "$1" ] && [ -n "$2" ] && awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }
ge() { le "$2" "$1"; }
same() { [ -n "$1" ] && [ "$1" = "$2" ]; }

passed() { # every named peer printed its final "pass"
  for n in "$@"; do grep -qx pass "$LAB_DIR/$n.out" || return 1; done
}

show() { # the peers' reports, for the log
  for name in "$@"; do
    echo "-- $name"
    sed 's/^/   /' "$LAB_DIR/$name.out" "$LAB_DIR/$name.err" 2>/dev/null || true
  done
}

# Both ends of an exchange ended well and agree on what crossed.
check_exchange() {
  server=$1 dialler=$2
  check "$server and $dialler pass" passed "$server" "$dialler"
  check "what $dialler sent is what $server received" \
    same "$(lab_value "$dialler" sent_sum)" "$(lab_value "$server" received_sum)"
  check "what $server sent is what $dialler received" \
    same "$(lab_value "$server" sent_sum)" "$(lab_value "$dialler" received_sum)"
}

# 16 MB each way over 16 connections through the readiness wait, 100 +- 30 ms
# apart and 2 % of the packets lost in each direction.
case_bulk() {
  lab_up "$DELAY"
  lab_loss a 2
  lab_loss b 2
  lab_peer server b serve "$B" $PORT exchange 16 1048576 --stall-s 60 --limit-s 400
  lab_peer dialler a dial "$B" $PORT exchange 16 1048576 --stall-s 60 --limit-s 400
  lab_wait_peer dialler 420 || true
  lab_wait_peer server 30 || true
  show server dialler
  check_exchange server dialler
  for h in a b; do
    read -r received dropped <<<"$(lab_dropped $h)"
    echo "host $h dropped $dropped of $received packets"
    check "host $h dropped 1 to 3 % of what came" \
      awk -v r="$received" -v d="$dropped" 'BEGIN { exit !(r > 1000 && d >= r / 100 && d <= 3 * r / 100) }'
  done
}

# The readiness wait with a 200 ms time-out ends on time while the delayed
# peer is silent, and its data ends a wait.
case_wait() {
  lab_up "$DELAY"
  lab_peer server b serve "$B" $PORT wait
  lab_peer dialler a dial "$B" $PORT wait --tick-ms 200
  lab_wait_peer dialler 60 || true
  lab_wait_peer server 30 || true
  show server dialler
  check "both ends pass" passed server dialler
  check "a one-way trip takes at least 70 ms" ge "$(lab_value dialler rtt_ms | cut -d/ -f1)" 140
}

# A 20 s cut 3 s into a transfer of 12 MiB each way over 4 connections, sent
# at 2 MiB/s so that the cut comes in its middle. heal: the hosts keep retrying, and after
# the link heals the transfer completes. giveup: the hosts give a connection
# up after 4 retransmissions (about 6 s), so its calls fail (-10/-11). Either
# way no wait runs past its 100 ms time-out, no call blocks, and a new
# connection works afterwards.
case_partition() {
  variant=$1
  lab_up "$DELAY"
  if [ "$variant" = giveup ]; then
    lab_retries a 4
    lab_retries b 4
  fi
  loose=
  [ "$variant" = heal ] || loose=--loose
  lab_peer server b serve "$B" $PORT exchange 4 3145728 --rate 2097152 --stall-s 90 --limit-s 300 --reopen $loose
  lab_peer dialler a dial "$B" $PORT exchange 4 3145728 --rate 2097152 --stall-s 90 --limit-s 300 --reopen $loose
  sleep 3
  lab_cut
  sleep 20
  lab_heal
  lab_wait_peer dialler 280 || true
  lab_wait_peer server 30 || true
  show server dialler
  check "both ends pass, a new connection included" passed server dialler
  for p in server dialler; do
    check "$p: no wait past its time-out" le "$(lab_value $p longest_wait_ms)" 150
    check "$p: no send or receive blocks" le "$(lab_value $p longest_call_ms)" 50
  done
  if [ "$variant" = heal ]; then
    check "the transfer outlasted the cut" ge "$(lab_value dialler transfer_ms)" 20000
    check "the transfer completed" [ "$(lab_value dialler outcome)$(lab_value server outcome)" = completecomplete ]
    check_exchange server dialler
  else
    check "the hosts gave the connections up" grep -q '^outcome=failed' "$LAB_DIR/server.out" "$LAB_DIR/dialler.out"
  fi
}

# A blocking receive and a blocking send stuck on a cut link, ended by
# zorv_disconnect from another thread 3 s into the cut: both return (-10,
# -11) at once. After the link heals the server meets the closed connection:
# the rest of what the dialler's sends had queued and the end of the stream,
# or a reset.
case_partition_blocking() {
  lab_up "$DELAY"
  lab_peer server b serve "$B" $PORT exchange 1 1000000000 --loose --stall-s 60 --limit-s 120
  lab_peer dialler a dial "$B" $PORT blocking 6000 --limit-s 60
  sleep 3
  lab_cut
  sleep 20
  lab_heal
  lab_wait_peer dialler 30 || true
  lab_wait_peer server 60 || true
  show server dialler
  check "both ends pass" passed server dialler
  check "the disconnect returned within 1.5 s" le "$(lab_value dialler disconnect_ms)" 1500
  check "the blocked receive ended within 1.5 s of it" le "$(lab_value dialler recv_after_ms)" 1500
  check "the blocked send ended within 1.5 s of it" le "$(lab_value dialler send_after_ms)" 1500
  check "the server's transfer ended once the link was back" grep -Eqx 'outcome=(failed|closed)' "$LAB_DIR/server.out"
}

# A peer killed mid-transfer with its namespace deleted: the survivor's next
# receive fails (-10) within its host's retransmission limit (5 tries, as on
# Windows: 15 s measured here), and it closes everything it opened. killed: the dying
# host's reset still crosses the link. vanished: the link is cut first, so
# nothing of the dead host arrives and the survivor's own limit decides.
case_kill() {
  variant=$1
  lab_up "$DELAY"
  lab_retries b 5
  lab_peer survivor b serve "$B" $PORT exchange 1 1000000000 --loose --stall-s 60 --limit-s 120
  lab_peer victim a dial "$B" $PORT exchange 1 1000000000 --stop-reading-after 262144 --limit-s 120
  sleep 4
  [ "$variant" = killed ] || lab_cut
  victim=$(cat "$LAB_DIR/peer-victim.pid")
  killed_at=$(date +%s%3N)
  kill -9 "$victim"
  ip netns del "$(lab_host_ns a)"
  lab_wait_peer victim 10 || true
  lab_wait_peer survivor 60 || true
  show survivor
  check "the survivor passes" passed survivor
  check "the transfer was under way" ge "$(lab_value survivor moved)" 262144
  check "the survivor's transfer failed" [ "$(lab_value survivor outcome)" = failed ]
  check "its next receive failed with -10" [ "$(lab_value survivor next_recv)" = -10 ]
  failed_at=$(lab_value survivor failed_at_ms)
  after=
  [ -z "$failed_at" ] || after=$((failed_at - killed_at))
  echo "the survivor failed ${after:-?} ms after the kill"
  check "the failure came after the kill" le 0 "$after"
  check "within 30 s of it" le "$after" 30000
}

# 200 connections 50 ms apart: all open, carry 4 KB each way, and close.
case_many() {
  lab_up 25
  lab_peer server b serve "$B" $PORT exchange 200 4096 --stall-s 60 --limit-s 120
  lab_peer dialler a dial "$B" $PORT exchange 200 4096 --stall-s 60 --limit-s 120 --connect-threads 8
  lab_wait_peer dialler 130 || true
  lab_wait_peer server 30 || true
  show server dialler
  check "200 connections opened" [ "$(lab_value dialler opened)$(lab_value server opened)" = 200200 ]
  check_exchange server dialler
}

# A run killed with SIGKILL leaves its lab behind; the next run in that lab
# removes it first: the namespaces, the switches, wirefilters and peers go.
case_teardown() {
  child=$LAB-child
  own=$LAB
  lab_init "$child" # what an earlier, killed run of this case left
  lab_down
  lab_init "$own"
  ZORV_NETFAULT_LAB=$child "$0" "$PEER" partition-heal >"$LAB_ROOT/$child.log" 2>&1 &
  killed=$!
  for _ in $(seq 100); do
    [ -f "$LAB_ROOT/$child/peer-server.pid" ] && [ -f "$LAB_ROOT/$child/peer-dialler.pid" ] && break
    sleep 0.1
  done
  kill -9 "$killed"
  wait "$killed" 2>/dev/null || true
  left=$(cat "$LAB_ROOT/$child"/*.pid 2>/dev/null | tr '\n' ' ')
  for p in $left; do left="$left $( (pgrep -P "$p" || true) | tr "\n" " ")"; done
  alive() { for p in $left; do lab_alive "$p" && echo "$p"; done; }
  namespaces() { ip netns list 2>/dev/null | grep -c "^znf-$child-" || true; }
  echo "left by the killed run: $(namespaces) namespaces, processes:"
  for p in $(alive); do echo "  $p $(tr "\0" " " <"/proc/$p/cmdline")"; done
  check "the killed run left its lab behind" [ "$(namespaces)" = 3 ]
  check "and its processes (2 switches, 2 wirefilters with their shells and sleeps, 2 peers)" [ "$(alive | wc -l)" = 10 ]
  ZORV_NETFAULT_LAB=$child "$0" "$PEER" wait >"$LAB_ROOT/$child.log" 2>&1
  check "the next run in that lab passes" grep -q "every check held" "$LAB_ROOT/$child.log"
  check "and leaves no namespace" [ "$(namespaces)" = 0 ]
  check "no process of the killed run is left" [ -z "$(alive)" ]
  check "nor the lab's folder" [ ! -e "$LAB_ROOT/$child" ]
  rm -f "$LAB_ROOT/$child.log"
}

# The demo game between the hosts, 150 ms apart (75 ms on each link) with
# 2 % of the packets lost at each host. The joining demo's ship runs left and
# right until its frame 1200, then stays.

demo_moves() { # the joining demo's script
  f=30 key=right
  while [ $f -lt 1200 ]; do
    echo "$f down $key"
    echo "$((f + 100)) up $key"
    f=$((f + 100))
    [ $key = right ] && key=left || key=right
  done >"$LAB_DIR/moves.txt"
}

# Starts the hosting demo on host b and the joining one on host a, and waits
# until they play (at most 10 s each).
demo_start() {
  host_frames=$1 join_frames=$2
  demo_moves
  lab_demo host b --host $PORT --frames "$host_frames" --seed 1 --screenshot shot.bmp
  for _ in $(seq 100); do
    grep -qs 'demo: hosting' "$LAB_DIR/host/demo-run/zorvlog.txt" && break
    sleep 0.1
  done
  lab_demo join a --join "$B:$PORT" --frames "$join_frames" --seed 2 --script "$LAB_DIR/moves.txt"
  for _ in $(seq 100); do
    grep -qs 'demo: peer joined' "$LAB_DIR/host/demo-run/zorvlog.txt" && break
    sleep 0.1
  done
}

# A figure from a demo's summary line: demo_value NAME 'peer frames'.
demo_value() {
  sed -n "s/.*, $2 \([^ ]*\).*/\1/p" "$LAB_DIR/$1/out.txt" | head -n 1 | sed 's/,$//'
}
# The frame of the first log line of a demo that holds TEXT.
demo_frame() {
  sed -n "s/.*frame \([0-9]*\): $2.*/\1/p" "$LAB_DIR/$1/demo-run/zorvlog.txt" 2>/dev/null | head -n 1
}
demo_show() {
  for name in "$@"; do
    echo "-- $name"
    sed 's/^/   /' "$LAB_DIR/$name/out.txt" "$LAB_DIR/$name/err.txt" 2>/dev/null || true
    grep -v 'demo: starting' "$LAB_DIR/$name/demo-run/zorvlog.txt" 2>/dev/null | sed 's/^/   log: /' || true
  done
}

# The two play in step, a 10 s cut 5 s in: both show "waiting for the other
# player" and play on alone; after the heal each has the other back, and the
# host's last frame shows the peer's ship where the joining demo left it.
# How soon after the heal is TCP's resend back-off: up to about the cut's
# length again, and twice that when the first resend after the heal is among
# the lost packets (seen on a loaded machine): the host runs 50 s, ending first.
case_demo_partition() {
  lab_up 75
  lab_loss a 2
  lab_loss b 2
  demo_start 3000 3120
  sleep 5
  lab_cut
  sleep 10
  lab_heal
  host_rc=0 join_rc=0
  lab_wait_peer host 55 demo || host_rc=$?
  lab_wait_peer join 20 demo || join_rc=$?
  demo_show host join
  check "both demos ran to their end" [ "$host_rc$join_rc" = 00 ]
  check "the host drew its 3000 frames" grep -q '^run 1: frames 3000,' "$LAB_DIR/host/out.txt"
  check "the host saw the peer's ship move" ge "$(demo_value host 'peer moves')" 20
  check "and shows it where it stopped" same "$(demo_value host 'peer at')" "$(demo_value join 'ship at')"
  for d in host join; do
    waited=$(demo_frame $d 'waiting for the other player')
    back=$(demo_frame $d 'the other player is back')
    check "$d: frames arrived from the peer" ge "$(demo_value $d 'peer frames')" 600
    check "$d: waiting for the other player, 2 s into the cut" \
      awk -v w="$waited" 'BEGIN { exit !(w != "" && w >= 300 && w <= 780) }'
    check "$d: the other player back after the heal" le "$((${waited:-0} + 420))" "$back"
    check "$d: shown waiting for 8 to 40 s" \
      awk -v n="$(demo_value $d 'waiting shown')" 'BEGIN { exit !(n != "" && n >= 480 && n <= 2400) }'
  done
  check "the host never told the other player left" same "$(demo_value host 'left shown')" 0
}

# The joining demo killed 4 s in, its host's namespace deleted behind a cut
# link: nothing of it ever arrives. The host waits 2 s, tells the player the
# other one left after 30 s of silence, and plays on alone to its 2400th frame:
# its last frame is that of a demo that never had a peer (same seed, same
# frames), but for the line that says so.
case_demo_gone() {
  lab_up 75
  lab_demo alone b --frames 2400 --seed 1 --screenshot shot.bmp
  demo_start 2400 3600
  sleep 4
  lab_cut
  kill -9 "$(cat "$LAB_DIR/demo-join.pid")"
  killed_at=$(date +%s%3N)
  ip netns del "$(lab_host_ns a)"
  lab_wait_peer join 10 demo || true
  left_at=
  for _ in $(seq 450); do
    if grep -qs 'the other player left' "$LAB_DIR/host/demo-run/zorvlog.txt"; then
      left_at=$(date +%s%3N)
      break
    fi
    sleep 0.1
  done
  host_rc=0 alone_rc=0
  lab_wait_peer host 20 demo || host_rc=$?
  lab_wait_peer alone 20 demo || alone_rc=$?
  demo_show host alone
  after=
  [ -z "$left_at" ] || after=$((left_at - killed_at))
  echo "the host told the other player left ${after:-?} ms after the kill"
  check "the host ran to its end" [ "$host_rc" = 0 ]
  check "and drew its 2400 frames, alone" grep -q '^run 1: frames 2400,' "$LAB_DIR/host/out.txt"
  check "the peer played first" ge "$(demo_value host 'peer frames')" 120
  waited=$(demo_frame host 'waiting for the other player')
  left=$(demo_frame host 'the other player left')
  gap= shown_after=
  if [ -n "$waited" ] && [ -n "$left" ]; then gap=$((left - waited)) shown_after=$((2400 - left + 1)); fi
  check "waiting shown from 2 s of silence to 30 s: 1680 frames" same "$(demo_value host 'waiting shown')" 1680
  check "the other player left 1680 frames after the waiting began" same "$gap" 1680
  check "it said so from then to the end" same "$(demo_value host 'left shown')" "$shown_after"
  check "about 30 s after the kill" awk -v a="$after" 'BEGIN { exit !(a != "" && a >= 29000 && a <= 34000) }'
  check "and no peer's ship drawn after it" same "$(demo_value host 'peer at')" none
  check "the demo alone ran to its end" [ "$alone_rc" = 0 ]
  shots=$here/../../demo/tests/shots.py
  host_shot=$LAB_DIR/host/demo-run/shot.bmp alone_shot=$LAB_DIR/alone/demo-run/shot.bmp
  check "the host's last frame is the lone demo's below the score line" \
    same "$("$shots" "$host_shot" "$alone_shot" --skip-rows 0:32)" 0
  check "and its score line says more" ge "$("$shots" "$host_shot" "$alone_shot" --box 0,0,640,32)" 50
}

case $CASE in
bulk | wait | many | teardown) "case_$CASE" ;;
demo-partition | demo-gone)
  [ -x "$DEMO" ] || {
    echo "netfault: case $CASE needs the demo game: netfault.sh PEER $CASE DEMO" >&2
    exit 2
  }
  "case_${CASE//-/_}"
  ;;
kill-killed) case_kill killed ;;
kill-vanished) case_kill vanished ;;
partition-heal) case_partition heal ;;
partition-giveup) case_partition giveup ;;
partition-blocking) case_partition_blocking ;;
*)
  echo "netfault: no case $CASE" >&2
  exit 2
  ;;
esac
[ "$fails" -eq 0 ] || {
  echo "netfault $CASE: $fails checks failed" >&2
  exit 1
}
echo "netfault $CASE: every check held"
