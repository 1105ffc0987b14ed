"""A private headless Wayland compositor: sway with
no GPU and no input devices of its own, driven through its IPC (window
queries and commands), wl_input (a pointer and a keyboard for its seat),
wl-paste (the clipboard) and grim (screenshots).

sway refuses to run as root, so it runs as an unprivileged user in a
runtime folder of its own; the tests' clients, root or not, still connect.
Windows float, so each keeps the size it asks for as on a desktop, and no
border is drawn, so a window's rectangle is its content."""
import glob
import json
import os
import shutil
import signal
import subprocess
import tempfile

from .screen import Pixels, parse_ppm
from .waiting import wait_until

NOBODY = 65534
POINTER_AND_KEYBOARD = 1 | 2  # wl_seat's capability bits
CONFIG = """\
output HEADLESS-1 resolution {width}x{height} scale {scale} position 0 0
default_border none
default_floating_border none
focus_follows_mouse no
swaynag_command -
for_window [app_id=".*"] floating enable
focus_on_window_activation focus
"""
# The name clients are given, in their own runtime folder: not the default
# name, which a program without WAYLAND_DISPLAY would find there all the same.
SOCKET = "wayland-1"


class Compositor(Pixels):
    kind = "wayland"

    def __init__(self, tools, width=1920, height=1080, scale=1):
        """`tools` names the helper programs built beside the tests (the
        build's configuration: "wl_input")."""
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
        self.ipc = wait_until(self._ipc_socket, 20, 0.05, "the compositor")
        version = self.msg("-t", "get_version")
        self.version = (version["major"], version["minor"])
        wait_until(self._output_ready, 20, 0.05, "the compositor's output")
        # The seat has no input devices of its own: wl_input gives it a
        # pointer and a keyboard.
        self.input = subprocess.Popen([tools["wl_input"], str(width // scale),
                                       str(height // scale)], env=self.tool_env(),
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        assert self.input.stdout.readline().strip() == "ready"
        wait_until(lambda: self.msg("-t", "get_seats")[0]["capabilities"] & POINTER_AND_KEYBOARD
                   == POINTER_AND_KEYBOARD, 10, 0.05, "the seat's pointer and keyboard")

    def _ipc_socket(self):
        if self.proc.poll() is not None:
            raise RuntimeError(f"sway ended with {self.proc.returncode}")
        ipc = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))
        # The display's socket, whichever free name the compositor took.
        display = [p for p in glob.glob(os.path.join(self.runtime, "wayland-*"))
                   if not p.endswith(".lock")]
        if not (ipc and display):
            return None
        self.socket = display[0]
        return ipc[0]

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
                "WAYLAND_DISPLAY": os.path.basename(self.socket), "SWAYSOCK": self.ipc}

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

    def window_ids(self, pid, titled=True):
        """The program's visible windows. `titled` is the X server's question
        (whose visible windows include a toolkit's untitled helpers); every
        window the compositor lists is a toplevel the user sees."""
        del titled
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

    def stacking(self):
        """Window ids from bottom to top: floating windows stack in the
        order the tree lists them."""
        return [str(n["id"]) for n in self.windows()]

    def fullscreen(self, window):
        return self.node(window)["fullscreen_mode"] != 0

    def move(self, window, x, y):
        """Moves the window to (x, y) of the screen, in device pixels."""
        self.command(f"[con_id={window}] move absolute position {x // self.scale} "
                     f"{y // self.scale}")

    def close(self, window):
        """Asks the window to close, as a user closing it does."""
        self.command(f"[con_id={window}] kill")

    # ---------------------------------------------------------------- input

    def key(self, window, *keys):
        """Types each key (a key name, as xkb names it) into `window`."""
        self.focus(window)
        self.press_keys(*keys)

    def wtype(self, window, *keys):
        """Types each key (a key name) into `window` with wtype, as a program
        that types for the user does: a virtual keyboard of its own, whose
        keymap holds only the keys it types, each on a key code of its own
        choosing."""
        self.focus(window)
        for key in keys:
            subprocess.run(["wtype", "-k", key], env=self.tool_env(), check=True, timeout=10)

    def press_keys(self, *keys):
        """Keys to whatever has the keyboard (an open menu, a dialog); a
        chord is written with + ("ctrl+q")."""
        for key in keys:
            self._input("key", key)

    def _input(self, *command):
        line = " ".join(command)
        self.input.stdin.write(line + "\n")
        self.input.stdin.flush()
        answer = self.input.stdout.readline().strip()
        assert answer.split(" ")[0] == "ok", f"wl_input: {line}: {answer}"
        return answer[3:]

    def launcher_env(self):
        """What a desktop's launcher gives a program it starts: a token to
        take the focus with, as the focus is never taken unasked here. GTK
        4.8 reads it from DESKTOP_STARTUP_ID, as GNOME's launcher sets it,
        later GTKs from XDG_ACTIVATION_TOKEN; launchers set both."""
        token = self._input("token")
        return {"DESKTOP_STARTUP_ID": token, "XDG_ACTIVATION_TOKEN": token}

    def activation_focuses(self):
        """Whether a launcher's token without an input event behind it gives
        a running window the focus. sway 1.10 gives the focus only for a token
        tied to a seat and an input event that a focused window of the
        launcher received (which no launcher without a window of its own
        has), and marks the window urgent instead; earlier sways focus it."""
        return self.version < (1, 10)

    def urgent(self, window):
        return self.node(window)["urgent"]

    def key_down(self, window, key):
        self._input("down", key)

    def key_up(self, window, key):
        self._input("up", key)

    def pointer_to(self, window, x, y):
        """Puts the pointer at (x, y) inside the window, in device pixels
        as on X11 (the compositor counts in logical ones)."""
        rect = self.node(window)["rect"]
        self._input("move", str(rect["x"] + x // self.scale), str(rect["y"] + y // self.scale))

    def press(self, button=1):
        self._input("press", str(button))

    def release(self, button=1):
        self._input("release", str(button))

    def click(self, button=1, repeat=1):
        """A click of a button, or a step of the wheel (buttons 4 to 7, as X
        numbers them)."""
        for _ in range(repeat):
            if 4 <= int(button) <= 7:
                self._input("scroll", str(button))
            else:
                self.press(button)
                self.release(button)

    def clipboard(self):
        """The clipboard's text, or None when nothing offers text."""
        out = subprocess.run(["wl-paste", "--no-newline", "--type", "text"],
                             env=self.tool_env(), capture_output=True, text=True, timeout=10)
        return out.stdout if out.returncode == 0 else None

    # ---------------------------------------------------------------- pixels

    def pixels(self):
        """The screen as (width, height, rows of RGB bytes)."""
        shot = subprocess.run(["grim", "-t", "ppm", "-"], env=self.tool_env(),
                              capture_output=True, timeout=20, check=True).stdout
        return parse_ppm(shot)

    def stop(self):
        self.input.kill()
        self.input.wait(timeout=10)
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait(timeout=10)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)
