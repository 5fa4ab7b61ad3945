#!/bin/bash
# The page test in headless Chromium, served from 127.0.0.1 as
# scripts/web-serve.py serves it: the program's report must show the page's
# key and click as messages (the click in game pixels, the canvas shown
# larger), the mode as its client size, and its window title as the page's.
#   page_test.sh SITE_DIR SERVE_PY
set -u
site=$1 serve=$2
# shellcheck source=tests/support/chromium_test.sh
. "$(dirname "$0")/../../../tests/support/chromium_test.sh"

python3 "$serve" "$site" --port 0 --reports "$work/reports" --address-file "$work/address" >"$work/serve.log" 2>&1 &
server=$!
for _ in $(seq 50); do [ -s "$work/address" ] && break; sleep 0.1; done
[ -s "$work/address" ] || fail "the server did not start: $(cat "$work/serve.log")"
address=$(cat "$work/address")
address=${address%/*}/page.html

setsid chromium --headless=new --no-sandbox --disable-gpu --no-first-run --user-data-dir="$work/profile" \
  --window-size=1400,1200 --enable-logging=stderr "$address" >"$work/chromium.log" 2>&1 &
browser=$!
for _ in $(seq 300); do [ -f "$work/reports/report-1.json" ] && break; sleep 0.1; done
[ -f "$work/reports/report-1.json" ] || {
  grep -a CONSOLE "$work/chromium.log" | cut -c1-300 | tail -5
  fail "the page sent no report within 30 s"
}
python3 - "$work/reports/report-1.json" <<'PY' || exit 1
import json, sys
r = json.load(open(sys.argv[1]))
lines, missing = r["lines"], []
for want in ("client 320x240", "key down 39", "key up 39", "click 100,50", "page: done"):
    if want not in lines:
        missing.append(want)
if r["title"] != "zorv page title":
    missing.append("the title (page's: %r)" % r["title"])
if missing:
    print("FAIL: missing %s; the program printed %s" % (", ".join(missing), lines))
    sys.exit(1)
print("page test: %s" % "; ".join(lines))
PY
