"""A private X server: Xvfb, driven with xdotool, its frame buffer kept in
a file for screenshots. It has no window manager unless one is started."""
import os
import re
import shutil
import subprocess
import tempfile

from .screen import Pixels, xwd_to_rgb


class XServer(Pixels):
    kind = "x11"

    def __init__(self, tools, width=1920, height=1080):
        """`tools` names the helper programs built beside the tests (the
        build's configuration: "x_close", "x_clipboard")."""
        self.tools = tools
        self.width, self.height = width, height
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

    def client_env(self, home):
        return {"DISPLAY": self.display, "GDK_BACKEND": "x11"}

    def tool_env(self):
        return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.display}

    def xdotool(self, *args, timeout=10):
        out = subprocess.run(["xdotool", *map(str, args)], env=self.tool_env(),
                             capture_output=True, text=True, timeout=timeout)
        return out.stdout.strip()

    def typed(self, chord):
        """A chord ("F11", "ctrl+q") as a keyboard types it: each key by the
        code of the key that gives that name with no modifier held, which
        xdotool then presses alone. Given the name, xdotool holds whatever
        modifiers the key's type first lists for the level the name is on,
        and xkeyboard-config 2.48 (Debian 14) lists Alt for the first level
        of F1 to F12: "F11" would be typed as Alt+F11, which no user types
        for F11 and which GTK rightly takes for another shortcut. Names that
        are no key's first level (the modifiers' own short names) pass, and
        so do keys of a one-digit code (Escape's 9), which xdotool would read
        as the digit's name."""
        if not hasattr(self, "_first_level"):
            self._first_level = first_level_keycodes(subprocess.run(
                ["xkbcomp", "-xkb", self.display, "-"], env=self.tool_env(),
                capture_output=True, text=True, timeout=10, check=True).stdout)
        codes = [self._first_level.get(key, 0) for key in chord.split("+")]
        return "+".join(str(code) if code > 9 else key
                        for key, code in zip(chord.split("+"), codes))

    # ---------------------------------------------------------------- windows

    def find_window(self, pid, title):
        # --all: xdotool joins conditions with "or" by default.
        ids = self.xdotool("search", "--all", "--onlyvisible", "--pid", pid, "--name",
                           f"^{title}$")
        return ids.split()[0] if ids else None

    def window_ids(self, pid, titled=True):
        """The program's visible windows (only those that have a title, unless
        told otherwise: a program with no title of its own has none)."""
        title = ["--name", "."] if titled else []
        return self.xdotool("search", "--all", "--onlyvisible", "--pid", pid, *title).split()

    def area(self, window):
        """The window's (x, y, width, height) on the screen."""
        out = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def title(self, window):
        return self.xdotool("getwindowname", window)

    def app_id(self, window):
        out = subprocess.run(["xprop", "-id", str(window), "_GTK_APPLICATION_ID"],
                             env=self.tool_env(), capture_output=True, text=True,
                             timeout=10).stdout
        return out.split("=", 1)[1].strip().strip('"') if "=" in out else None

    def focused_window(self):
        return self.xdotool("getwindowfocus") or None

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", window)

    def stacking(self):
        """Top-level window ids from bottom to top (no window manager
        reparents them); xwininfo lists the topmost first."""
        tree = subprocess.run(["xwininfo", "-root", "-children"], env=self.tool_env(),
                              capture_output=True, text=True, timeout=10, check=True).stdout
        return [str(int(i, 16)) for i in re.findall(r"^\s+(0x[0-9a-f]+) ", tree, re.M)][::-1]

    def move(self, window, x, y):
        self.xdotool("windowmove", "--sync", window, x, y)

    def close(self, window):
        """Closes the window as a window manager does (WM_DELETE_WINDOW)."""
        subprocess.run([self.tools["x_close"], window], env=self.tool_env(), check=True,
                       timeout=10)

    # ---------------------------------------------------------------- input

    def key(self, window, *keys):
        self.xdotool("key", "--window", window, *map(self.typed, keys))

    def launcher_env(self):
        """What a desktop's launcher gives a program it starts: nothing that
        matters here, as X lets a program take the focus."""
        return {}

    def activation_focuses(self):
        return True

    def press_keys(self, *keys):
        """Keys to whatever has the keyboard (an open menu, a dialog)."""
        self.xdotool("key", "--delay", "60", *map(self.typed, keys))

    def key_down(self, window, key):
        self.xdotool("keydown", self.typed(key))

    def key_up(self, window, key):
        self.xdotool("keyup", self.typed(key))

    def pointer_to(self, window, x, y):
        self.xdotool("mousemove", "--window", window, x, y)

    def press(self, button=1):
        self.xdotool("mousedown", button)

    def release(self, button=1):
        self.xdotool("mouseup", button)

    def click(self, button=1, repeat=1):
        # Apart enough for the toolkit to count a double click as two.
        self.xdotool("click", "--repeat", repeat, "--delay", 80, button)

    def clipboard(self):
        """The clipboard's text, or None when nothing offers text."""
        out = subprocess.run([self.tools["x_clipboard"]], env=self.tool_env(),
                             capture_output=True, text=True, timeout=10)
        return out.stdout if out.returncode == 0 else None

    # ---------------------------------------------------------------- pixels

    def pixels(self):
        """The screen as (width, height, rows of RGB bytes)."""
        with open(os.path.join(self.fbdir, "Xvfb_screen0"), "rb") as f:
            return xwd_to_rgb(f.read())

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)
        shutil.rmtree(self.fbdir, ignore_errors=True)


def first_level_keycodes(keymap):
    """{key name: key code} for the name each key gives with no modifier
    held, from a keymap as `xkbcomp -xkb` writes it; of two keys that give
    a name, the lower code, as Xlib's own lookup (XKeysymToKeycode) has it."""
    codes = dict(re.findall(r"^\s*<(\w+)>\s*=\s*(\d+);", keymap, re.M))
    names = {}
    for key, body in re.findall(r"^\s*key\s+<(\w+)>\s*\{(.*?)\};", keymap, re.M | re.S):
        first = re.search(r"(?:=|\{)\s*\[\s*(\w+)", "{" + body)
        if first and key in codes:
            name, code = first.group(1), int(codes[key])
            names[name] = min(code, names.get(name, code))
    return names
