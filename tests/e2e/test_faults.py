"""Faults of the web engine and of the network: a killed engine process
brings its page back (once; a second death soon after shows the shell's
error page), a page that cannot be loaded shows the shell's error page with
a working retry button and tries again by itself when the network comes
back, and a program killed outright keeps its cookies. Failures that are
not the network's say so: a site whose certificate nobody trusts gets a page
of its own, naming the site, that nothing tries again by itself; a link to
an address the engine cannot show leaves the page as it was.
Each recovery prints how long it took (for docs/reliability.md)."""
import contextlib
import os
import signal
import subprocess
import time
from urllib.parse import quote

import gi
import pytest

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from desktop.session import Session  # noqa: E402
from harness import children_named, untrusted_certificate, wait_until  # noqa: E402
from pages import click_centre, home_goes_to, report_of, start  # noqa: E402
from shell_texts import PROGRAM_TEXTS  # noqa: E402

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


# -------------------------------------------- a certificate nobody trusts

@pytest.fixture(scope="module")
def untrusted(site_server, tmp_path_factory):
    """The fixture site over TLS with a certificate of its own that nothing
    trusts, on a port of its own: reached as https://127.0.0.1:<port>/ and as
    https://localhost:<port>/, the names the certificate holds."""
    server = site_server.over_tls(untrusted_certificate(str(tmp_path_factory.mktemp("tls"))))
    yield server
    server.stop()


INSECURE = PROGRAM_TEXTS["insecure"]
OFFLINE = PROGRAM_TEXTS["offline"]


def serve_home_with_a_link_to(site, address):
    # The link covers the window's centre, where click_centre clicks, and
    # not its corners, where page_text does.
    site.route("/", '<!doctype html><meta charset="utf-8">'
               f'<a href="{address}" style="position:fixed;inset:25%">elsewhere</a>'
               '<script>fetch("/__report", {method: "POST", body: \'{"kind": "home"}\'})</script>')


def page_text(app, shown, what):
    """The text of the page on screen, read through select-all and copy,
    once `shown(text)` holds; the click lands in an empty corner, away from
    any button."""
    app.move_to(40, 760)
    app.click()

    def copied():
        app.key("ctrl+a")
        app.key("ctrl+c")
        text = app.screen.clipboard()
        return text if text and shown(text) else None
    return wait_until(copied, 20, 0.3, what)


def lines(text):
    return [line.strip() for line in text.splitlines() if line.strip()]


def follow_link_to_untrusted_site(app, site, untrusted, host):
    """Clicks the home page's link to the untrusted site under `host`;
    returns the text of the page shown for it."""
    report_of(site, "home")
    click_centre(app)
    return page_text(app, lambda text: "elsewhere" not in text,
                     f"a page other than the home page for https://{host}")


@pytest.mark.parametrize("host", ["127.0.0.1", "localhost"])
def test_a_certificate_nobody_trusts_gets_a_page_naming_the_site(launch, site, untrusted, host):
    serve_home_with_a_link_to(site, f"https://{host}:{untrusted.port}/faults/watch.html")
    app = start(launch, site)
    before = untrusted.connections
    text = follow_link_to_untrusted_site(app, site, untrusted, host)
    assert OFFLINE["title"] not in text and OFFLINE["message"] not in text, \
        f"the offline page for a certificate: {text!r}"
    assert lines(text) == [INSECURE["title"], INSECURE["message"].replace("{host}", host),
                           INSECURE["button"]]
    # The engine did reach the site, and refused the certificate it showed.
    assert untrusted.connections > before


def test_the_insecure_page_is_not_tried_again_when_the_network_comes_back(
        launch, site, untrusted, screen):
    # The network's return is seen by a second program, on a session of its
    # own, at the offline page: once it has loaded its page again, this one
    # has heard of the network as well. (Its page stays unreachable until
    # just before the change, so that it waits for this change and no other.)
    second = Session(screen)
    control = None
    try:
        home_goes_to(site, "/faults/control.html", how="redirect")
        site.route("/faults/control.html", hang_up)
        control = launch(env=second.env)
        control.wait_window()
        wait_until(lambda: error_button(control), 20, 0.2, "the second program's offline page")
        # Straight to the untrusted site, by a redirect: with a second program
        # running, a load that a link started there was at times cut short
        # below the engine (G_IO_ERROR_CANCELLED, cause not found), and what
        # this test is about follows the insecure page, however it came.
        home_goes_to(site, f"https://127.0.0.1:{untrusted.port}/faults/watch.html",
                     how="redirect")
        app = start(launch, site)
        text = page_text(app, lambda text: True, "the page for https://127.0.0.1")
        assert lines(text)[0] == INSECURE["title"]
        tried, before = untrusted.connections, len(site.reports)
        site.route("/faults/control.html", CONTROL_BACK)
        with a_network_change():
            site.wait_report(lambda r: r["kind"] == "control back", since=before,
                             what="the second program's page after the network came back")
        assert untrusted.connections == tried, "the insecure page was tried again"
        again = page_text(app, lambda text: True, "the page after the network came back")
        assert lines(again) == lines(text)
    finally:
        if control:
            control.kill()  # before its bus and HOME go
        second.close()


CONTROL_BACK = ('<!doctype html><script>fetch("/__report", '
                '{method: "POST", body: \'{"kind": "control back"}\'})</script>')


# ------------------------------------------------ addresses the engine cannot show

# Unknown schemes, and FTP, which the engine no longer loads.
@pytest.mark.parametrize("address", ["smb://server/share", "foo-bar:thing",
                                     "ftp://127.0.0.1:2121/file.txt"])
def test_a_link_the_engine_cannot_show_leaves_the_page_as_it_was(launch, site, address):
    app = start(launch, site, "/faults/link.html?to=" + quote(address, safe=""))
    ready = report_of(site, "ready")
    app.move_to(640, 400)
    app.key("q")
    report_of(site, "typed", typed="q", doc=ready["doc"])
    after_click = len(site.reports)
    app.click()
    # The engine has given the link up once the page that held it has gone on
    # living for a second: a document replaced by another stops its timers.
    site.wait_reports(10, lambda r: r["kind"] == "tick" and r["doc"] == ready["doc"]
                      and site.reports.index(r) >= after_click)
    app.key("a")
    typed = report_of(site, "typed", typed="qa")
    assert (typed["doc"], typed["address"]) == (ready["doc"], ready["address"])
    assert [r for r in site.reports if r["kind"] in ("gone", "ready") and r is not ready] == []
