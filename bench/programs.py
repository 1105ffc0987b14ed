"""The programs the benchmark compares, and how each is started."""
import os
import shutil
import subprocess
import sys

from tests.desktop.drawing import draws_in_software


CHROMIUM = "chromium"


class Program:
    """A way to start one program showing `url` with a fresh `home`."""

    def __init__(self, key, label, argv, env=None, binary=None):
        self.key, self.label = key, label
        self._argv, self.extra_env, self.binary = argv, env or {}, binary

    def argv(self, url, home):
        return self._argv(url, home)


def catalogue(config, display="x11"):
    """Every program the runner knows, by key, for a run on `display`."""
    zelt, floor = config["zelt"], config["floor"]
    script = config["integration_script"]
    as_root = os.geteuid() == 0
    return {
        "zelt": Program("zelt", "Quillon", lambda url, home: [zelt], binary=zelt),
        "floor": Program("floor", "floor", lambda url, home: [floor, url], binary=floor),
        "chromium": Program("chromium", "Chromium --app",
                            lambda url, home: chromium_argv(url, home, as_root, display)),
        # For attributing costs, not part of the default comparison:
        "floor-lean": Program("floor-lean", "floor, cairo + no accel.",
                              lambda url, home: [floor, "--no-accel", url],
                              env={"GSK_RENDERER": "cairo"}, binary=floor),
        "floor-eval": Program("floor-eval", "floor + 1 Hz eval",
                              lambda url, home: [floor, "--eval", script, url], binary=floor),
        "floor-lean-eval": Program("floor-lean-eval", "floor, cairo + no accel. + 1 Hz eval",
                                   lambda url, home: [floor, "--no-accel", "--eval", script, url],
                                   env={"GSK_RENDERER": "cairo"}, binary=floor),
    }


def floor_painting_as_quillon(config, evaluate=True):
    """The floor painting the way Quillon does on this machine (without the
    GPU where Quillon does without it), evaluating the integration script
    once a second unless told not to: beside Quillon, the two web processes
    would otherwise differ by the whole GL stack."""
    floor, script = config["floor"], config["integration_script"]
    lean = draws_in_software(config)
    accel = ["--no-accel"] if lean else []
    evaluation = ["--eval", script] if evaluate else []
    return Program("floor", "floor + 1 Hz eval" if evaluate else "floor",
                   lambda url, home: [floor] + accel + evaluation + [url],
                   env={"GSK_RENDERER": "cairo"} if lean else {}, binary=floor)


def variant(known, text):
    """A program as given on the command line: "NAME=BASE:VAR=VALUE,...",
    the program BASE started with these environment variables besides its own."""
    name, _, rest = text.partition("=")
    base_key, _, assignments = rest.partition(":")
    if not name or base_key not in known:
        raise ValueError(f"variant {text!r}: expected NAME=BASE:VAR=VALUE,... with a known BASE")
    base = known[base_key]
    env = dict(base.extra_env)
    for assignment in filter(None, assignments.split(",")):
        var, equals, value = assignment.partition("=")
        if not equals:
            raise ValueError(f"variant {text!r}: {assignment!r} is not VAR=VALUE")
        env[var] = value
    return Program(name, f"{base.label} [{assignments}]", base._argv, env=env, binary=base.binary)


def add_variants(known, given, who):
    """Adds the variants given on a command line ("NAME=BASE:VAR=VALUE,...")
    to the catalogue `known`; a malformed one ends the run with `who`'s name."""
    for text in given:
        try:
            made = variant(known, text)
        except ValueError as e:
            sys.exit(f"{who}: {e}")
        known[made.key] = made
    return known


def chromium_argv(url, home, as_root, display):
    argv = [CHROMIUM, f"--app={url}", f"--user-data-dir={os.path.join(home, 'chromium')}",
            "--window-size=1280,800", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-quic",
            # Its own backend for the display, as the GTK programs beside it.
            f"--ozone-platform={display}"]
    if as_root:
        argv.append("--no-sandbox")  # Chromium refuses to start as root otherwise
    return argv


def ensure_chromium():
    """Installs Debian's chromium package when it is missing."""
    if shutil.which(CHROMIUM):
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    print("bench: installing Debian's chromium package", file=sys.stderr)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-q"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-q", "--no-install-recommends", CHROMIUM],
                   check=True, env=env)


def chromium_version():
    try:
        out = subprocess.run([CHROMIUM, "--version"], capture_output=True, text=True, timeout=30)
        return out.stdout.strip()
    except (OSError, subprocess.SubprocessError):
        return None


def stripped_size(binary):
    """Size in bytes of the executable once stripped (a stripped copy is measured)."""
    copy = binary + ".stripped"
    subprocess.run(["strip", "-o", copy, binary], check=True)
    try:
        return os.path.getsize(copy)
    finally:
        os.remove(copy)
