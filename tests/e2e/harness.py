"""Shared end-to-end harness: a private X server, a private D-Bus session,
a fixture site on loopback, and the real program started with its own HOME.

Everything waits for events (a window appearing, a request reaching the
site, a process ending) with a deadline, never for a fixed time."""
import json
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

CONFIG = json.load(open(os.environ["ZELT_E2E_CONFIG"]))
TITLE = "Quillonnet"
SITE_DIR = os.path.join(os.path.dirname(__file__), "site")


def wait_until(predicate, timeout=10.0, interval=0.05, what="condition"):
    """Polls `predicate` until it returns a truthy value; fails after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout}s waiting for {what}")
        time.sleep(interval)


class XServer:
    """Xvfb on a free display; its frame buffer is kept in a file for screenshots."""

    def __init__(self, width=1920, height=1080):
        self.fbdir = tempfile.mkdtemp(prefix="zelt-fb-")
        read, write = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
             "-fbdir", self.fbdir, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"

    def pixels(self):
        """The screen as (width, height, rows of RGB bytes)."""
        with open(os.path.join(self.fbdir, "Xvfb_screen0"), "rb") as f:
            return xwd_to_rgb(f.read())

    def screenshot(self, path):
        """Writes the screen as a PNG file (the frame buffer is in XWD format)."""
        write_png(path, *self.pixels())

    def share_of_colour(self, area, rgb, tolerance=3):
        """The share of the pixels in `area` (x, y, width, height) that have
        the colour `rgb`, give or take `tolerance` per channel."""
        _, _, rows = self.pixels()
        x, y, width, height = area
        matching = 0
        for row in rows[y:y + height]:
            line = row[3 * x:3 * (x + width)]
            matching += sum(1 for i in range(0, len(line), 3)
                            if all(abs(line[i + c] - rgb[c]) <= tolerance for c in range(3)))
        return matching / float(width * height)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)
        shutil.rmtree(self.fbdir, ignore_errors=True)


def xwd_to_rgb(data):
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    offset = header_size + ncolors * 12
    rows = []
    step = bits_per_pixel // 8
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * step]
        if byte_order == 0:  # LSBFirst: B G R X
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::step], line[1::step], line[0::step]
        else:
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[step - 3::step], line[step - 2::step], line[step - 1::step]
        rows.append(bytes(rgb))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, payload):
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(
            ">I", zlib.crc32(kind + payload) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class SessionBus:
    """A private D-Bus session bus, so the program's uniqueness never reaches
    another test's instance or the developer's desktop."""

    def __init__(self, env=None):
        # Services the bus starts on demand (the accessibility bus among them)
        # inherit `env`: with the test's own HOME and XDG folders they keep
        # their sockets there instead of in a folder that parallel runs share.
        # Their own process group lets stop() take them down with the bus.
        self.proc = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1", "--nopidfile"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env,
            start_new_session=True)
        self.address = self.proc.stdout.readline().strip()
        if not self.address:
            raise RuntimeError("dbus-daemon did not start")

    def stop(self):
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.proc.wait(timeout=10)


class Site:
    """The fixture service on loopback. Pages come from tests/e2e/site/ or from
    routes a test sets; pages report what they observe with
    `fetch('/__report', {method: 'POST', body: JSON.stringify(x)})`."""

    def __init__(self, port):
        self.port = port
        self.base = f"http://127.0.0.1:{port}"
        self.lock = threading.Condition()
        self.reset()
        site = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                site._serve(self, None)

            def do_POST(self):
                length = int(self.headers.get("Content-Length") or 0)
                site._serve(self, self.rfile.read(length))

        self.server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.server.daemon_threads = True
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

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
            route = self._static(path)
        status, content_type, body, headers = route
        if callable(body):
            body = body(handler)
        if isinstance(body, str):
            body = body.encode("utf-8")
        handler.send_response(status)
        handler.send_header("Content-Type", content_type)
        handler.send_header("Content-Length", str(len(body)))
        handler.send_header("Cache-Control", "no-store")
        for name, value in headers.items():
            handler.send_header(name, value)
        handler.end_headers()
        handler.wfile.write(body)

    def _static(self, path):
        name = "index.html" if path == "/" else path.lstrip("/")
        full = os.path.realpath(os.path.join(SITE_DIR, name))
        if not full.startswith(os.path.realpath(SITE_DIR) + os.sep) or not os.path.isfile(full):
            return (404, "text/plain", b"not found", {})
        kind = {".html": "text/html; charset=utf-8", ".js": "text/javascript",
                ".css": "text/css"}.get(os.path.splitext(full)[1], "application/octet-stream")
        return (200, kind, open(full, "rb").read(), {})

    def wait_request(self, path, timeout=15.0):
        """Waits until a request for `path` (without query) arrives; returns it."""
        def found():
            return next((r for r in self.requests if urlsplit(r["path"]).path == path), None)
        return self._wait(found, timeout, f"a request for {path}")

    def wait_report(self, predicate=lambda r: True, timeout=15.0, what="a report"):
        """Waits for a page report that satisfies `predicate`; returns it."""
        def found():
            return next((r for r in self.reports if predicate(r)), None)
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

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class Home:
    """A private HOME with its own XDG folders."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="zelt-home-")
        self.data = os.path.join(self.root, ".local", "share")
        self.cache = os.path.join(self.root, ".cache")
        self.config = os.path.join(self.root, ".config")
        self.runtime = os.path.join(self.root, "run")
        for d in (self.data, self.cache, self.config, self.runtime):
            os.makedirs(d, mode=0o700)

    def env(self):
        return {"HOME": self.root, "XDG_DATA_HOME": self.data, "XDG_CACHE_HOME": self.cache,
                "XDG_CONFIG_HOME": self.config, "XDG_RUNTIME_DIR": self.runtime}

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class Program:
    """One run of the program under test."""

    def __init__(self, binary, env, args=(), cwd=None):
        self.env = env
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
        out = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True,
                             text=True, timeout=timeout)
        return out.stdout.strip()

    def wait_window(self, timeout=20.0):
        """Waits for the program's visible window titled Quillonnet; returns its id."""
        def find():
            if self.proc.poll() is not None:
                raise AssertionError(f"program ended with {self.proc.returncode}: {self.stderr()}")
            # --all: xdotool joins conditions with "or" by default.
            ids = self.xdotool("search", "--all", "--onlyvisible", "--pid", self.pid, "--name",
                               f"^{TITLE}$")
            return ids.split()[0] if ids else None
        self.window = wait_until(find, timeout, 0.1, "the program's window")
        return self.window

    def area(self):
        """The window's (x, y, width, height) on the screen."""
        out = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def geometry(self):
        return self.area()[2:]

    def title(self):
        return self.xdotool("getwindowname", self.window)

    def close(self):
        """Closes the window as a window manager does (WM_DELETE_WINDOW)."""
        subprocess.run([CONFIG["x_close"], self.window], env=self.env, check=True, timeout=10)

    def key(self, *keys):
        self.xdotool("key", "--window", self.window, *keys)

    def wait_exit(self, timeout=10.0):
        return self.proc.wait(timeout=timeout)

    def stderr(self):
        self.stderr_file.seek(0)
        return self.stderr_file.read().decode("utf-8", "replace")

    def stdout(self):
        self.stdout_file.seek(0)
        return self.stdout_file.read().decode("utf-8", "replace")

    def kill(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait(timeout=10)


def children_named(pid, prefix):
    """Processes below `pid` whose name starts with `prefix`."""
    kids = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        kids.setdefault(parent, []).append((int(entry), name))
    found, stack = [], [pid]
    while stack:
        for child, name in kids.get(stack.pop(), []):
            stack.append(child)
            if name.startswith(prefix):
                found.append(child)
    return found


class WindowManagerStandIn:
    """Runs x_wm_state, which answers state requests as a window manager would
    (Xvfb has none), and keeps the lines it prints."""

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
