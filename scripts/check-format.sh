#!/bin/sh
# Fails, naming them, when tracked C or C++ files differ from what
# clang-format makes of them with the root .clang-format.
set -eu
cd "$(dirname "$0")/.." || exit 1
bad=$(git ls-files '*.c' '*.cpp' '*.h' | while read -r f; do
  clang-format --style=file "$f" | cmp -s - "$f" || echo "$f"
done)
if [ -n "$bad" ]; then
  echo "not formatted (run clang-format -i on them):"
  echo "$bad" | sed 's/^/  /'
  exit 1
fi
echo "formatting: every file matches .clang-format"
