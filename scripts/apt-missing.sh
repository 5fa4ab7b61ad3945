# Sourced by the install scripts: installs, with apt-get, those of the named
# Debian packages that are not installed yet (as root, or through sudo).
#
#   install_missing [--recommends] PACKAGE...
#   as_root COMMAND...     runs COMMAND as root (directly, or through sudo)
#
# Recommends are left out unless asked for, so each script names what it uses.
# A user without sudo is told what to run as root; nothing is needed (and
# nothing asked) when every package is there already.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "$(basename "$0"): this needs root, and there is no sudo here: $*" >&2
    echo "  as root, run: $root_hint" >&2
    exit 1
  fi
}

# What to tell a user without sudo: this script, with its arguments.
root_hint="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")${*:+ $*}"

install_missing() {
  recommends=--no-install-recommends
  if [ "$1" = --recommends ]; then
    recommends=
    shift
  fi
  missing=
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -n "$missing" ] || return 0
  echo "installing:$missing"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o Dpkg::Use-Pty=0 -o DPkg::Lock::Timeout=600 \
    $recommends $missing
}
