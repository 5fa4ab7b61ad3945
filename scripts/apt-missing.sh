# shellcheck shell=sh
# Sourced by the install scripts: installs, with apt-get, those of the named
# Debian packages that are not installed yet (as root, or through sudo).
#
#   install_missing [--recommends] PACKAGE...
#
# Recommends are left out unless asked for, so each script names what it uses.
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo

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
  $SUDO apt-get update -q
  # shellcheck disable=SC2086 # the option and the package names are separate words
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q -o Dpkg::Use-Pty=0 -o DPkg::Lock::Timeout=600 \
    $recommends $missing
}
