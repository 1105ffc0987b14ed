"""Shared end-to-end harness: a private display (an X server, or a Wayland
compositor when ZELT_E2E_DISPLAY=wayland), a private D-Bus session, a
fixture site on loopback, and the real program started with its own HOME.

Everything waits for events (a window appearing, a request reaching the
site, a process ending) with a deadline, never for a fixed time."""
import contextlib
import json
import os
import signal
import subprocess
import tempfile
import threading
import time
from urllib.parse import urlsplit

# The build's settings, and the private desktop the program runs in
# (tests/desktop/); the tests import their pieces from here.
from build_settings import CONFIG, GTK_VERSION
from desktop.display import KINDS, open_display
from desktop.procs import children_named  # noqa: F401
from desktop.session import Home, SessionBus, clean_env  # noqa: F401
from desktop.site import LoopbackServer, answer, folder_file
from desktop.waiting import wait_until

TITLE = "Quillonnet"
SITE_DIR = os.path.join(os.path.dirname(__file__), "site")
DISPLAY_KIND = os.environ.get("ZELT_E2E_DISPLAY", "x11")
assert DISPLAY_KIND in KINDS, DISPLAY_KIND


def new_screen(width=1920, height=1080, scale=1):
    """A display of the kind this run tests on. `scale` is the compositor's
    output scale; on X11 the program is given GDK_SCALE instead."""
    return open_display(DISPLAY_KIND, CONFIG, width, height, scale)


class Site:
    """The fixture service on loopback. Pages come from tests/e2e/site/ or from
    routes a test sets; pages report what they observe with
    `fetch('/__report', {method: 'POST', body: JSON.stringify(x)})`."""

    def __init__(self, port):
        self.port = port
        self.base = f"http://127.0.0.1:{port}"
        self.lock = threading.Condition()
        self.reset()
        self.server = LoopbackServer(port, self._serve)

    def reset(self):
        with self.lock:
            self.routes = {}
            self.requests = []
            self.reports = []

    def route(self, path, body, content_type="text/html; charset=utf-8", headers=None, status=200):
        """Serves `body` (text or bytes, or a callable taking the request) at `path`."""
        with self.lock:
            self.routes[path] = (status, content_type, body, headers or {})

    def _serve(self, handler, payload):
        path = urlsplit(handler.path).path
        with self.lock:
            self.requests.append({"method": handler.command, "path": handler.path,
                                  "headers": dict(handler.headers), "body": payload})
            if path == "/__report" and payload is not None:
                try:
                    self.reports.append(json.loads(payload))
                except ValueError:
                    self.reports.append({"unparsed": payload.decode("utf-8", "replace")})
            self.lock.notify_all()
            route = self.routes.get(path)
        if path == "/__report":
            route = (204, "text/plain", b"", {})
        if route is None:
            route = (*folder_file(SITE_DIR, "index.html" if path == "/" else path.lstrip("/")),
                     {})
        status, content_type, body, headers = route
        if callable(body):
            body = body(handler)
        answer(handler, status, content_type, body, headers)

    def wait_request(self, path, timeout=15.0):
        """Waits until a request for `path` (without query) arrives; returns it."""
        def found():
            return next((r for r in self.requests if urlsplit(r["path"]).path == path), None)
        return self._wait(found, timeout, f"a request for {path}")

    def wait_report(self, predicate=lambda r: True, timeout=15.0, what="a report", since=0):
        """Waits for a page report that satisfies `predicate`, among those from
        the `since`-th on; returns it."""
        def found():
            return next((r for r in self.reports[since:] if predicate(r)), None)
        return self._wait(found, timeout, what)

    def wait_reports(self, count, predicate=lambda r: True, timeout=15.0):
        def found():
            hits = [r for r in self.reports if predicate(r)]
            return hits if len(hits) >= count else None
        return self._wait(found, timeout, f"{count} reports")

    def _wait(self, found, timeout, what):
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                value = found()
                if value is not None:
                    return value
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"timed out after {timeout}s waiting for {what}")
                self.lock.wait(left)

    def over_tls(self, certificate):
        """The same site over TLS with `certificate`, on a free port (its
        `port`) of the loopback address: another origin, as another site is."""
        return LoopbackServer(0, self._serve, certificate)

    def stop(self):
        self.server.stop()


def untrusted_certificate(folder):
    """A certificate for 127.0.0.1 and localhost, signed by itself, so that
    nothing trusts it; made in `folder`. Returns (certificate file, key file)."""
    certificate, key = os.path.join(folder, "certificate.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", key,
                    "-out", certificate], check=True, capture_output=True, timeout=60)
    return certificate, key


