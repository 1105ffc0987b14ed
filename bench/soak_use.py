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
BACK_LIMIT = 30.0  # seconds a page may take to come back after a kill


class Day:
    """The server's side of the day: the next action for whichever page asks,
    and what the pages reported."""

    def __init__(self, server):
        self.server, self.n = server, 0
        server.answers["/__use/next"] = self.next_action

    def next_action(self, _query):
        action = CYCLE[self.n % len(CYCLE)]
        self.n += 1
        return {"action": action, "n": self.n}

    def counts(self):
        """How many of each report kind and action the pages sent."""
        out = {}
        with self.server.cond:
            reports = [body for _, path, body in self.server.reports if path == "/__use"]
        for body in reports:
            if not isinstance(body, dict):
                continue
            key = body.get("action") or body.get("event")
            out[key] = out.get(key, 0) + 1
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
