"""The surroundings every program gets alike: one Xvfb for the whole run,
and for each launch a fresh HOME and a private D-Bus session bus."""
import os
import shutil
import subprocess
import tempfile


class XServer:
    def __init__(self, width=1920, height=1080):
        read, write = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


class Surroundings:
    """A fresh HOME (with its XDG folders) and a private session bus."""

    def __init__(self, display):
        self.root = tempfile.mkdtemp(prefix="zelt-bench-home-")
        dirs = {"XDG_DATA_HOME": ".local/share", "XDG_CACHE_HOME": ".cache",
                "XDG_CONFIG_HOME": ".config", "XDG_RUNTIME_DIR": "run"}
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("XDG_", "WAYLAND", "DBUS", "GSK_", "GDK_", "WEBKIT_"))}
        for name, sub in dirs.items():
            path = os.path.join(self.root, sub)
            os.makedirs(path, mode=0o700)
            self.env[name] = path
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1", "--nopidfile"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=self.env)
        address = self.bus.stdout.readline().strip()
        if not address:
            raise RuntimeError("dbus-daemon did not start")
        self.env.update({"HOME": self.root, "DISPLAY": display, "DBUS_SESSION_BUS_ADDRESS": address,
                         "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1"})

    def close(self):
        self.bus.terminate()
        self.bus.wait(timeout=10)
        shutil.rmtree(self.root, ignore_errors=True)
