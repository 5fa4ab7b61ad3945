#!/bin/sh
# Builds the HTML reference of every export from the four public headers:
# DIR/html/index.html (DIR defaults to build-docs). Fails on any doxygen
# warning (an undocumented export, parameter or result among them), on a name
# of an export list (*/exports.txt) that the reference does not document, and
# on an entry that is not whole: no results, no platform calls or a call its
# library does not make, a group without its #include line or example, an
# export missing from docs/cheatsheet.md.
set -e
cd "$(dirname "$0")/.."
out=${1:-build-docs}
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -rf "$out/html" "$out/xml"
version=$(sed -n 's/^project(zorv .*VERSION \([0-9.]*\)).*/\1/p' CMakeLists.txt)
ZORV_DOCS_OUT=$out ZORV_VERSION=$version doxygen docs/reference/Doxyfile

# Every entry whole: results, platform calls, each group's include line and
# example, the cheatsheet (scripts/check-reference.py says what it checks).
python3 scripts/check-reference.py "$out/xml" .
echo "reference: $out/html/index.html"
