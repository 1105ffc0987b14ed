"""A web server on loopback for the pages a program under test or under
measure shows: the plumbing both kinds of site share (the listening, the
answer, the files of a folder), while what to serve stays each site's own."""
import os
import ssl
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css"}


class LoopbackServer:
    """Listens on 127.0.0.1:`port` (0: a free port, then in `port`) and hands
    each request to `serve(handler, body)`: `body` is what a POST sent, None
    for a GET. With `certificate` (certificate file, key file) it answers
    over TLS; `connections` counts the connections it took, handshakes that
    failed among them."""

    def __init__(self, port, serve, certificate=None):
        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                serve(self, None)

            def do_POST(self):
                length = int(self.headers.get("Content-Length") or 0)
                serve(self, self.rfile.read(length))

        self.httpd = _Server(("127.0.0.1", port), Handler)
        if certificate:
            self.httpd.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self.httpd.tls.load_cert_chain(*certificate)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    @property
    def connections(self):
        return self.httpd.connections

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class _Server(ThreadingHTTPServer):
    daemon_threads = True
    tls = None
    connections = 0

    def get_request(self):
        connection, address = self.socket.accept()
        self.connections += 1
        return connection, address

    def finish_request(self, request, client_address):
        if self.tls is not None:
            # A client that refuses the certificate ends the handshake here;
            # one that sends nothing is given up after 10 s.
            request.settimeout(10)
            try:
                secure = self.tls.wrap_socket(request, server_side=True)
            except OSError:
                return
            secure.settimeout(None)
            with secure:
                super().finish_request(secure, client_address)
            return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        # A program killed at the end of a test leaves its connections
        # reset: nothing went wrong here, so nothing is printed.
        if isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
            return
        super().handle_error(request, client_address)


def answer(handler, status, content_type, body, headers=None):
    """Sends a whole answer, never cached: every load reaches the site."""
    if isinstance(body, str):
        body = body.encode("utf-8")
    handler.send_response(status)
    handler.send_header("Content-Type", content_type)
    handler.send_header("Content-Length", str(len(body)))
    handler.send_header("Cache-Control", "no-store")
    for name, value in (headers or {}).items():
        handler.send_header(name, value)
    handler.end_headers()
    handler.wfile.write(body)


def folder_file(folder, name):
    """(status, content type, body) of the file `name` in `folder`; 404 for
    a name that is no file there or that leads out of the folder."""
    root = os.path.realpath(folder)
    full = os.path.realpath(os.path.join(root, name))
    if not full.startswith(root + os.sep) or not os.path.isfile(full):
        return 404, "text/plain", b"not found"
    with open(full, "rb") as f:
        body = f.read()
    return 200, TYPES.get(os.path.splitext(full)[1], "application/octet-stream"), body
