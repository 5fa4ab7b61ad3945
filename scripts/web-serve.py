#!/usr/bin/env python3
"""Serves a folder as the site root on 127.0.0.1 with the headers a page
needs for shared memory (COOP, COEP, CORP), and takes the browser demo's
POST /report: each report is written as report-N.json into --reports and its
file name printed. --port 0 picks a free port; the address goes to stdout,
and to --address-file when given."""
import argparse
import functools
import http.server
import itertools
import json
import os
import sys

ISOLATION = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
    "Cross-Origin-Resource-Policy": "same-origin",
}
MAX_REPORT = 64 << 20  # a 640x480 canvas as PNG plus a BMP in base64 fit easily


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})
    counter = itertools.count(1)

    def __init__(self, *args, reports, isolation=True, **kwargs):
        self.reports = reports
        self.isolation = isolation
        super().__init__(*args, **kwargs)

    def end_headers(self):
        if self.isolation:
            for name, value in ISOLATION.items():
                self.send_header(name, value)
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_POST(self):
        if self.path != "/report":
            self.send_error(404, "only /report takes a POST")
            return
        try:
            length = int(self.headers.get("Content-Length", ""))
        except ValueError:
            self.send_error(411, "a length is needed")
            return
        if length < 0 or length > MAX_REPORT:
            self.send_error(413, "report too large")
            return
        body = self.rfile.read(length)
        try:
            report = json.loads(body)
            if not isinstance(report, dict):
                raise ValueError("not an object")
        except ValueError as e:
            self.send_error(400, "not a JSON object: %s" % e)
            return
        path = os.path.join(self.reports, "report-%d.json" % next(self.counter))
        with open(path + ".part", "wb") as f:
            f.write(body)
        os.replace(path + ".part", path)  # a reader never sees half a report
        print("report: %s (frames %s, runs %s)" % (path, report.get("frames"), report.get("runs")), flush=True)
        self.send_response(204)
        self.end_headers()

    def log_message(self, format, *args):
        if os.environ.get("ZORV_SERVE_LOG"):
            super().log_message(format, *args)


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("root")
    p.add_argument("--port", type=int, default=8080)
    p.add_argument("--reports", default=".")
    p.add_argument("--address-file")
    p.add_argument("--no-isolation", action="store_true",
                   help="leave the isolation headers out, as a plain server does (to see what the page says then)")
    a = p.parse_args()
    os.makedirs(a.reports, exist_ok=True)
    handler = functools.partial(Handler, directory=a.root, reports=os.path.abspath(a.reports),
                                isolation=not a.no_isolation)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), handler)
    address = "http://127.0.0.1:%d/demo.html" % server.server_address[1]
    print("serving %s at %s" % (a.root, address), flush=True)
    if a.address_file:
        with open(a.address_file + ".part", "w") as f:
            f.write(address + "\n")
        os.replace(a.address_file + ".part", a.address_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
