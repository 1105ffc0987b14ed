"""Use mode: a working day compressed into an hour. The pages of
bench/site/use/ drive themselves, asking the server every few seconds what
to do next; the soak kills Quillon's web process every few minutes and
checks that the page comes back each time."""
import os
import signal
import time

# The day's actions, in turn: mostly moving between pages, with calls to
# the shell, dialogs and a reload now and then.
CYCLE = ["link", "form", "bridge", "blank", "back", "forward", "alert", "link", "popup",
         "confirm", "form", "back", "reload", "link", "bridge", "forward"]
# Actions only Quillon can take: the shell, the integration script's dialogs.
NEEDS_QUILLON = {"bridge", "alert", "confirm"}
BACK_LIMIT = 30.0  # seconds a page may take to come back after a kill
PAGES = ["a", "b", "c"]  # each links to the next, and the last to the first


def page(name):
    """A page of the day: links to the next page (one of them for a new
    window), a form sent to it, and a paragraph to lay out."""
    after = PAGES[(PAGES.index(name) + 1) % len(PAGES)]
    return f"""<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Quillonnet: page {name}</title>
<script src="/use/use.js"></script>
</head>
<body>
<h1>Notes, page {name}</h1>
<p><a class="next" href="/use/{after}.html">Next page</a> ·
<a class="blank" href="/use/{after}.html?from={name}" target="_blank">Next page in a new window</a></p>
<form class="note" action="/use/{after}.html" method="post">
<input name="title" value="Draft {name}"><textarea name="body">A few words typed on page {name}.</textarea>
<button type="submit">Save</button>
</form>
<p>A paragraph of the page's own text, so that each page lays out and paints a little.</p>
</body>
</html>
""".encode()


class Day:
    """The server's side of the day: the next action for whichever page asks,
    and what the pages reported."""

    def __init__(self, server, cycle=None):
        self.server, self.n, self.cycle = server, 0, cycle or CYCLE
        self.handed = {}  # action -> how many times a page was given it
        server.answers["/__use/next"] = self.next_action
        for name in PAGES:
            server.made[f"/use/{name}.html"] = ("text/html; charset=utf-8", page(name))

    def next_action(self, _query):
        with self.server.cond:
            action = self.cycle[self.n % len(self.cycle)]
            self.n += 1
            self.handed[action] = self.handed.get(action, 0) + 1
            return {"action": action, "n": self.n}

    def counts(self):
        """How many times each action was handed out, and how many times the
        pages reported each event (loaded, shown)."""
        out = {}
        with self.server.cond:
            reports = [body for _, path, body in self.server.reports if path == "/__use"]
            out.update(self.handed)
        for body in reports:
            if isinstance(body, dict) and body.get("event"):
                out[body["event"]] = out.get(body["event"], 0) + 1
        return out


def kill_times(minutes, baseline_s, every_s):
    """When to kill the web process: from a minute after the baseline, every
    `every_s`, the last one as long before the end as the baseline is after
    the start, so that the last web process is as old at the end as the
    first was at the baseline."""
    start, end = baseline_s + 60, minutes * 60 - baseline_s - 60
    times, t = [], start
    while t <= end:
        times.append(t)
        t += every_s
    return times


def kill_and_wait_back(soaked, server, t0):
    """Kills the program's web process; the seconds until a page of a new
    load reported, or None when none did within BACK_LIMIT."""
    pid = soaked.web_process()
    if pid is None:
        return None
    killed = time.monotonic()
    os.kill(pid, signal.SIGKILL)

    def fresh(body):
        return isinstance(body, dict) and body.get("event") == "loaded"

    got = server.wait("/__use", killed + BACK_LIMIT, soaked.running.alive, match=fresh,
                      since=killed)
    return got[0] - killed if got else None
