"""What a reader and a writer feel: scrolling a long page with the mouse
wheel, and typing into a text field of the page. Each is one launch of one
program on the benchmark page, measured from outside the program, on the
same display as the other figures (an X server or a Wayland compositor)."""
import contextlib
import random
import subprocess
import threading
import time

from . import launch, procs

SETTLE_S = 6.0  # after the load event, before the first input
SCREEN_CENTRE = (960, 540)  # inside every program's window, wherever it is placed
NO_PICTURE_MS = 500  # a key whose picture has not come by then has none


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


def _wheel_down(screen, notches, every_s):
    """`notches` steps of the wheel down, one every `every_s`."""
    if screen.kind == "x11":  # one xdotool for all: its own pacing, no start-up between notches
        _xdotool(screen.tool_env(), "click", "--repeat", str(notches), "--delay",
                 str(int(every_s * 1000)), "5")
        return
    start = time.monotonic()
    for n in range(notches):
        _sleep_until(start + n * every_s)
        screen.click(5)


def _sleep_until(moment):
    left = moment - time.monotonic()
    if left > 0:
        time.sleep(left)


def measure_scroll(program, surroundings, server, screen, notches=30, over_s=1.5,
                   window_s=4.0):
    """The page settled, the pointer in it, `notches` wheel notches down
    over `over_s`: the CPU of the whole process tree from the first notch to
    `window_s` later, by process, and the frames in which the page had moved
    (counted by the page from its animation frames)."""
    with _on_page(program, surroundings, server, "index.html?scroll") as (running, loaded, figures):
        if loaded is None:
            return figures
        running.idle_until(loaded + SETTLE_S)
        window = _window_of(running, screen)
        if window is None:
            figures["error"] = "no window found"
            return figures
        screen.pointer_to(window[0], SCREEN_CENTRE[0] - window[1], SCREEN_CENTRE[1] - window[2])
        running.meter.poll()
        before = running.meter.snapshot()
        first = time.monotonic()
        _wheel_down(screen, notches, over_s / notches)
        running.idle_until(first + window_s)
        after = running.meter.snapshot()
        figures["scroll_cpu_s"], figures["scroll_by_program"] = procs.cpu_between(before, after)
        got = server.wait("/__frames", time.monotonic() + 3.0, running.alive)
        if got is None:
            figures["error"] = "the page never reported its frames (did it scroll?)"
        else:
            figures["frames"], figures["moved_px"] = got[1]["frames"], got[1]["moved"]
        return figures


def _window_of(running, screen):
    """The program's largest visible window: (id, x, y, width, height)."""
    pids = set(running.tree())
    best = None
    for pid in pids:
        for window in screen.window_ids(pid, titled=False):  # the floor sets no title
            area = (window, *screen.area(window))
            if best is None or area[3] * area[4] > best[3] * best[4]:
                best = area
    return best


def measure_typing(program, surroundings, server, screen, tools, keys=100, interval_ms=200,
                   jitter_ms=80):
    """`keys` keys typed into the page's search field at a person's pace
    (every `interval_ms`, give or take `jitter_ms`): for each, the time from
    the press to the first picture of the window after it, as the display
    reports it (the X server's damage, bench/x_typist.c; the compositor's
    committed pictures, bench/wl_frames.c)."""
    with _on_page(program, surroundings, server, "index.html?type") as (running, loaded, figures):
        if loaded is None:
            return figures
        field = server.wait("/__field", time.monotonic() + 10.0, running.alive)
        running.idle_until(loaded + SETTLE_S)
        window = _window_of(running, screen)
        if field is None or window is None:
            figures["error"] = "no text field reported, or no window found"
            return figures
        wid, x, y, width, height = window
        place = field[1]
        # The page fills the window's width and sits at its bottom (a menu
        # bar or a title bar may be above it).
        at = (round(place["x"] + width - place["innerWidth"]),
              round(place["y"] + height - place["innerHeight"]))
        typing = _type_on_x11 if screen.kind == "x11" else _type_on_wayland
        latencies, missing, error = typing(screen, tools, window, at, keys, interval_ms, jitter_ms)
        figures["latencies_ms"], figures["no_picture"] = latencies, missing
        typed = server.wait("/__typed", time.monotonic() + 10.0, running.alive)
        figures["typed"] = typed[1]["length"] if typed else None
        if error:
            figures["error"] = error
        return figures


def _type_on_x11(screen, tools, window, at, keys, interval_ms, jitter_ms):
    """x_typist clicks the field and types: (latencies, keys without a
    picture, error or None)."""
    wid, x, y = window[:3]
    out = subprocess.run([tools["x_typist"], str(wid), str(x + at[0]), str(y + at[1]), str(keys),
                          str(interval_ms), str(jitter_ms)], env=screen.tool_env(),
                         capture_output=True, text=True,
                         timeout=keys * (interval_ms + jitter_ms) / 1000 + 60)
    latencies, missing = [], 0
    for line in out.stdout.splitlines():
        _, _, value = line.split()
        if value == "none":
            missing += 1
        else:
            latencies.append(float(value))
    return latencies, missing, out.stderr.strip() if out.returncode != 0 else None


def _type_on_wayland(screen, tools, window, at, keys, interval_ms, jitter_ms):
    """The compositor's keyboard types while wl_frames notes each picture of
    the window the compositor commits: both on CLOCK_MONOTONIC, so each
    press is matched to the first picture after it. (latencies, keys
    without a picture, error or None)."""
    wid, x, y, width, height = window
    screen.pointer_to(wid, *at)
    screen.click(1)
    time.sleep(1.0)  # as x_typist: the click's own pictures pass first
    frames = _FrameWatch(tools["wl_frames"], screen, (x, y, width, height))
    pressed = []
    try:
        pace = random.Random(1)  # the same sequence in every run
        due = time.monotonic()
        for _ in range(keys):
            due += (interval_ms + jitter_ms * pace.uniform(-1, 1)) / 1000
            _sleep_until(due)
            pressed.append(time.monotonic() * 1000)
            screen.press_keys("a")
        _sleep_until(time.monotonic() + NO_PICTURE_MS / 1000)
    finally:
        shown, error = frames.stop()
    latencies, missing = [], 0
    for when in pressed:
        first = next((t for t in shown if t > when), None)
        if first is None or first - when > NO_PICTURE_MS:
            missing += 1
        else:
            latencies.append(first - when)
    return latencies, missing, error


class _FrameWatch:
    """wl_frames running on a region of the screen: the moments (ms of
    CLOCK_MONOTONIC) at which a picture that changed it was committed."""

    def __init__(self, program, screen, region):
        self.proc = subprocess.Popen([program, *map(str, region)], env=screen.tool_env(),
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        if self.proc.stdout.readline().strip() != "ready":
            self.proc.kill()
            raise RuntimeError(f"wl_frames did not start: {self.proc.stderr.read()}")
        self.moments = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            kind, _, value = line.partition(" ")
            if kind == "frame":
                self.moments.append(float(value))

    def stop(self):
        """Ends the watch: (the moments, an error text or None)."""
        self.proc.stdin.close()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.reader.join(timeout=10)
        error = self.proc.stderr.read().strip()
        return list(self.moments), (error if self.proc.returncode != 0 else None)
