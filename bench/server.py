"""The benchmark's page server on loopback: serves the pages of bench/site/
and pages made while it runs, and notes when a page reports back (its `load`
event, its figures)."""
import json
import os
import threading
import time
from urllib.parse import urlsplit

from tests.desktop.site import LoopbackServer, answer, folder_file


SITE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "site")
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
        self.httpd = LoopbackServer(port, self._serve)

    def _serve(self, handler, body):
        if body is not None and urlsplit(handler.path).path.startswith("/__"):
            self._report(handler, body)
        else:
            self._page(handler)  # a GET, or a form sent to a page

    def _page(self, handler):
        parts = urlsplit(handler.path)
        path = parts.path
        if path == "/" and (self.home.startswith("/") or "://" in self.home):
            answer(handler, 302, "text/plain", b"", {"Location": self.home})
            return
        if path in self.answers:
            body = json.dumps(self.answers[path](parts.query)).encode()
            answer(handler, 200, "application/json", body)
            return
        if path in self.made:
            kind, body = self.made[path]
            answer(handler, 200, kind, body)
            return
        name = self.home if path == "/" else path.lstrip("/")
        status, kind, body = folder_file(SITE_DIR, name)
        answer(handler, status, kind, body, ISOLATED.get(os.path.basename(name), {}))

    def _report(self, handler, payload):
        arrived = time.monotonic()
        try:
            body = json.loads(payload or b"null")
        except ValueError:
            body = None
        with self.cond:
            self.reports.append((arrived, urlsplit(handler.path).path, body))
            self.cond.notify_all()
        answer(handler, 204, "text/plain", b"")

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
        self.httpd.stop()
