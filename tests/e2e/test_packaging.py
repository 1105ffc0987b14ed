"""Quillon as a desktop installs it: the Debian package made by CPack, what it
puts where, its desktop entry, metainfo and icons, the unpacked program, and
one running instance per user."""
import configparser
import os
import re
import struct
import subprocess
import xml.etree.ElementTree as ET
from types import SimpleNamespace

import pytest

from harness import CONFIG, SessionBus, wait_until
from pages import start
from shell_texts import shell_texts

APP_ID = "com.zelt.desktop"
DESKTOP = f"usr/share/applications/{APP_ID}.desktop"
METAINFO = f"usr/share/metainfo/{APP_ID}.metainfo.xml"
ICON_SIZES = {32: "32x32.png", 128: "128x128.png", 256: "128x128@2x.png"}  # size -> source in app/icons
ICONS_DIR = os.path.join(CONFIG["source_dir"], "app", "icons")


def run(*args, timeout=60, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)


@pytest.fixture(scope="module")
def package(tmp_path_factory):
    """The .deb that `make package` builds, made from the test build and
    unpacked into a temporary root."""
    out = tmp_path_factory.mktemp("package")
    made = run("cpack", "--config", os.path.join(CONFIG["build_dir"], "CPackConfig.cmake"),
               "-B", str(out), timeout=900)
    assert made.returncode == 0, made.stdout + made.stderr
    debs = [name for name in os.listdir(out) if name.endswith(".deb")]
    assert len(debs) == 1, debs
    deb = os.path.join(out, debs[0])
    root = os.path.join(out, "root")
    assert run("dpkg-deb", "-x", deb, root).returncode == 0
    fields = {}
    for name in ("Package", "Version", "Architecture", "Depends", "Section"):
        fields[name] = run("dpkg-deb", "-f", deb, name).stdout.strip()
    return SimpleNamespace(deb=deb, root=root, fields=fields,
                           path=lambda rel: os.path.join(root, rel))


def desktop_entry(package):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(package.path(DESKTOP), encoding="utf-8")
    return parser["Desktop Entry"]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", path
    return struct.unpack(">II", head[16:24])


# ---- the package ----