class Program:
    """One run of the program under test, on `screen`."""

    def __init__(self, binary, env, screen, args=(), cwd=None):
        self.env = env
        self.screen = screen
        self.stderr_file = tempfile.TemporaryFile()
        self.stdout_file = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([binary, *args], env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                     stdout=self.stdout_file, stderr=self.stderr_file,
                                     start_new_session=True)
        self.window = None

    @property
    def pid(self):
        return self.proc.pid

    def xdotool(self, *args, timeout=10):
        """For the tests about X11 itself."""
        assert self.screen.kind == "x11", "xdotool needs an X server"
        return self.screen.xdotool(*args, timeout=timeout)

    def wait_window(self, timeout=20.0, title=TITLE):
        """Waits for the program's visible window with this title (by
        default the main window, which becomes `window`); returns its id."""
        def find():
            if self.proc.poll() is not None:
                raise AssertionError(f"program ended with {self.proc.returncode}: {self.stderr()}")
            return self.screen.find_window(self.pid, title)
        found = wait_until(find, timeout, 0.1, f"the program's window '{title}'")
        if title == TITLE:
            self.window = found
        return found

    def area(self):
        """The window's (x, y, width, height) on the screen."""
        return self.screen.area(self.window)

    def geometry(self):
        return self.area()[2:]

    def title(self):
        return self.screen.title(self.window)

    def close(self):
        """Closes the window as the user does from the desktop."""
        self.screen.close(self.window)

    def key(self, *keys):
        self.screen.key(self.window, *keys)

    @contextlib.contextmanager
    def holding(self, *keys):
        """Holds the keys down (modifiers, for a click) while the block runs."""
        for key in keys:
            self.screen.key_down(self.window, key)
        try:
            yield
        finally:
            for key in reversed(keys):
                self.screen.key_up(self.window, key)

    def move_to(self, x, y, window=None):
        """Puts the pointer at (x, y) in the window (by default the main one)."""
        self.screen.pointer_to(window or self.window, x, y)

    def click(self, button=1, repeat=1):
        self.screen.click(button, repeat)

    def click_at(self, x, y, button=1, window=None):
        self.move_to(x, y, window)
        self.click(button)

    def press(self, button=1):
        self.screen.press(button)

    def release(self, button=1):
        self.screen.release(button)

    def wait_exit(self, timeout=10.0):
        return self.proc.wait(timeout=timeout)

    def stderr(self):
        return written_so_far(self.stderr_file)

    def stdout(self):
        return written_so_far(self.stdout_file)

    def kill(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait(timeout=10)


def written_so_far(file):
    """What a running program has written to `file`. Read at explicit
    offsets: the program shares the file's position with us, so a seek here
    would move its next write back over what it wrote before."""
    chunks, offset = [], 0
    while chunk := os.pread(file.fileno(), 1 << 16, offset):
        chunks.append(chunk)
        offset += len(chunk)
    return b"".join(chunks).decode("utf-8", "replace")


class WindowManagerStandIn:
    """Runs x_wm_state, which answers state requests as a window manager would
    (Xvfb has none), and keeps the lines it prints."""

    # Why a test that reads those lines runs on X11 alone.
    X11_ONLY = "window states are read by a stand-in X window manager"

    def __init__(self, env):
        self.proc = subprocess.Popen([CONFIG["x_wm_state"]], env=env, stdout=subprocess.PIPE,
                                     text=True)
        self.lines = []
        assert self.proc.stdout.readline().strip() == "ready"
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.strip())

    def wait_line(self, window, request, after):
        """Waits for `request` about `window` among the lines from index
        `after` on; returns the index after it."""
        prefix = f"{int(window):#x} "
        def found():
            for i, line in enumerate(self.lines[after:], after):
                if line == prefix + request:
                    return i + 1
            return None
        return wait_until(found, 10, 0.05, f"{request!r} (seen {self.lines})")

    def stop(self):
        self.proc.kill()
        self.proc.wait(timeout=10)


def root_properties(env):
    """The names of the properties on the root window of `env`'s display."""
    out = subprocess.run(["xprop", "-root"], env=env, capture_output=True, text=True,
                         timeout=10).stdout
    # "NAME(TYPE) = value" or "NAME(TYPE): value"; a value's further lines are indented.
    return {line.split("(", 1)[0] for line in out.splitlines() if line[:1].strip() and "(" in line}


class WindowManager:
    """Openbox managing the test's display, for the tests that need what only
    a window manager gives: above all, the keyboard focus for a window that
    appears. It reads no configuration but its own (a minimal rc.xml in
    `folder`). The display may be shared with tests that expect no window
    manager, so stop() takes off the root window what openbox leaves there
    (among it a _NET_SUPPORTING_WM_CHECK naming a window that is gone)."""

    RC_XML = ('<?xml version="1.0" encoding="UTF-8"?>\n'
              '<openbox_config xmlns="http://openbox.org/3.4/rc">\n'
              '  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>\n'
              '</openbox_config>\n')

    def __init__(self, env, folder):
        self.env = env
        self.found = root_properties(env)
        rc = os.path.join(folder, "openbox-rc.xml")
        with open(rc, "w") as f:
            f.write(self.RC_XML)
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(["openbox", "--sm-disable", "--config-file", rc], env=env,
                                     stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        try:
            wait_until(self._managing, 15, 0.1, "openbox to manage the display")
        except BaseException:
            self.stop()
            raise

    def _root(self, *names):
        return subprocess.run(["xprop", "-root", *names], env=self.env, capture_output=True,
                              text=True, timeout=10).stdout

    def _managing(self):
        if self.proc.poll() is not None:
            self.log.seek(0)
            raise AssertionError(f"openbox ended with {self.proc.returncode}: "
                                 f"{self.log.read().decode('utf-8', 'replace')}")
        # Ours, not one left by an earlier run: openbox names its process on
        # the root window once it holds the display.
        out = self._root("_OPENBOX_PID", "_NET_SUPPORTING_WM_CHECK")
        return f"_OPENBOX_PID(CARDINAL) = {self.proc.pid}\n" in out and "window id # 0x" in out

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait(timeout=10)
        for name in root_properties(self.env) - self.found:
            subprocess.run(["xprop", "-root", "-remove", name], env=self.env, timeout=10,
                           check=True)
