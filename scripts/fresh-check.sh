#!/bin/bash
# Runs a command in a clean clone of this checkout on a brand-new, minimal
# Debian 12 root, as a newcomer's machine would be: nothing installed but git
# and ca-certificates, so every package the command needs must be installed
# by the project's own scripts.
#
#   sudo scripts/fresh-check.sh [--keep] [--rebuild-base] [--with FILE]... [COMMAND...]
#
# COMMAND runs as root inside the clone (default: ./scripts/test.sh); its exit
# status is this script's. The clone is of the checkout's HEAD: commit first.
# The base root (debootstrap --variant=minbase) is made once and cached in
# ZORV_FRESH_CACHE (default /var/cache/zorv-fresh); each run unpacks a new copy
# of it and removes it afterwards unless --keep is given. --with copies FILE
# (e.g. a package built here) into the clone's folder before COMMAND runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${ZORV_FRESH_CACHE:-/var/cache/zorv-fresh}
# The mirror the base root is made from: ZORV_FRESH_MIRROR, or the first
# Debian archive this machine's own apt sources name (deb822 or one-line).
machine_mirror() {
  local f uri
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uri=$(awk 'BEGIN { RS = "" } /(^|\n)Types:([^\n]* )?deb( |\n|$)/ && /Suites:[^\n]*bookworm( |\n|$)/ {
                 if (match($0, /URIs:[ \t]*[^ \t\n]+/)) { u = substr($0, RSTART, RLENGTH); sub(/URIs:[ \t]*/, "", u); print u; exit } }' "$f")
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    uri=$(awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ } if ($(i + 1) == "bookworm") { print $i; exit } }' "$f")
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
}
mirror=${ZORV_FRESH_MIRROR:-$(machine_mirror)}
keep= rebuild= with=()
while [ $# -gt 0 ]; do
  case $1 in
    --keep) keep=1 ;;
    --rebuild-base) rebuild=1 ;;
    --with) with+=("$(realpath "$2")"); shift ;;
    --) shift; break ;;
    -*) echo "fresh-check: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
  shift
done
[ $# -gt 0 ] || set -- ./scripts/test.sh

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-check: needs root (debootstrap, chroot, mounts)" >&2
  exit 2
fi
export DEBIAN_FRONTEND=noninteractive
if ! command -v debootstrap >/dev/null; then
  echo "== installing debootstrap"
  apt-get update -q
  apt-get install -y -q --no-install-recommends debootstrap
fi

base=$cache/bookworm-minbase.tar
if [ -n "$rebuild" ] || [ ! -s "$base" ]; then
  if [ -z "$mirror" ]; then
    echo "fresh-check: no bookworm archive in this machine's apt sources; set ZORV_FRESH_MIRROR" >&2
    exit 2
  fi
  echo "== making the base root (debootstrap --variant=minbase bookworm)"
  mkdir -p "$cache"
  work=$(mktemp -d "$cache/base.XXXXXX")
  debootstrap --variant=minbase --include=git,ca-certificates bookworm "$work" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -n 30 "$cache/debootstrap.log" >&2; rm -rf "$work"; exit 1; }
  # No package lists: a new machine has to fetch its own.
  rm -rf "$work"/var/lib/apt/lists/* "$work"/var/cache/apt/archives/*.deb
  tar -C "$work" -cf "$base.tmp" . && mv "$base.tmp" "$base"
  rm -rf "$work"
fi

chroot_dir=$(mktemp -d "${TMPDIR:-/var/tmp}/zorv-fresh.XXXXXX")
mounted=()
cleanup() {
  set +e
  # Whatever the command left running inside (an X server, a Wine server) holds the mounts.
  for link in /proc/[0-9]*/root; do
    [ "$(readlink "$link" 2>/dev/null)" = "$chroot_dir" ] && kill -9 "$(basename "$(dirname "$link")")" 2>/dev/null
  done
  sleep 0.5
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -R "${mounted[i]}" 2>/dev/null || umount -lR "${mounted[i]}"; done
  if [ -n "$keep" ]; then echo "fresh-check: root kept in $chroot_dir"; else rm -rf --one-file-system "$chroot_dir"; fi
}
trap cleanup EXIT

echo "== new root in $chroot_dir"
tar -C "$chroot_dir" -xf "$base"
# Its / as on an installed system: mktemp's 0700 would shut out every user but
# root (apt's own, nobody in the tests).
chmod 755 "$chroot_dir"
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
# debootstrap writes no hosts file; Debian's installer writes this one.
[ -e "$chroot_dir/etc/hosts" ] || printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$chroot_dir/etc/hosts"
git clone -q "$root" "$chroot_dir/work/zorv"
for f in "${with[@]}"; do cp "$f" "$chroot_dir/work/zorv/"; done

# The root a mount point of its own, private, as on a machine: `ip netns exec`
# (the network fault tests) remounts / and /sys and keeps namespaces under /run.
mount --bind "$chroot_dir" "$chroot_dir" && mount --make-private "$chroot_dir" && mounted+=("$chroot_dir")
mount -t proc proc "$chroot_dir/proc" && mounted+=("$chroot_dir/proc")
mount -t sysfs sysfs "$chroot_dir/sys" && mounted+=("$chroot_dir/sys")
mount --rbind /dev "$chroot_dir/dev" && mount --make-rslave "$chroot_dir/dev" && mounted+=("$chroot_dir/dev")

echo "== running in the new root: $*"
start=$(date +%s)
set +e
chroot "$chroot_dir" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  /bin/bash -c 'cd /work/zorv && exec "$@"' fresh-check "$@" </dev/null
rc=$?
set -e
echo "== fresh-check: '$*' exited with $rc after $(($(date +%s) - start)) s"
exit $rc
