# Sourced by the tests that drive headless Chromium (bash): a scratch folder
# $work, the server and browser they start ended on exit (the browser with
# its whole process group), fail, and a skip where Chromium is missing.
work=$(mktemp -d)
server= browser=
stop() {
  [ -n "$browser" ] && kill -- -"$browser" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
}
trap 'stop; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v chromium >/dev/null || { echo "skipped: no chromium (scripts/install-web.sh)"; exit 0; }
