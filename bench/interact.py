"""What a reader and a writer feel: scrolling a long page with the mouse
wheel, and typing into a text field of the page. Each is one launch of one
program on the benchmark page, measured from outside the program, on the
same X server as the other figures."""
import contextlib
import subprocess
import time

import launch
import procs

SETTLE_S = 6.0  # after the load event, before the first input
SCREEN_CENTRE = (960, 540)  # inside every program's window, wherever it is placed


def _xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True,
                          timeout=30).stdout


@contextlib.contextmanager
def _on_page(program, surroundings, server, page):
    """Starts `program` on `page` of the benchmark's site and waits for its
    load event: yields the running program, the load's time (None when the
    load never came, which `figures` then says) and its figures; the program
    is stopped when the measure is done."""
    server.clear()
    server.home = "/" + page  # an address with a query: "/" redirects to it
    running = launch.Running(program, surroundings, server.url)
    figures = {"program": program.key}
    try:
        _, loaded = launch.wait_loaded(running, server, 60.0)
        if loaded is None:
            figures["error"] = "the page's load event never reached the server"
        yield running, loaded, figures
    finally:
        if not running.alive():
            figures.setdefault("error", f"the program ended early ({running.proc.returncode})")
        figures["stderr_tail"] = running.stop()
        server.home = "index.html"


def measure_scroll(program, surroundings, server, notches=30, over_s=1.5, window_s=4.0):
    """The page settled, the pointer in it, `notches` wheel notches down
    over `over_s`: the CPU of the whole process tree from the first notch to
    `window_s` later, by process, and the frames in which the page had moved
    (counted by the page from its animation frames)."""
    with _on_page(program, surroundings, server, "index.html?scroll") as (running, loaded, figures):
        if loaded is None:
            return figures
        running.idle_until(loaded + SETTLE_S)
        env = surroundings.env
        _xdotool(env, "mousemove", str(SCREEN_CENTRE[0]), str(SCREEN_CENTRE[1]))
        running.meter.poll()
        before = running.meter.snapshot()
        first = time.monotonic()
        delay_ms = int(over_s * 1000 / notches)
        _xdotool(env, "click", "--repeat", str(notches), "--delay", str(delay_ms), "5")
        running.idle_until(first + window_s)
        after = running.meter.snapshot()
        figures["scroll_cpu_s"], figures["scroll_by_program"] = procs.cpu_between(before, after)
        got = server.wait("/__frames", time.monotonic() + 3.0, running.alive)
        if got is None:
            figures["error"] = "the page never reported its frames (did it scroll?)"
        else:
            figures["frames"], figures["moved_px"] = got[1]["frames"], got[1]["moved"]
        return figures


def _window_of(running, env):
    """The program's largest visible window: (id, x, y, width, height)."""
    best = None
    for pid in running.tree():
        for wid in _xdotool(env, "search", "--onlyvisible", "--pid", str(pid)).split():
            shell = dict(line.split("=", 1) for line in
                         _xdotool(env, "getwindowgeometry", "--shell", wid).split() if "=" in line)
            if not {"X", "Y", "WIDTH", "HEIGHT"} <= set(shell):
                continue
            area = (int(wid), int(shell["X"]), int(shell["Y"]), int(shell["WIDTH"]),
                    int(shell["HEIGHT"]))
            if best is None or area[3] * area[4] > best[3] * best[4]:
                best = area
    return best


def measure_typing(program, surroundings, server, typist, keys=100, interval_ms=200,
                   jitter_ms=80):
    """`keys` keys typed into the page's search field at a person's pace
    (every `interval_ms`, give or take `jitter_ms`): for each, the time from
    the press to the first picture of the window after it, as the X server
    reports it (bench/x_typist.c)."""
    with _on_page(program, surroundings, server, "index.html?type") as (running, loaded, figures):
        if loaded is None:
            return figures
        field = server.wait("/__field", time.monotonic() + 10.0, running.alive)
        running.idle_until(loaded + SETTLE_S)
        window = _window_of(running, surroundings.env)
        if field is None or window is None:
            figures["error"] = "no text field reported, or no window found"
            return figures
        wid, x, y, width, height = window
        place = field[1]
        # The page fills the window's width and sits at its bottom (a menu
        # bar or a title bar may be above it).
        at_x = x + round(place["x"] + width - place["innerWidth"])
        at_y = y + round(place["y"] + height - place["innerHeight"])
        out = subprocess.run([typist, str(wid), str(at_x), str(at_y), str(keys), str(interval_ms),
                              str(jitter_ms)], env=surroundings.env, capture_output=True,
                             text=True, timeout=keys * (interval_ms + jitter_ms) / 1000 + 60)
        latencies, missing = [], 0
        for line in out.stdout.splitlines():
            _, _, value = line.split()
            if value == "none":
                missing += 1
            else:
                latencies.append(float(value))
        figures["latencies_ms"], figures["no_picture"] = latencies, missing
        typed = server.wait("/__typed", time.monotonic() + 10.0, running.alive)
        figures["typed"] = typed[1]["length"] if typed else None
        if out.returncode != 0:
            figures["error"] = f"the typist failed: {out.stderr.strip()}"
        return figures
