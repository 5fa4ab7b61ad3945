#!/bin/sh
# Fails, naming them, when tracked C, C++ or JavaScript files differ from what
# clang-format makes of them with the root .clang-format, or when node cannot
# parse a JavaScript file (the page's side of the browser build).
set -eu
cd "$(dirname "$0")/.." || exit 1
bad=$(git ls-files '*.c' '*.cpp' '*.h' '*.js' | while read -r f; do
  clang-format --style=file "$f" | cmp -s - "$f" || echo "$f"
done)
if [ -n "$bad" ]; then
  echo "not formatted (run clang-format -i on them):"
  echo "$bad" | sed 's/^/  /'
  exit 1
fi
for f in $(git ls-files '*.js'); do
  node --check "$f" || { echo "not JavaScript that node parses: $f"; exit 1; }
done
echo "formatting: every file matches .clang-format"
