"""Quillon as a desktop runs it: the program unpacked from its Debian
package opens a window the desktop matches to its entry, and one instance
runs per user."""
import os
import re

import pytest

from debian_package import APP_ID, DESKTOP, desktop_entry, run
from harness import SessionBus
from pages import start, wait_brought_forward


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
    wait_brought_forward(first, other)
    assert first.proc.poll() is None
    # Still one window of the first program: it showed what it had.
    assert screen.window_ids(first.pid) == [first.window]


# A session bus whose policy lets nobody own the program's name, as a
# sandbox or a strict desktop policy may have it.
REFUSING_BUS = f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <include>/usr/share/dbus-1/session.conf</include>
  <policy context="mandatory"><deny own="{APP_ID}"/></policy>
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
