"""The benchmark's page server on loopback: serves the pages of bench/site/
and pages made while it runs, and notes when a page reports back (its `load`
event, its figures)."""
import json
import os
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

SITE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "site")
TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css"}
# Engines coarsen the page's clock to a millisecond unless the page is
# cross-origin isolated; the bridge page times calls far shorter than that.
ISOLATED = {"bridge.html": {"Cross-Origin-Opener-Policy": "same-origin",
                            "Cross-Origin-Embedder-Policy": "require-corp"}}


class PageServer:
    def __init__(self, port):
        self.port = port
        self.url = f"http://127.0.0.1:{port}/"
        # What "/" serves: a file of the site, or, as an address ("/x.html",
        # "http://..."), where "/" redirects. The runner switches it.
        self.home = "index.html"
        self.made = {}  # path -> (content type, body) of pages made at run time
        self.answers = {}  # path -> function(query) giving a JSON answer to a GET
        self.cond = threading.Condition()
        self.reports = []  # (monotonic time of arrival, path, JSON body)
        server = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                server._page(self)

            def do_POST(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length)
                if urlsplit(self.path).path.startswith("/__"):
                    server._report(self, body)
                else:
                    server._page(self)  # a form sent to a page

        self.httpd = ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.httpd.daemon_threads = True
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def _page(self, handler):
        parts = urlsplit(handler.path)
        path = parts.path
        if path == "/" and (self.home.startswith("/") or "://" in self.home):
            self._answer(handler, 302, "text/plain", b"", {"Location": self.home})
            return
        if path in self.answers:
            body = json.dumps(self.answers[path](parts.query)).encode()
            self._answer(handler, 200, "application/json", body)
            return
        if path in self.made:
            kind, body = self.made[path]
            self._answer(handler, 200, kind, body)
            return
        name = self.home if path == "/" else path.lstrip("/")
        full = os.path.realpath(os.path.join(SITE_DIR, name))
        if full.startswith(SITE_DIR + os.sep) and os.path.isfile(full):
            with open(full, "rb") as f:
                body = f.read()
            status, kind = 200, TYPES.get(os.path.splitext(full)[1], "application/octet-stream")
        else:
            body, status, kind = b"not found", 404, "text/plain"
        self._answer(handler, status, kind, body, ISOLATED.get(os.path.basename(full), {}))

    def _report(self, handler, payload):
        arrived = time.monotonic()
        try:
            body = json.loads(payload or b"null")
        except ValueError:
            body = None
        with self.cond:
            self.reports.append((arrived, urlsplit(handler.path).path, body))
            self.cond.notify_all()
        self._answer(handler, 204, "text/plain", b"")

    @staticmethod
    def _answer(handler, status, kind, body, headers=None):
        handler.send_response(status)
        for name, value in (headers or {}).items():
            handler.send_header(name, value)
        handler.send_header("Content-Type", kind)
        handler.send_header("Content-Length", str(len(body)))
        handler.send_header("Cache-Control", "no-store")
        handler.end_headers()
        handler.wfile.write(body)

    def clear(self):
        with self.cond:
            self.reports.clear()

    def wait(self, path, deadline, alive=lambda: True, match=lambda body: True, since=None):
        """Waits until a report to `path` whose body `match`es arrives (after
        the monotonic time `since`, when given), before the monotonic
        `deadline` and while `alive()`; returns (arrival time, body) or None."""
        with self.cond:
            while True:
                for arrived, where, body in self.reports:
                    if where == path and match(body) and (since is None or arrived > since):
                        return arrived, body
                left = deadline - time.monotonic()
                if left <= 0 or not alive():
                    return None
                self.cond.wait(min(left, 0.25))

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
