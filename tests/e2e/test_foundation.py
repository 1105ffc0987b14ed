"""The program as a whole: its window, its lifetime, its data and its stops."""
import os
import subprocess

import pytest

from harness import CONFIG


def test_window_title_size_and_home_page(launch, site):
    site.route("/", "<!doctype html><title>Page title that must not show</title><p>home</p>")
    app = launch()
    app.wait_window()
    site.wait_request("/")
    assert app.geometry() == (1280, 800)
    # What the desktop matches to the program's entry and its icon.
    assert app.screen.app_id(app.window) == CONFIG["app_id"]
    # The title stays the configured one after the page (with its own title) loaded.
    assert app.title() == "Quillonnet"
    assert app.stdout() == ""
    # Without a GPU neither the toolkit nor the engine tries GL and says, at
    # every start, that it could not have it.
    assert [line for line in app.stderr().splitlines() if "GL" in line] == []


def test_arguments_are_ignored(launch, site):
    app = launch(args=["--help", "foo", "--version", "https://evil.example/"])
    app.wait_window()
    assert site.wait_request("/")["path"] == "/"
    assert app.title() == "Quillonnet"
    assert app.geometry() == (1280, 800)
    assert "Usage" not in app.stderr() and app.stdout() == ""


def test_polite_close_ends_with_status_zero(launch, site):
    app = launch()
    app.wait_window()
    site.wait_request("/")
    app.close()
    assert app.wait_exit(timeout=5) == 0


def test_cookie_survives_restart(launch, site, home):
    site.route("/", "<!doctype html><p>sets a cookie</p>",
               headers={"Set-Cookie": "session=kept-42; Max-Age=86400; Path=/"})
    first = launch()
    first.wait_window()
    site.wait_request("/")
    first.close()
    assert first.wait_exit() == 0

    site.reset()
    site.route("/", "<!doctype html><p>second run</p>")
    second = launch()
    second.wait_window()
    request = site.wait_request("/")
    assert "session=kept-42" in request["headers"].get("Cookie", "")


# Paths the program may own, and files that GLib, GTK and the web engine may
# create under HOME on their own (the runtime folder, font and shader caches:
# Mesa 22 on Debian 12 keeps its shaders in a folder of files, Mesa 25 on
# Debian 13 in one database folder of its own name).
OURS = (f".local/share/{CONFIG['app_id']}", f".cache/{CONFIG['app_id']}")
KNOWN_FOREIGN = ("run", ".cache/fontconfig", ".cache/mesa_shader_cache",
                 ".cache/mesa_shader_cache_db", ".config/dconf",
                 ".local/share/recently-used.xbel", ".cache/gstreamer-1.0")


def test_writes_nothing_outside_its_data_folders(launch, site, home):
    app = launch()
    app.wait_window()
    site.wait_request("/")
    app.close()
    assert app.wait_exit() == 0
    allowed = OURS + KNOWN_FOREIGN
    stray = []
    for root, dirs, files in os.walk(home.root):
        for name in dirs + files:
            rel = os.path.relpath(os.path.join(root, name), home.root)
            inside = any(rel == a or rel.startswith(a + "/") for a in allowed)
            ancestor = any(a.startswith(rel + "/") for a in allowed)
            if not (inside or ancestor):
                stray.append(rel)
    assert stray == []
    for folder in OURS:
        assert os.stat(os.path.join(home.root, folder)).st_mode & 0o777 == 0o700


def test_manifest_failure_stops_with_one_line(launch, home):
    app = launch(binary=CONFIG["zelt_badurl"])
    assert app.wait_exit(timeout=10) == 101
    lines = app.stderr().splitlines()
    assert lines[-1] == "the generated Husk `Context` panicked during creation"
    assert lines.count(lines[-1]) == 1
    assert app.stdout() == ""
    # No window ever appeared.
    assert app.screen.window_ids(app.pid) == []


@pytest.mark.parametrize("display", [
    {},
    {"WAYLAND_DISPLAY": "wayland-gone", "DISPLAY": ":97"},
], ids=["nothing set", "a socket and a display that are not there"])
def test_no_display_stops_with_status_101_naming_what_was_tried(base_env, tmp_path, display):
    runtime = tmp_path / "run"
    runtime.mkdir(mode=0o700)
    env = {k: v for k, v in base_env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "GDK_BACKEND")}
    env.update(display, XDG_RUNTIME_DIR=str(runtime))
    out = subprocess.run([CONFIG["zelt"]], env=env, capture_output=True, text=True, timeout=20)
    assert out.returncode == 101
    socket = display.get("WAYLAND_DISPLAY")
    wayland = (f"the Wayland socket {runtime}/{socket}" if socket
               else f"the Wayland socket {runtime}/wayland-0 (WAYLAND_DISPLAY unset)")
    x = f"the X display {display['DISPLAY']}" if "DISPLAY" in display else "the X display (DISPLAY unset)"
    assert out.stderr.splitlines()[-1] == (
        "error while running husk application: failed to initialize GTK: cannot open display: "
        f"tried {wayland} and {x}")
    assert out.stdout == ""
