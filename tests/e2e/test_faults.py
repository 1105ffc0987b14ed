"""Faults of the web engine and of the network: a killed engine process
brings its page back (once; a second death soon after shows the shell's
error page), a page that cannot be loaded shows the shell's error page with
a working retry button and tries again by itself when the network comes
back, and a program killed outright keeps its cookies.
Each recovery prints how long it took (for docs/reliability.md)."""
import contextlib
import os
import signal
import subprocess
import time

import gi
import pytest

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from harness import children_named, wait_until  # noqa: E402
from pages import report_of, start  # noqa: E402

ERROR_BUTTON_RGB = (0x2A, 0x6F, 0xDB)  # the error page's button, husk/pages/error.html


def kill_engine_process(app, prefix):
    pids = wait_until(lambda: children_named(app.pid, prefix), 15, 0.1, f"a {prefix} process")
    os.kill(pids[0], signal.SIGKILL)
    return time.monotonic()


def error_button(app):
    """The centre of the error page's button in the window, or None."""
    _, _, rows = app.screen.pixels()
    left, top, width, height = app.area()
    xs, ys = [], []
    target = bytes(ERROR_BUTTON_RGB)
    for y in range(0, height, 2):
        row = rows[top + y][3 * left:]
        for x in range(0, width, 2):
            if row[x * 3:x * 3 + 3] == target:
                xs.append(x)
                ys.append(y)
    if len(xs) < 200:
        return None
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


def next_integrated(site, after):
    return site.wait_report(lambda r: r["kind"] == "integrated" and site.reports.index(r) >= after,
                            timeout=20, what="the page back with the integration script")


@pytest.mark.parametrize("process", ["WebKitWebProces", "WebKitNetworkPr"],
                         ids=["web-content", "network"])
def test_a_killed_engine_process_brings_the_page_back_then_stops_at_an_error_page(
        launch, site, process):
    kill_twice(launch, site, process)


def kill_twice(launch, site, process):
    """Kills the engine's process, sees the page come back, kills it again
    and waits for the error page; returns the program, the error page's
    button and the number of reports before the second death."""
    app = start(launch, site, "/faults/watch.html")
    first = report_of(site, "integrated")
    before = len(site.reports)
    killed = kill_engine_process(app, process)
    back = next_integrated(site, before)
    print(f"\n[faults] {process} killed: page back with the integration script "
          f"in {time.monotonic() - killed:.2f} s")
    assert back["doc"] != first["doc"]

    # A second death soon after: the error page, not another reload.
    before = len(site.reports)
    killed = kill_engine_process(app, process)
    button = wait_until(lambda: error_button(app), 20, 0.2, "the error page")
    print(f"[faults] {process} killed again: error page in {time.monotonic() - killed:.2f} s")
    assert [r for r in site.reports[before:] if r["kind"] == "shown"] == []
    assert app.proc.poll() is None
    return app, button, before


def test_the_crash_error_page_button_loads_the_page_again(launch, site):
    app, button, before = kill_twice(launch, site, "WebKitWebProces")
    app.move_to(*button)
    app.click()
    next_integrated(site, before)


def hang_up(handler):
    # The connection ends with no answer, as with a server that is gone.
    handler.connection.shutdown(2)
    raise ConnectionAbortedError


WATCH_PAGE = os.path.join(os.path.dirname(__file__), "site", "faults", "watch.html")


def start_at_the_offline_error_page(launch, site):
    """The program showing the error page of a page it could not load; the
    page can be loaded again from then on. Returns the program, the error
    page's button and the report count at that moment."""
    site.route("/faults/watch.html", hang_up)
    app = start(launch, site, "/faults/watch.html")
    button = wait_until(lambda: error_button(app), 20, 0.2, "the error page")
    site.route("/faults/watch.html", open(WATCH_PAGE).read())
    return app, button, len(site.reports)


def wait_shown_again(site, before, what):
    shown = site.wait_report(lambda r: r["kind"] == "shown" and site.reports.index(r) >= before,
                             what=what)
    assert shown["page"] == "/faults/watch.html"


def test_a_page_that_cannot_be_loaded_shows_the_error_page_and_its_button_retries(
        launch, site):
    app, button, before = start_at_the_offline_error_page(launch, site)
    app.move_to(*button)
    app.click()
    wait_shown_again(site, before, "the page after a click on the button")


def network_available(monitor):
    """What GLib's network monitor in this process says, once it has read
    what the kernel told it (it reads on the main loop)."""
    while GLib.MainContext.default().iteration(False):
        pass
    return monitor.get_network_available()


@contextlib.contextmanager
def a_network_change():
    """The network going away and coming back, as when a connection drops
    and returns: the default route into the loopback device taken away, and
    given back once GLib's network monitor (this process's, which hears the
    kernel as the program's does) says the network is gone. The kernel
    reports both, and the program's monitor tells it that the network is
    unavailable, then available. GLib 2.90 (Debian 14) reports only such
    changes of availability; earlier GLibs reported any change of route, and
    a route added beside the default one stood for the network coming back."""
    monitor = Gio.NetworkMonitor.get_default()
    default = ["ip", "route", "{}", "default", "dev", "lo"]
    gone = subprocess.run([part.format("del") for part in default], capture_output=True, text=True)
    if gone.returncode != 0:
        pytest.skip(f"this machine does not let the test change a route: {gone.stderr.strip()}")
    try:
        wait_until(lambda: not network_available(monitor), 10, 0.05, "the network to be gone")
    finally:
        subprocess.run([part.format("add") for part in default], check=True)
    yield


def test_the_error_page_tries_again_by_itself_when_the_network_comes_back(
        launch, site):
    app, _, before = start_at_the_offline_error_page(launch, site)
    assert not [r for r in site.reports[before:] if r["kind"] == "shown"], "retried on its own"
    with a_network_change():
        started = time.monotonic()
        wait_shown_again(site, before, "the page after the network came back")
    print(f"\n[faults] network back: page shown again in {time.monotonic() - started:.2f} s")


def test_cookies_survive_the_program_being_killed(launch, site):
    site.route("/", '<!doctype html><script>location.replace("/faults/watch.html")</script>')
    site.route("/faults/cookie", "set", content_type="text/plain",
               headers={"Set-Cookie": "session=kept-after-kill; Max-Age=86400; Path=/"})
    site.route("/faults/watch.html", '<!doctype html><script>fetch("/faults/cookie").then(() => '
               'fetch("/__report", {method: "POST", body: JSON.stringify({kind: "cookie-set"})}))'
               '</script>')
    first = launch()
    first.wait_window()
    site.wait_report(lambda r: r["kind"] == "cookie-set", what="the cookie to be set")
    first.kill()  # SIGKILL to the whole process group, engine processes included
    site.reset()
    site.route("/", "<!doctype html><p>second run</p>")
    second = launch()
    second.wait_window()
    assert "session=kept-after-kill" in site.wait_request("/")["headers"].get("Cookie", "")
