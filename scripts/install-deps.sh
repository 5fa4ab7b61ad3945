#!/bin/sh
# Installs what the build, the tests, the demo, the README's commands and the
# Windows cross-build need on Debian 12; with --demo only what building the
# libraries and the demo needs (scripts/demo.sh). Needs root (or sudo) when
# something is missing; without either it says what to run as root. Safe to
# run again. Recommends are left out, so whatever a command needs is named
# here: xvfb-run needs xauth, the README inspects the settings with sqlite3 and
# makes its example's image with ImageMagick, CPack's .deb asks dpkg-dev's
# dpkg-shlibdeps for its Depends, carries the reference doxygen builds and is
# checked by lintian; scripts/bench.sh reads the benchmarks' results with
# python3, which also writes the fuzz seed corpora; the fuzzers
# (scripts/fuzz.sh) are built by clang with libclang-rt's libFuzzer, and llvm
# symbolizes their reports.
# The network fault tests (tests/netfault/) make namespaces with iproute2, set
# their TCP limits with procps' sysctl, delay links with vde_switch and
# wirefilter and drop packets with nftables.
set -eu
# shellcheck source=scripts/apt-missing.sh
. "$(dirname "$0")/apt-missing.sh"

DEMO="cmake ninja-build g++ pkg-config libsqlite3-dev libsdl2-dev libsamplerate0-dev"
PACKAGES="
$DEMO
libgtest-dev libgmock-dev libbenchmark-dev
libsqlite3-dev sqlite3
libsdl2-dev libsamplerate0-dev sox imagemagick
dpkg-dev file lintian
g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686
g++-mingw-w64-x86-64 mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
googletest
xvfb xauth x11-apps xdotool faketime
clang-format shellcheck nodejs
doxygen
python3 clang libclang-rt-14-dev llvm
iproute2 procps vde-switch vde-wirefilter nftables
"

[ "${1:-}" = --demo ] && PACKAGES=$DEMO
# shellcheck disable=SC2086
install_missing $PACKAGES
