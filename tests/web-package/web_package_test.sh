#!/bin/bash
# The browser build as a game of one's own sees it: `cmake --install` into a
# scratch prefix that is then moved (nothing installed may name the build
# folder or the first prefix); each library's archive linked whole with its
# pkg-config flags alone, with a C file that includes its header, so a piece
# it lacks shows as an undefined symbol and a wrong include path as a missing
# header; tests/consumer configured with emcmake cmake and find_package(Zorv)
# against the moved prefix, linked into consumer.html and game.html (a Windows
# program over zorvwin) and run in headless Chromium until their pages print
# "consumer: ok, Zorv <version>" and "game: ok"; then the same from the zip
# that `cpack -G ZIP` makes, which must hold exactly the files of the install.
# Every wait is bounded.
#   web_package_test.sh BUILD_DIR SOURCE_DIR LIBRARY=HEADER,... (HEADER under include/)
set -u
build=$1 source=$2 entries=${3//,/ }
libraries=
for e in $entries; do libraries="$libraries ${e%%=*}"; done
# shellcheck source=tests/support/chromium_test.sh
. "$(dirname "$0")/../support/chromium_test.sh"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
sandbox=
[ "$(id -u)" = 0 ] && sandbox=--no-sandbox  # Chromium refuses its sandbox to root

cmake --install "$build" --prefix "$work/stage" >"$work/install.log" 2>&1 || fail "install: $(cat "$work/install.log")"
mv "$work/stage" "$work/prefix"
prefix=$work/prefix
files() { (cd "$1" && find . -type f | sed 's#^\./##' | sort); }
files "$prefix" >"$work/installed.txt"
for e in $entries; do
  lib=${e%%=*}
  for f in "include/${e#*=}" "lib/lib$lib.a" "lib/pkgconfig/$lib.pc"; do
    grep -qx "$f" "$work/installed.txt" || fail "the install lacks $f"
  done
done
for f in lib/cmake/Zorv/ZorvConfig.cmake lib/cmake/Zorv/ZorvConfigVersion.cmake share/zorv/web/shell.html \
  share/zorv/web/web-serve.py; do
  grep -qx "$f" "$work/installed.txt" || fail "the install lacks $f"
done
named=$(grep -rlI -e "$(realpath "$build")" -e "$work/stage" -e "$(realpath "$source")" "$prefix")
[ -z "$named" ] || fail "installed files name the build machine's folders: $named"

# Each archive, every member linked and kept, needs nothing but itself and emcc's own libraries.
# The program is an empty main, or an empty WinMain where the archive brings main (zorvwin's calls
# WinMain), including the library's header as a game does: <windows.h> from the .pc's include path.
for e in $entries; do
  lib=${e%%=*} header=${e#*=}
  if emnm "$prefix/lib/lib$lib.a" 2>/dev/null | grep -qE ' T (main|__main_argc_argv)$'; then
    entry='int WINAPI WinMain(HINSTANCE i, HINSTANCE p, LPSTR c, int s) { (void)i, (void)p, (void)c, (void)s; return 0; }'
  else
    entry='int main(void) { return 0; }'
  fi
  printf '#include <%s>\n%s\n' "$(basename "$header")" "$entry" >"$work/alone-$lib.c"
  flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs "$lib") || fail "pkg-config $lib"
  # shellcheck disable=SC2086
  emcc "$work/alone-$lib.c" -o "$work/whole-$lib.js" -Wl,--no-gc-sections -Wl,--whole-archive "$prefix/lib/lib$lib.a" -Wl,--no-whole-archive \
    $flags >"$work/whole-$lib.log" 2>&1 ||
    fail "lib$lib.a does not link on its own: $(grep -a -m5 'undefined\|error' "$work/whole-$lib.log")"
done

python3 "$prefix/share/zorv/web/web-serve.py" "$work" --port 0 --address-file "$work/address" \
  >"$work/serve.log" 2>&1 &
server=$!
for _ in $(seq 50); do [ -s "$work/address" ] && break; sleep 0.1; done
[ -s "$work/address" ] || fail "the server did not start: $(cat "$work/serve.log")"
origin=$(sed 's#^\(http://[^/]*\)/.*#\1#' "$work/address")

# Runs page $1 (a path under the served folder) in headless Chromium until its console says
# $2 (a pattern), within 60 s.
page() {
  local url=$1 expect=$2 log
  log=$work/chromium-${url//\//-}.log
  setsid chromium --headless=new $sandbox --disable-gpu --no-first-run --user-data-dir="$work/profile-${url//\//-}" \
    --enable-logging=stderr "$origin/$url" >"$log" 2>&1 &
  browser=$!
  for _ in $(seq 600); do grep -aqE "$expect" "$log" && break; sleep 0.1; done
  kill -- -"$browser" 2>/dev/null
  wait "$browser" 2>/dev/null
  browser=
  grep -aqE "$expect" "$log" || fail "$url did not say ok within 60 s: $(grep -a CONSOLE "$log" | tail -5)"
}

# Builds tests/consumer against prefix $1 into $2 and runs its pages until they say ok.
consumer() {
  local from=$1 out=$2
  emcmake cmake -S "$source/tests/consumer" -B "$work/$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$from" >"$work/$out.log" 2>&1 || fail "configure against $from: $(tail -20 "$work/$out.log")"
  cmake --build "$work/$out" >>"$work/$out.log" 2>&1 || fail "build against $from: $(tail -20 "$work/$out.log")"
  for p in consumer game; do
    [ -f "$work/$out/$p.html" ] || fail "no $p.html from the build against $from"
  done
  page "$out/consumer.html" '"consumer: ok, Zorv [0-9]+\.[0-9]+\.[0-9]+"'
  page "$out/game.html" '"game: ok"'
}
consumer "$prefix" from-prefix

(cd "$build" && cpack -G ZIP -B "$work/cpack") >"$work/cpack.log" 2>&1 || fail "cpack: $(tail -20 "$work/cpack.log")"
zip=$(ls "$work"/cpack/zorv-*-web.zip 2>/dev/null)
[ -f "$zip" ] || fail "cpack -G ZIP made no zorv-<version>-web.zip: $(ls "$work/cpack")"
mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip") || fail "the zip does not unpack"
files "$work/unzipped" >"$work/zipped.txt"
diff -u "$work/installed.txt" "$work/zipped.txt" >"$work/zip.diff" || fail "the zip differs from the install: $(cat "$work/zip.diff")"
consumer "$work/unzipped" from-zip
echo "web package: $(wc -l <"$work/installed.txt") files installed and zipped; each archive links alone; the consumer and the game ran in Chromium from the prefix and from $(basename "$zip")"
