# shellcheck shell=bash
# A network of two test hosts inside this machine, sourced by netfault.sh.
#
# Every case has its own lab named after it: namespaces znf-CASE-net (the
# switch: the network's bridge and each host's link), znf-CASE-a and
# znf-CASE-b (the hosts, 198.18.0.1 and 198.18.0.2 on eth0, no route beyond
# their /24, static ARP entries). A delayed host's link runs through two taps
# joined by vde_switch and wirefilter, which delay both of its directions.
# Loss and cuts are nftables rules on the hosts' eth0 input; loopback is left
# alone, as the peers' ticks run over it.
#
# Each process started here is written down in the lab's folder, and
# lab_down stops those by process id, deletes the namespaces and the folder:
# at the end, on failure, and at the start of a run after a killed one.

LAB_ROOT=${ZORV_NETFAULT_DIR:-${TMPDIR:-/tmp}/zorv-netfault}
LAB_NET=198.18.0

lab_init() {
  LAB=$1
  LAB_DIR=$LAB_ROOT/$LAB
  LAB_NS=znf-$LAB
}

lab_host_ns() { echo "$LAB_NS-$1"; }
lab_host_ip() {
  case $1 in
  a) echo "$LAB_NET.1" ;;
  b) echo "$LAB_NET.2" ;;
  esac
}

# True while the process runs (a zombie has ended).
lab_alive() {
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null || true)
  [ -n "$state" ] && [ "$state" != Z ]
}

# Stops what a pid file names, if that process is still the one started
# (its command line holds $2), and removes the file.
lab_stop_pidfile() {
  f=$1 what=$2
  [ -f "$f" ] || return 0
  pid=$(cat "$f" 2>/dev/null || true)
  rm -f "$f"
  case $pid in '' | *[!0-9]*) return 0 ;; esac
  { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -q -- "$what" || return 0
  # A wirefilter's shell leads its own process group (setsid): the group goes.
  if [ "$what" = wirefilter ]; then kill -9 -- "-$pid" 2>/dev/null || true; fi
  kill -9 "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    lab_alive "$pid" || break
    sleep 0.1
  done
}

lab_down() {
  [ -n "${LAB:-}" ] || return 0
  if [ -d "$LAB_DIR" ]; then
    for f in "$LAB_DIR"/peer-*.pid; do lab_stop_pidfile "$f" netfault_peer; done
    for f in "$LAB_DIR"/demo-*.pid; do lab_stop_pidfile "$f" zorv_demo; done
    for f in "$LAB_DIR"/wirefilter-*.pid; do lab_stop_pidfile "$f" wirefilter; done
    for f in "$LAB_DIR"/switch-*.pid; do lab_stop_pidfile "$f" vde_switch; done
  fi
  for ns in "$LAB_NS-a" "$LAB_NS-b" "$LAB_NS-net"; do
    if ip netns list 2>/dev/null | grep -q "^$ns\b"; then ip netns del "$ns" 2>/dev/null || true; fi
  done
  rm -rf "$LAB_DIR"
}

# lab_up DELAY: the two hosts and the switch; DELAY (wirefilter's MS+JITTER,
# or "none") is put on both hosts' links, so a packet between the hosts
# passes two of them.
lab_up() {
  delay=$1
  lab_down
  mkdir -p "$LAB_DIR"
  ip netns add "$LAB_NS-net"
  ip -n "$LAB_NS-net" link set lo up
  ip -n "$LAB_NS-net" link add br0 type bridge
  ip -n "$LAB_NS-net" link set br0 up
  for h in a b; do
    ns=$(lab_host_ns $h)
    ip netns add "$ns"
    ip -n "$ns" link set lo up
    ip link add eth0 netns "$ns" type veth peer name "l$h" netns "$LAB_NS-net"
    ip -n "$ns" addr add "$(lab_host_ip $h)/24" dev eth0
    ip -n "$ns" link set eth0 up
    if [ "$delay" = none ]; then
      ip -n "$LAB_NS-net" link set "l$h" master br0
    else
      lab_delay_link "$h" "$delay"
    fi
    ip -n "$LAB_NS-net" link set "l$h" up
  done
  # The hosts reach each other and nothing else: a route lookup (which sends
  # nothing) for an address outside the lab must fail.
  for h in a b; do
    if ip -n "$(lab_host_ns $h)" route get 192.0.2.1 >/dev/null 2>&1; then
      echo "netlab: host $h has a route out of the lab" >&2
      return 1
    fi
  done
  # Static ARP entries: no lookup rides the delayed, lossy links.
  for h in a b; do
    o=b
    [ $h = a ] || o=a
    mac=$(ip -n "$(lab_host_ns $o)" -br link show eth0 | awk '{print $3}')
    ip -n "$(lab_host_ns $h)" neigh replace "$(lab_host_ip $o)" lladdr "$mac" dev eth0 nud permanent
  done
}

