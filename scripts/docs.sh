#!/bin/sh
# Builds the HTML reference of every export from the four public headers:
# DIR/html/index.html (DIR defaults to build-docs). Fails on any doxygen
# warning (an undocumented export, parameter or result among them) and on a
# name of an export list (*/exports.txt) that the reference does not document.
set -eu
cd "$(dirname "$0")/.."
out=${1:-build-docs}
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -rf "$out/html" "$out/xml"
version=$(sed -n 's/^project(zorv .*VERSION \([0-9.]*\)).*/\1/p' CMakeLists.txt)
ZORV_DOCS_OUT=$out ZORV_VERSION=$version doxygen docs/reference/Doxyfile

# Documented members land in their group's XML page; an export missing from
# every group page is undocumented or hidden from doxygen.
missing=
for list in core/exports.txt graphics/exports.txt sound/exports.txt network/exports.txt; do
  while read -r name; do
    grep -qs "<name>$name</name>" "$out"/xml/group__*.xml || missing="$missing $name"
  done <"$list"
done
if [ -n "$missing" ]; then
  echo "docs.sh: exports missing from the reference:$missing" >&2
  exit 1
fi
echo "reference: $out/html/index.html"
