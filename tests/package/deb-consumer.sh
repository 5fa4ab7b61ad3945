#!/bin/sh
# On a machine that has never built Zorv: installs the .deb with apt-get, builds
# the consumer and a WinMain game with pkg-config against /usr alone and runs them headless.
#
#   tests/package/deb-consumer.sh ./zorv_<version>_<arch>.deb
#
# Meant for a brand-new root (scripts/fresh-check.sh --with the .deb); needs root.
set -e
deb=$1
[ -f "$deb" ] || { echo "deb-consumer: no package '$deb'" >&2; exit 2; }
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# A compiler and pkg-config: all the rest must come from the package's Depends.
apt-get install -y -q --no-install-recommends "$(realpath "$deb")" gcc libc6-dev pkg-config
libs="zorvcore zorvgraph zorv_snd zorv_net"
# The ldconfig trigger ran: the loader's cache knows each soname.
for lib in $libs; do
  ldconfig -p | grep -q "lib$lib\.so\.[0-9]* " || { echo "deb-consumer: lib$lib not in the loader's cache" >&2; exit 1; }
done
for f in copyright changelog.gz THIRD-PARTY.txt html/index.html; do
  [ -f "/usr/share/doc/zorv/$f" ] || { echo "deb-consumer: no /usr/share/doc/zorv/$f" >&2; exit 1; }
done
echo "pkg-config: $(pkg-config --cflags --libs $libs)"
run=$(mktemp -d)
# shellcheck disable=SC2046
cc tests/consumer/consumer.c $(pkg-config --cflags --libs $libs) -o "$run/consumer"
# A Windows game's source: <windows.h> is Zorv's, from include/zorvwin/.
echo "pkg-config: $(pkg-config --cflags --libs zorvwin zorvgraph)"
cc tests/consumer/game.c $(pkg-config --cflags --libs zorvwin zorvgraph) -o "$run/game"
# The README's examples with its commands, nothing but the .deb and the compiler.
for e in settings:zorvcore graphics:zorvgraph sound:zorv_snd network:zorv_net; do
  # shellcheck disable=SC2046
  cc "examples/${e%%:*}.c" $(pkg-config --cflags --libs zorvwin "${e#*:}") -o "$run/example_${e%%:*}"
done
cd "$run"
ZORV_VIDEO=headless ZORV_AUDIO=null ./consumer
ZORV_VIDEO=headless ./game
./example_settings
./example_network