# Host h's link on its own bridge with tap A; tap B on the network's bridge;
# vde_switch on A and wirefilter between the switch and B.
lab_delay_link() {
  h=$1 delay=$2
  n=$LAB_NS-net
  ip -n "$n" link add "bh$h" type bridge
  ip -n "$n" tuntap add "ta$h" mode tap
  ip -n "$n" tuntap add "tb$h" mode tap
  ip -n "$n" link set "l$h" master "bh$h"
  ip -n "$n" link set "ta$h" master "bh$h"
  ip -n "$n" link set "tb$h" master br0
  for d in "bh$h" "ta$h" "tb$h"; do ip -n "$n" link set "$d" up; done
  sock=$LAB_DIR/switch-$h
  ip netns exec "$n" vde_switch --daemon --hub --tap "ta$h" --sock "$sock" \
    --pidfile "$LAB_DIR/switch-$h.pid" </dev/null >"$LAB_DIR/switch-$h.log" 2>&1
  for _ in $(seq 50); do
    [ -S "$sock/ctl" ] && break
    sleep 0.1
  done
  ip netns exec "$n" setsid -f sh -c "echo \$\$ >'$LAB_DIR/wirefilter-$h.pid'; \
    sleep infinity | wirefilter -v '$sock:tap://tb$h' -d '$delay'" </dev/null >"$LAB_DIR/wirefilter-$h.log" 2>&1
  for _ in $(seq 50); do
    grep -q starting "$LAB_DIR/wirefilter-$h.log" 2>/dev/null && break
    sleep 0.1
  done
}

lab_nft() {
  ip netns exec "$(lab_host_ns "$1")" nft "$2"
}

# Drops PERCENT % of the packets host h receives from the network.
lab_loss() {
  lab_nft "$1" "add table inet znf_loss"
  lab_nft "$1" "add chain inet znf_loss input { type filter hook input priority 0; }"
  lab_nft "$1" "add rule inet znf_loss input iifname eth0 counter"
  lab_nft "$1" "add rule inet znf_loss input iifname eth0 numgen random mod 100 < $2 counter drop"
}

# What lab_loss saw on host h: "RECEIVED DROPPED" packets.
lab_dropped() {
  lab_nft "$1" "list table inet znf_loss" | sed -n 's/.*counter packets \([0-9]*\).*/\1/p' | tr '\n' ' '
}

# Cuts both hosts off each other until lab_heal.
lab_cut() {
  for h in a b; do
    lab_nft $h "add table inet znf_cut"
    lab_nft $h "add chain inet znf_cut input { type filter hook input priority 0; }"
    lab_nft $h "add rule inet znf_cut input iifname eth0 drop"
  done
}
lab_heal() {
  for h in a b; do lab_nft $h "delete table inet znf_cut"; done
}

# How many times a host's TCP retransmits before it gives a connection up.
lab_retries() {
  ip netns exec "$(lab_host_ns "$1")" sysctl -q -w "net.ipv4.tcp_retries2=$2"
}

# lab_peer NAME HOST ARGS...: starts the peer program in the background in the
# host's namespace, its output in NAME.out and NAME.err.
lab_peer() {
  name=$1 h=$2
  shift 2
  ip netns exec "$(lab_host_ns "$h")" "$PEER" "$@" >"$LAB_DIR/$name.out" 2>"$LAB_DIR/$name.err" &
  echo $! >"$LAB_DIR/peer-$name.pid"
}

# lab_demo NAME HOST ARGS...: starts the demo game in the background in the
# host's namespace, in the folder NAME with settings of its own and no
# display or sound device, its output in NAME/out.txt and NAME/err.txt.
lab_demo() {
  name=$1 h=$2
  shift 2
  mkdir -p "$LAB_DIR/$name"
  (
    cd "$LAB_DIR/$name" || exit 1
    unset DISPLAY WAYLAND_DISPLAY ZORV_VIDEO ZORV_AUDIO
    XDG_CONFIG_HOME=$LAB_DIR/$name/config exec ip netns exec "$(lab_host_ns "$h")" "$DEMO" "$@" \
      </dev/null >out.txt 2>err.txt
  ) &
  echo $! >"$LAB_DIR/demo-$name.pid"
}

# Waits for a peer (or with kind demo, a demo) to end, at most $2 seconds:
# its exit code.
lab_wait_peer() {
  name=$1 limit=$2 kind=${3:-peer}
  what=netfault_peer
  [ "$kind" = peer ] || what=zorv_demo
  pid=$(cat "$LAB_DIR/$kind-$name.pid")
  for _ in $(seq $((limit * 10))); do
    lab_alive "$pid" || break
    sleep 0.1
  done
  if lab_alive "$pid"; then
    echo "$name still running after $limit s" >&2
    lab_stop_pidfile "$LAB_DIR/$kind-$name.pid" $what
  fi
  rc=0
  wait "$pid" 2>/dev/null || rc=$?
  rm -f "$LAB_DIR/$kind-$name.pid"
  return $rc
}

# A value the peer reported: lab_value NAME KEY.
lab_value() {
  sed -n "s/^$2=//p" "$LAB_DIR/$1.out" | head -n 1
}
