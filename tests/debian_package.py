"""The Debian package as `make package` builds it, unpacked: what both the
tests of the package's files (tests/package) and the end-to-end tests of the
installed program take."""
import configparser
import os
import subprocess
from types import SimpleNamespace

import pytest

from build_settings import CONFIG

APP_ID = CONFIG["app_id"]
DESKTOP = f"usr/share/applications/{APP_ID}.desktop"


def run(*args, timeout=60, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)


@pytest.fixture(scope="module")
def package(tmp_path_factory):
    """The .deb that `make package` builds, made by the same script into the
    test build's folder (which keeps it while the sources stay the same) and
    unpacked into a temporary root."""
    out = os.path.join(CONFIG["build_dir"], "package")
    made = run(os.path.join(CONFIG["source_dir"], "tools", "make-package.sh"), out, timeout=2400)
    assert made.returncode == 0, (made.stdout + made.stderr)[-10000:]
    debs = sorted(name for name in os.listdir(out) if name.endswith(".deb"))
    # The program's package, and its debug symbols that dh_strip takes out.
    assert len(debs) == 2 and debs[0].startswith("quillon-dbgsym_"), debs
    deb = os.path.join(out, debs[1])
    changes = [name for name in os.listdir(out) if name.endswith(".changes")]
    assert len(changes) == 1, changes
    root = str(tmp_path_factory.mktemp("package") / "root")
    assert run("dpkg-deb", "-x", deb, root).returncode == 0
    fields = {}
    for name in ("Package", "Version", "Architecture", "Depends", "Section"):
        fields[name] = run("dpkg-deb", "-f", deb, name).stdout.strip()
    return SimpleNamespace(deb=deb, changes=os.path.join(out, changes[0]), root=root,
                           fields=fields, path=lambda rel: os.path.join(root, rel))


def desktop_entry(package):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(package.path(DESKTOP), encoding="utf-8")
    return parser["Desktop Entry"]
