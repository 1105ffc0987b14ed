"""The kinds of page the soak leaves the programs on, and how each program
reaches one. Quillon opens its compiled-in home page (the server's "/"), so
the server redirects "/" to the kind's page while that Quillon starts; the
floor is given the page's address. Each program's copy carries its own query
(`?zelt`, `?floor`) so that the page's reports say whose they are."""
import html
import socket
import time

LOAD_LIMIT = 60.0


class Kind:
    def __init__(self, key, label, path, offline=False):
        self.key, self.label, self.path, self.offline = key, label, path, offline

    def address(self, server, who):
        """Where the program `who` ("zelt", "floor") is sent."""
        if self.offline:
            return closed_address()
        return f"{server.url.rstrip('/')}{self.path}?{who}"


_closed = None


def closed_address():
    """An address on loopback where nothing listens (taken once per run): a
    load of it fails at once with a refused connection, as without network."""
    global _closed
    if _closed is None:
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        _closed = f"http://127.0.0.1:{probe.getsockname()[1]}/"
        probe.close()
    return _closed


KINDS = {
    "bench": Kind("bench", "benchmark page", "/index.html"),
    "note": Kind("note", "one paragraph, posts once on load", "/note.html"),
    "offline": Kind("offline", "offline error page", "/", offline=True),
    "document": Kind("document", "large static document", "/document.html"),
    "poll": Kind("poll", "polls its server every 5 s", "/poll.html"),
}


def document_page(target_bytes=400_000):
    """A long static document of about `target_bytes`: headings, prose,
    lists and tables, as a page of reference documentation has them. The
    same text every run."""
    words = ("note draft folder share sync keep version owner edit review comment "
             "archive label search export import history restore member invite").split()
    parts = ["<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">",
             "<title>Quillonnet reference</title><script src=\"/report.js\"></script>",
             "</head><body><h1>Quillonnet reference</h1>"]
    size, n = sum(map(len, parts)), 0
    while size < target_bytes:
        n += 1
        prose = " ".join(words[(n * 7 + i * 3) % len(words)] for i in range(120))
        rows = "".join(f"<tr><td>{words[(n + i) % len(words)]}</td><td>{n}.{i}</td>"
                       f"<td>{html.escape(prose[i * 9:i * 9 + 40])}</td></tr>" for i in range(12))
        chunk = (f"<h2 id=\"s{n}\">Section {n}</h2><p>{prose}.</p><ul>"
                 + "".join(f"<li>{w} {n}</li>" for w in words[:8])
                 + f"</ul><table>{rows}</table>")
        parts.append(chunk)
        size += len(chunk)
    parts.append("</body></html>")
    return "".join(parts).encode()


def prepare(server):
    """Gives the server what the kinds need beyond the site's files."""
    server.made["/document.html"] = ("text/html; charset=utf-8", document_page())
    count = {"n": 0}

    def news(_query):
        count["n"] += 1
        return {"unread": count["n"] % 7, "at": time.strftime("%H:%M:%S")}

    server.answers["/__poll"] = news


def wait_shown(kind, server, who, running, started):
    """Waits until the program shows its page: the page's load report, or,
    for the offline kind (whose error page reports nothing), until the failed
    address has had time to fail. The time it was shown, or None."""
    if kind.offline:
        deadline = started + 10
        while time.monotonic() < deadline and running.alive():
            time.sleep(0.25)
        return time.monotonic() if running.alive() else None
    where = f"{kind.path}?{who}"
    got = server.wait("/__loaded", started + LOAD_LIMIT, running.alive,
                      match=lambda body: isinstance(body, dict) and body.get("where") == where)
    return got[0] if got else None
