#!/bin/bash
# The README's commands for its programs, run as a reader runs them from the
# checkout's folder: the assets' `convert` and `sox` lines, then every
# `cc examples/...` command (continuation lines joined), each program it makes
# run headless; and each example's one Windows command beside them.
# The installed form finds the package through PKG_CONFIG_PATH and, when run,
# LD_LIBRARY_PATH, as the README says for a prefix of one's own; the
# build-tree form finds the build folder as build/ and nothing else.
#
#   readme_commands.sh README CHECKOUT BUILD PREFIX LIBDIR
set -u
readme=$1 checkout=$2 build=$3 prefix=$4 libdir=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The checkout as the reader sees it, with this build as its build/.
for entry in "$checkout"/*; do
  [ "$(basename "$entry")" = build ] || ln -s "$entry" "$work/"
done
ln -s "$build" "$work/build"
cd "$work" || exit 1

# The lines of the README's sh blocks, each command on one line.
commands=$(awk '/^```sh$/ { inside = 1; next }
                /^```/     { inside = 0; next }
                inside {
                  line = pending $0; pending = ""
                  if (line ~ /\\$/) { sub(/\\$/, "", line); pending = line; next }
                  print line
                }' "$readme")

for tool in convert sox; do
  asset=$(grep -E "^$tool " <<<"$commands")
  [ -n "$asset" ] || fail "the README shows no $tool command for its examples' assets"
  echo "\$ $asset"
  bash -c "$asset" || fail "the README's $tool command failed"
done

for example in "$checkout"/examples/*.c; do
  name=examples/$(basename "$example")
  installed=0 tree=0
  # The ship runs 30 frames; the others end by themselves.
  args=()
  [ "$name" != examples/graphics.c ] || args=(30)
  while IFS= read -r command; do
    [ -n "$command" ] || continue
    program=$(sed -nE 's/.* -o ([^ ]+).*/\1/p' <<<"$command")
    [ -n "$program" ] || fail "no -o in: $command"
    echo "\$ $command"
    [ ! -e "$checkout/$program" ] || fail "-o $program would write over the checkout's $program"
    rm -f "$program"
    if [[ $command == *'$(pkg-config --cflags --libs zorv'* ]]; then
      installed=$((installed + 1))
      env PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" bash -c "$command" || fail "the installed form does not build"
      run=(env LD_LIBRARY_PATH="$prefix/$libdir")
    else
      tree=$((tree + 1))
      env -u PKG_CONFIG_PATH bash -c "$command" || fail "the build-tree form does not build"
      run=(env -u LD_LIBRARY_PATH)
    fi
    [ -x "$program" ] || fail "the command made no program $program"
    "${run[@]}" ZORV_VIDEO=headless ZORV_AUDIO=null XDG_CONFIG_HOME="$work/config" "./$program" "${args[@]}" >out.txt 2>&1 ||
      fail "./$program exited with $?: $(cat out.txt)"
    cat out.txt
  done < <(grep -E "^cc $name " <<<"$commands")
  [ $installed -ge 1 ] && [ $tree -ge 1 ] ||
    fail "the README shows $installed installed and $tree build-tree commands for $name, not one of each"
  # The Windows form beside them: the same file, a GUI program, linking the
  # Zorv libraries the pkg-config form names (zorvwin is the SDK there).
  windows=$(grep -E "^i686-w64-mingw32-gcc $name .* -mwindows( |$)" <<<"$commands")
  [ "$(grep -c . <<<"$windows")" -eq 1 ] || fail "the README shows no one i686-w64-mingw32-gcc ... -mwindows command for $name"
  for lib in $(grep -E "^cc $name .*pkg-config" <<<"$commands" | grep -oE 'zorv[a-z_]*' | grep -v '^zorvwin$' | sort -u); do
    grep -q -- "-l$lib\b" <<<"$windows" || fail "the Windows command for $name does not link $lib: $windows"
  done
done
echo "readme commands: all built and ran"
