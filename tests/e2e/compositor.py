"""A private headless Wayland compositor for the end-to-end tests: sway with
no GPU and no input devices, driven through its IPC (window queries, the
seat's pointer), wtype (keys) and grim (screenshots).

sway refuses to run as root, so it runs as an unprivileged user in a
runtime folder of its own; the tests' clients, root or not, still connect.
Windows float, so each keeps the size it asks for as on a desktop, and no
border is drawn, so a window's rectangle is its content."""
import glob
import json
import os
import shutil
import subprocess
import tempfile

from screen import parse_ppm, share_of_colour, write_png
from waiting import wait_until

NOBODY = 65534
CONFIG = """\
output HEADLESS-1 resolution {width}x{height} scale {scale} position 0 0
default_border none
default_floating_border none
focus_follows_mouse no
swaynag_command -
for_window [app_id=".*"] floating enable
"""
SOCKET = "wayland-1"


class KeyNotTypable(Exception):
    """wtype's modifier chords never reach GTK 4.8 programs (GTK's own demo
    neither): a limit of the tool, so a test drives chords another way."""


class Compositor:
    kind = "wayland"

    def __init__(self, width=1920, height=1080, scale=1):
        self.width, self.height, self.scale = width, height, scale
        self.dir = tempfile.mkdtemp(prefix="zelt-sway-")
        self.runtime = os.path.join(self.dir, "run")
        os.mkdir(self.runtime, 0o700)
        os.chown(self.runtime, NOBODY, NOBODY)
        config = os.path.join(self.dir, "config")
        with open(config, "w") as f:
            f.write(CONFIG.format(width=width, height=height, scale=scale))
        os.chmod(self.dir, 0o755)
        os.chmod(config, 0o644)
        env = {"PATH": "/usr/bin:/bin", "HOME": self.dir, "XDG_RUNTIME_DIR": self.runtime,
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_HEADLESS_OUTPUTS": "1"}
        self.log = open(os.path.join(self.dir, "log"), "w")
        self.proc = subprocess.Popen(
            ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
             "sway", "--unsupported-gpu", "-c", config],
            env=env, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        self.socket = os.path.join(self.runtime, SOCKET)
        self.ipc = wait_until(self._ipc_socket, 20, 0.05, "the compositor")
        wait_until(lambda: self._output_ready(), 20, 0.05, "the compositor's output")

    def _ipc_socket(self):
        if self.proc.poll() is not None:
            raise RuntimeError(f"sway ended with {self.proc.returncode}")
        found = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))
        return found[0] if found and os.path.exists(self.socket) else None

    def _output_ready(self):
        try:
            outputs = self.msg("-t", "get_outputs")
        except subprocess.CalledProcessError:
            return False
        return any(o["active"] and o["rect"]["width"] == self.width // self.scale
                   for o in outputs)

    # ---------------------------------------------------------------- clients

    def client_env(self, home):
        """What a program needs to show its windows here. The socket is
        linked into the program's own runtime folder: the engine's sandbox
        lets the web process reach the display only there."""
        link = os.path.join(home.runtime, SOCKET)
        if not os.path.lexists(link):
            os.symlink(self.socket, link)
        return {"WAYLAND_DISPLAY": SOCKET, "GDK_BACKEND": "wayland"}

    def tool_env(self):
        return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": self.runtime,
                "WAYLAND_DISPLAY": SOCKET, "SWAYSOCK": self.ipc}

    def msg(self, *args):
        out = subprocess.run(["swaymsg", "-r", *args], env=self.tool_env(), capture_output=True,
                             text=True, timeout=10, check=True)
        return json.loads(out.stdout) if out.stdout.strip() else None

    def command(self, text):
        replies = self.msg(text)
        failed = [r for r in replies if not r.get("success")]
        assert not failed, f"sway refused {text!r}: {failed}"

    # ---------------------------------------------------------------- windows

    def windows(self):
        """Every client window as its tree node, in tree order."""
        found, stack = [], [self.msg("-t", "get_tree")]
        while stack:
            node = stack.pop(0)
            if node.get("pid") and node["type"] in ("con", "floating_con"):
                found.append(node)
            stack.extend(node.get("nodes", []) + node.get("floating_nodes", []))
        return found

    def node(self, window):
        for node in self.windows():
            if node["id"] == int(window):
                return node
        raise AssertionError(f"window {window} is gone")

    def find_window(self, pid, title):
        for node in self.windows():
            if node["pid"] == pid and node["name"] == title and node["visible"]:
                return str(node["id"])
        return None

    def window_ids(self, pid):
        return [str(n["id"]) for n in self.windows() if n["pid"] == pid and n["visible"]]

    def area(self, window):
        """The window's content on the screen, in device pixels."""
        rect = self.node(window)["rect"]
        return tuple(v * self.scale for v in (rect["x"], rect["y"], rect["width"],
                                              rect["height"]))

    def title(self, window):
        return self.node(window)["name"]

    def app_id(self, window):
        return self.node(window)["app_id"]

    def focused_window(self):
        for node in self.windows():
            if node["focused"]:
                return str(node["id"])
        return None

    def focus(self, window):
        self.command(f"[con_id={window}] focus")
        wait_until(lambda: self.focused_window() == str(window), 10, 0.05, "the window's focus")

    def move(self, window, x, y):
        self.command(f"[con_id={window}] move position {x} {y}")

    def close(self, window):
        """Asks the window to close, as a user closing it does."""
        self.command(f"[con_id={window}] kill")

    # ---------------------------------------------------------------- input

    def key(self, window, *keys):
        """Types each key (a key name, as xkb names it) into `window`."""
        self.focus(window)
        for key in keys:
            if "+" in key:
                raise KeyNotTypable(key)
            subprocess.run(["wtype", "-k", key], env=self.tool_env(), check=True, timeout=10)

    def type_text(self, window, text):
        self.focus(window)
        subprocess.run(["wtype", text], env=self.tool_env(), check=True, timeout=10)

    def pointer_to(self, window, x, y):
        """Puts the pointer at (x, y) inside the window, in device pixels
        as on X11 (the compositor counts in logical ones)."""
        rect = self.node(window)["rect"]
        self.command(f"seat - cursor set {rect['x'] + x / self.scale} {rect['y'] + y / self.scale}")

    def press(self, button=1):
        self.command(f"seat - cursor press button{button}")

    def release(self, button=1):
        self.command(f"seat - cursor release button{button}")

    def click(self, button=1, repeat=1):
        for _ in range(repeat):
            self.press(button)
            self.release(button)

    # ---------------------------------------------------------------- pixels

    def pixels(self):
        """The screen as (width, height, rows of RGB bytes)."""
        shot = subprocess.run(["grim", "-t", "ppm", "-"], env=self.tool_env(),
                              capture_output=True, timeout=20, check=True).stdout
        return parse_ppm(shot)

    def screenshot(self, path):
        write_png(path, *self.pixels())

    def share_of_colour(self, area, rgb, tolerance=3):
        return share_of_colour(self.pixels(), area, rgb, tolerance)

    def stop(self):
        try:
            os.killpg(self.proc.pid, 9)
        except ProcessLookupError:
            pass
        self.proc.wait(timeout=10)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)
