#!/bin/sh
# Installs what the Windows leg of the tests needs on Debian 12: Debian's Wine
# for both widths (wine32 needs the i386 architecture; wine64 puts its loader at
# /usr/lib/wine/wine64), an X server without a screen (Xvfb) and the cross
# compilers for 32-bit and 64-bit Windows. Needs root (or sudo) when something
# is missing; without either it says what to run as root. Asks nothing, safe to
# run again.
#
# Wine's recommended libraries come along on purpose: its X driver loads
# XRandR/XRender/Xinerama and OpenGL at run time, GDI wants the fonts, and the
# DirectDraw and GDI answers the stand-in follows were measured that way.
set -e
. "$(dirname "$0")/apt-missing.sh"

PACKAGES="
wine wine32:i386 wine64
xvfb xauth
g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686
g++-mingw-w64-x86-64 mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
googletest
cmake ninja-build
"

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "adding the i386 architecture"
  as_root dpkg --add-architecture i386
fi
# shellcheck disable=SC2086
install_missing --recommends $PACKAGES
wine --version
