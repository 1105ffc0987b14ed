"""A program's private session: a HOME with its own XDG folders, a D-Bus
session bus, and an environment with nothing of the developer's desktop."""
import os
import shutil
import signal
import subprocess
import tempfile


def clean_env():
    """The environment without the developer's desktop session in it."""
    return {k: v for k, v in os.environ.items()
            if not k.startswith(("XDG_", "WAYLAND", "DBUS", "SWAYSOCK")) and k != "DISPLAY"}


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


class SessionBus:
    """A private D-Bus session bus, so the program's uniqueness never reaches
    another instance or the developer's desktop."""

    def __init__(self, env=None, config=None):
        # Services the bus starts on demand (the accessibility bus among them)
        # inherit `env`: with the run's own HOME and XDG folders they keep
        # their sockets there instead of in a folder that parallel runs share.
        # Their own process group lets stop() take them down with the bus.
        # `config` is a configuration file of the bus's own instead of the
        # standard session one.
        kind = f"--config-file={config}" if config else "--session"
        self.proc = subprocess.Popen(
            ["dbus-daemon", kind, "--nofork", "--print-address=1", "--nopidfile"],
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


class Session:
    """A fresh HOME, a bus of its own and the environment a program started
    on `screen` gets: what every launch of a benchmark starts from."""

    def __init__(self, screen):
        self.home = Home()
        # The developer's switches for the toolkit and the engine would
        # change what is measured: each program runs as a user starts it.
        self.env = {k: v for k, v in clean_env().items()
                    if not k.startswith(("GSK_", "GDK_", "WEBKIT_"))}
        self.env.update(self.home.env())
        self.env.update(screen.client_env(self.home))
        try:
            self.bus = SessionBus(self.env)
        except BaseException:
            self.home.remove()
            raise
        self.env.update({"DBUS_SESSION_BUS_ADDRESS": self.bus.address, "NO_AT_BRIDGE": "1"})

    @property
    def root(self):
        return self.home.root

    def close(self):
        self.bus.stop()
        self.home.remove()