def test_package_holds_exactly_the_program_and_its_desktop_files(package):
    files = sorted(os.path.relpath(os.path.join(d, f), package.root)
                   for d, _, names in os.walk(package.root) for f in names)
    icons = [f"usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in ICON_SIZES]
    assert files == sorted(["usr/bin/zelt", DESKTOP, METAINFO, *icons])
    assert os.access(package.path("usr/bin/zelt"), os.X_OK)
    arch = run("dpkg", "--print-architecture").stdout.strip()
    assert package.fields["Package"] == "quillon"
    assert package.fields["Version"] == "0.1.0"
    assert package.fields["Architecture"] == arch
    assert os.path.basename(package.deb) == f"quillon_0.1.0_{arch}.deb"


def package_of(path):
    """The package that ships `path`; with /lib merged into /usr/lib, dpkg
    knows a library under whichever of the two its package uses."""
    other = path[4:] if path.startswith("/usr/lib/") else "/usr" + path
    for candidate in (path, other):
        found = run("dpkg", "-S", candidate)
        if found.returncode == 0:
            return found.stdout.split(":")[0]
    return None


def depends(package):
    return {re.sub(r"\s*\(.*\)", "", d).strip() for d in package.fields["Depends"].split(",")}


def section(name):
    return run("dpkg-query", "-W", "-f", "${Section}", name).stdout.strip()


def test_dependencies_are_the_packages_of_the_linked_libraries_and_a_font(package):
    """Each shared library the program names (DT_NEEDED) is owned by a
    package that Depends lists; beyond those, Depends lists one font
    package and nothing else."""
    dynamic = run("objdump", "-p", package.path("usr/bin/zelt")).stdout
    needed = re.findall(r"^\s*NEEDED\s+(\S+)$", dynamic, re.M)
    assert "libgtk-4.so.1" in needed and "libwebkitgtk-6.0.so.4" in needed
    located = run("ldconfig", "-p").stdout
    owners = set()
    for soname in needed:
        path = re.search(rf"^\s*{re.escape(soname)} \(.*\) => (\S+)$", located, re.M)
        assert path, soname
        owner = package_of(path.group(1))
        assert owner in depends(package), f"{soname} from {owner!r} missing in {depends(package)}"
        owners.add(owner)
    others = depends(package) - owners
    assert [section(name) for name in others] == ["fonts"], others


def face_charsets(path):
    """The characters of each face in a font file, as fontconfig reads them."""
    out = run("fc-query", "--format", "%{charset}\n", path).stdout
    faces = []
    for line in out.splitlines():
        chars = set()
        for part in line.split():
            first, _, last = part.partition("-")
            chars.update(range(int(first, 16), int(last or first, 16) + 1))
        faces.append(chars)
    return faces


def install_deps_packages():
    with open(os.path.join(CONFIG["source_dir"], "tools", "install-deps.sh")) as f:
        return set(re.search(r'^PKGS="([^"]*)"', f.read(), re.M).group(1).split())


def test_the_font_it_depends_on_has_every_chinese_character_of_the_shell(package):
    """The font package Depends names has a face with a glyph for every
    character of the shell's Chinese texts, and `make run` and the tests
    install the same package (what test_fonts.py sees is what users get)."""
    fonts = [name for name in depends(package) if section(name) == "fonts"]
    assert len(fonts) == 1, package.fields["Depends"]
    font = fonts[0]
    assert font in install_deps_packages()
    files = [f for f in run("dpkg", "-L", font).stdout.split() if f.endswith((".ttf", ".otf", ".ttc"))]
    faces = [face for path in files for face in face_charsets(path)]
    assert faces, f"{font} has no font files"
    wanted = {ord(ch) for text in shell_texts() for ch in text if not ch.isspace()}
    assert len(wanted) > 50  # the texts were found
    missing = min((wanted - face for face in faces), key=len)
    assert sorted(chr(c) for c in missing) == []


# ---- desktop entry, metainfo, icons ----

def test_desktop_entry_and_metainfo_validate(package):
    checked = run("desktop-file-validate", package.path(DESKTOP))
    assert (checked.returncode, checked.stdout + checked.stderr) == (0, "")
    tree = run("appstreamcli", "validate-tree", "--no-net", "--pedantic", package.root)
    assert tree.returncode == 0, tree.stdout + tree.stderr


def test_desktop_entry_names_the_program(package):
    entry = desktop_entry(package)
    expected = {"Type": "Application", "Name": "Quillon", "Exec": "zelt", "Icon": APP_ID,
                "StartupWMClass": "zelt", "Terminal": "false"}
    assert {key: entry.get(key) for key in expected} == expected
    assert {"Network", "WebBrowser"} <= set(entry["Categories"].split(";"))
    # Exec is found on PATH as the package installs it.
    assert os.path.exists(package.path(os.path.join("usr/bin", entry["Exec"])))


def test_metainfo_describes_this_release(package):
    component = ET.parse(package.path(METAINFO)).getroot()
    text = {tag: (component.findtext(tag) or "").strip() for tag in ("id", "name", "summary")}
    assert text == {"id": APP_ID, "name": "Quillon",
                    "summary": "Desktop client for the Quillon service"}
    assert component.find("description/p") is not None
    launchable = component.find("launchable")
    assert (launchable.get("type"), launchable.text) == ("desktop-id", os.path.basename(DESKTOP))
    assert [r.get("version") for r in component.iter("release")] == [package.fields["Version"]]
    assert component.findtext("provides/binary") == "zelt"


@pytest.mark.parametrize("size", sorted(ICON_SIZES))
def test_theme_icons_are_the_drawings_of_app_icons(package, size):
    entry = desktop_entry(package)
    installed = package.path(f"usr/share/icons/hicolor/{size}x{size}/apps/{entry['Icon']}.png")
    assert png_size(installed) == (size, size)
    with open(installed, "rb") as a, open(os.path.join(ICONS_DIR, ICON_SIZES[size]), "rb") as b:
        assert a.read() == b.read()


def test_icon_files_are_what_the_drawing_script_makes(tmp_path):
    """Every file in app/icons, the compiled-in window icon among them, is
    the script's output: an icon edited by hand or left stale shows here."""
    made = run("python3", os.path.join(ICONS_DIR, "make_icons.py"), str(tmp_path))
    assert made.returncode == 0, made.stderr
    names = sorted(os.listdir(tmp_path))
    assert names == sorted(["window-icon.rgba", "32x32.png", "128x128.png", "128x128@2x.png",
                            "icon.ico", "icon.icns"])
    for name in names:
        with open(tmp_path / name, "rb") as a, open(os.path.join(ICONS_DIR, name), "rb") as b:
            assert a.read() == b.read(), name


# ---- the unpacked program ----

def xprop(env, window, name):
    out = run("xprop", "-id", str(window), name, env=env).stdout.strip()
    return None if "not found" in out or "no such atom" in out else out.split("=", 1)[1].strip()


def test_unpacked_program_opens_its_window_matched_to_its_desktop_entry(package, launch):
    """Started from the unpacked package, the program opens its window; the
    window carries what desktops match to the entry: its application id (the
    entry's name) and, on X11, its class (StartupWMClass) and an icon."""
    app = launch(binary=package.path("usr/bin/zelt"))
    app.wait_window()
    # Wayland desktops find the entry, and its icon, by the application id.
    assert f"{app.screen.app_id(app.window)}.desktop" == os.path.basename(DESKTOP)
    app.close()
    assert app.wait_exit(timeout=10) == 0


@pytest.mark.x11_only("the class and the icon are properties of an X window")
def test_unpacked_program_window_carries_its_class_and_icon_on_x11(package, launch):
    app = launch(binary=package.path("usr/bin/zelt"))
    app.wait_window()
    entry = desktop_entry(package)
    res_name, res_class = re.findall(r'"([^"]*)"', xprop(app.env, app.window, "WM_CLASS"))
    assert res_class == entry["StartupWMClass"]
    icon = run("xprop", "-id", app.window, "_NET_WM_ICON", env=app.env).stdout
    assert re.findall(r"Icon \((\d+) x (\d+)\)", icon) == [("32", "32")], icon


# ---- one instance per user ----

def no_session_bus(base_env, tmp_path):
    """An environment without a session bus: no address, and the X11
    fallback that would start one (dbus-launch) fails."""
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    fake = bin_dir / "dbus-launch"
    fake.write_text("#!/bin/sh\nexit 1\n")
    fake.chmod(0o755)
    env = {k: v for k, v in base_env.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
    env["PATH"] = f"{bin_dir}:{env['PATH']}"
    return env


def wait_ready(site, count):
    """Waits until the page has said it is ready `count` times, once for each
    program started."""
    site.wait_reports(count, lambda r: r.get("kind") == "ready")


READY_PAGE = ("<!doctype html><p>one</p><script>"
              "fetch('/__report', {method: 'POST', body: '{\"kind\": \"ready\"}'})</script>")


def test_second_start_raises_the_running_window_and_exits_zero(launch, site, base_env, tmp_path):
    site.route("/", READY_PAGE)
    first = start(launch, site)
    wait_ready(site, 1)
    # A program on its own (no bus) covers the first window and takes the focus.
    other = start(launch, site, env=no_session_bus(base_env, tmp_path))
    wait_ready(site, 2)
    screen = first.screen
    screen.focus(other.window)
    order = screen.stacking()
    assert order.index(other.window) > order.index(first.window)

    second = launch(env=dict(base_env, **screen.launcher_env()))
    assert second.wait_exit(timeout=20) == 0
    assert second.stdout() == ""
    wait_until(lambda: screen.focused_window() == first.window, 10, 0.1,
               "the running window to take the focus")
    if screen.kind == "x11":
        # With no window manager the program raises its window itself; a
        # compositor stacks by its own rules (sway raises no activated window).
        order = screen.stacking()
        assert order.index(first.window) > order.index(other.window)
    assert first.proc.poll() is None
    # Still one window of the first program: it showed what it had.
    assert screen.window_ids(first.pid) == [first.window]


# A session bus whose policy lets nobody own the program's name, as a
# sandbox or a strict desktop policy may have it.
REFUSING_BUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <include>/usr/share/dbus-1/session.conf</include>
  <policy context="mandatory"><deny own="com.zelt.desktop"/></policy>
</busconfig>
"""


@pytest.fixture
def refusing_bus(base_env, tmp_path):
    config = tmp_path / "refusing-bus.conf"
    config.write_text(REFUSING_BUS)
    bus = SessionBus(base_env, config=str(config))
    yield dict(base_env, DBUS_SESSION_BUS_ADDRESS=bus.address)
    bus.stop()


@pytest.mark.parametrize("session", ["no session bus", "a bus that refuses the name"])
def test_where_the_name_cannot_be_owned_each_start_runs_alone(launch, site, base_env, tmp_path,
                                                             request, session):
    env = (no_session_bus(base_env, tmp_path) if session == "no session bus"
           else request.getfixturevalue("refusing_bus"))
    site.route("/", READY_PAGE)
    one = start(launch, site, env=env)
    wait_ready(site, 1)
    two = start(launch, site, env=env)
    wait_ready(site, 2)
    assert one.window != two.window
    assert "register" not in one.stderr() + two.stderr()
    # Each ends on its own: closing one leaves the other running.
    one.close()
    assert one.wait_exit(timeout=10) == 0
    assert two.proc.poll() is None
    two.close()
    assert two.wait_exit(timeout=10) == 0
