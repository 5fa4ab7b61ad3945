#!/bin/sh
# Installs what the browser build and its tests need on Debian 12: emcc, the
# acorn module its optimiser loads, Chromium for the page tests, websockify to
# bridge a browser's WebSocket to a native demo's TCP. Emscripten's cache has
# neither SQLite nor libsamplerate, so Debian's own source packages of both are
# unpacked into ZORV_WEB_SRC (default /usr/local/src/zorv-web), where the
# CMake build for the browser compiles them with emcc (dpkg-dev runs apt-get
# source; gcc, make and tcl make SQLite's single-file build). The tests take
# GoogleTest from Debian's googletest sources, serve the page with python3 and
# compare pictures with ImageMagick; the web package test reads the installed
# .pc files with pkg-config. Needs root (or sudo) when something is missing;
# without either it says what to run as root. Safe to run again.
set -e
. "$(dirname "$0")/apt-missing.sh"
SRC=${ZORV_WEB_SRC:-/usr/local/src/zorv-web}

PACKAGES="emscripten node-acorn nodejs chromium websockify dpkg-dev gcc make tcl googletest python3 imagemagick pkg-config"
# shellcheck disable=SC2086
install_missing $PACKAGES

# apt-get source needs a deb-src line for the suites the machine already uses:
# the machine's own deb entries (deb822 stanzas and one-line lists alike) are
# copied as deb-src, so whichever mirror it uses serves the sources too.
list=/etc/apt/sources.list.d/zorv-deb-src.sources
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  src=$(
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           $0 ~ /(^|\n)Types:([^\n]* )?deb( |\n|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      sed -n 's/^deb[ \t]/deb-src /p' "$f"
    done
  )
  if [ -z "$src" ]; then
    echo "install-web.sh: no deb entry in /etc/apt/sources.list or /etc/apt/sources.list.d/ to copy as deb-src" >&2
    exit 1
  fi
  # One-line entries stay one-line: they go into a .list file beside the stanzas.
  stanzas=$(printf '%s\n' "$src" | grep -v '^deb-src ' || true)
  lines=$(printf '%s\n' "$src" | grep '^deb-src ' || true)
  [ -z "$stanzas" ] || printf '%s\n' "$stanzas" | as_root tee "$list" >/dev/null
  [ -z "$lines" ] || printf '%s\n' "$lines" | as_root tee "${list%.sources}.list" >/dev/null
  as_root apt-get update -q
fi

[ -d "$SRC" ] || as_root mkdir -p "$SRC"
for pkg in sqlite3 libsamplerate; do
  if ! ls -d "$SRC/$pkg"-*/ >/dev/null 2>&1; then
    (cd "$SRC" && as_root apt-get source -q --download-only "$pkg" && as_root dpkg-source -x "$pkg"_*.dsc)
  fi
done

# SQLite's tree makes its single-file build (sqlite3.c, sqlite3.h) with the
# host's compiler and tclsh; emcc then compiles that one file.
sqlite=$(ls -d "$SRC"/sqlite3-*/ | head -n 1)
if [ ! -f "$sqlite/amalgamation/sqlite3.c" ]; then
  as_root sh -c "mkdir -p '$sqlite/amalgamation' && cd '$sqlite/amalgamation' && ../configure -q >/dev/null && make -s sqlite3.c >/dev/null"
fi
