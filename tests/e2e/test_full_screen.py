"""A page takes the window to full screen only on the user's gesture; the
user is then told how to leave, and Escape leaves.

The window's state is read where the display keeps it: on X11 the
_NET_WM_STATE a stand-in window manager sets (Xvfb has none), on Wayland
the compositor's tree. Fixture page: site/behaviour/full_screen.html."""
import subprocess

import pytest

from harness import DISPLAY_KIND, WindowManagerStandIn, wait_until
from pages import report_of, start
from shell_texts import PROGRAM_TEXTS

HINT = PROGRAM_TEXTS["fullscreen_hint"]
PAGE = "/behaviour/full_screen.html?guard"
WINDOW_WIDTH = 1280


@pytest.fixture
def window_states(base_env):
    """What carries out a window's full screen: the compositor on Wayland,
    a stand-in window manager on X11."""
    if DISPLAY_KIND == "wayland":
        yield None
        return
    stand_in = WindowManagerStandIn(base_env)
    yield stand_in
    stand_in.stop()


def full_screen(app):
    if app.screen.kind == "wayland":
        return app.screen.fullscreen(app.window)
    states = subprocess.run(["xprop", "-id", app.window, "_NET_WM_STATE"], env=app.env,
                            capture_output=True, text=True, timeout=10).stdout
    return "_NET_WM_STATE_FULLSCREEN" in states


def page_state(app, site):
    """What the document says of itself now, asked by a key press."""
    before = len(site.reports)
    app.key("s")
    return site.wait_report(lambda r: r.get("kind") == "state", since=before,
                            what="the page's state")


def hint_labels(app, a11y):
    return [n for n in a11y.nodes(app.pid) if n.role == "label" and n.name == HINT]


def click_for_full_screen(app, site):
    report_of(site, "ready")
    app.move_to(640, 400)
    app.click()
    assert report_of(site, "answer", by="click")["granted"] is True


def escape_leaves(app, site):
    before = len(site.reports)
    app.screen.press_keys("Escape")
    site.wait_report(lambda r: r.get("kind") == "change" and r["full"] is False, since=before,
                     what="the page to leave full screen")
    wait_until(lambda: not full_screen(app) and page_state(app, site)["width"] == WINDOW_WIDTH,
               10, 0.1, "the window back to its size")
    assert not full_screen(app)


def test_full_screen_without_a_gesture_is_refused(launch, site, window_states):
    app = start(launch, site, PAGE.replace("?", "?timer&"))
    answer = report_of(site, "answer", by="timer")
    assert answer["granted"] is False and answer["full"] is False
    # The refusal reached the page; the window was not taken either.
    assert page_state(app, site)["full"] is False
    assert not full_screen(app)


def test_a_click_takes_full_screen_shows_how_to_leave_and_escape_leaves(
        launch, site, a11y, window_states):
    app = start(launch, site, PAGE)
    click_for_full_screen(app, site)
    wait_until(lambda: full_screen(app), 10, 0.05, "the window full screen")
    hint = a11y.wait_node(app.pid, "label", HINT)
    assert hint.width > 0
    # Shown over the page, in the same window, leaving the keyboard there.
    assert app.screen.window_ids(app.pid) == [app.window]
    assert app.screen.focused_window() == app.window
    # It goes by itself after a few seconds.
    wait_until(lambda: not hint_labels(app, a11y), 15, 0.2, "the hint to go")
    assert full_screen(app)
    escape_leaves(app, site)


def test_escape_at_once_leaves_the_window_too(launch, site, window_states):
    # Pressed while the window is still on its way to full screen: the page
    # leaves at once, and the window must not arrive there after it. Whether
    # the window is still on its way is a race: it is run a few times over.
    app = start(launch, site, PAGE)
    report_of(site, "ready")
    for _ in range(5):
        before = len(site.reports)
        app.move_to(640, 400)
        app.click()
        site.wait_report(lambda r: r.get("kind") == "answer" and r["granted"], since=before,
                         what="full screen granted")
        wait_until(lambda: full_screen(app), 10, 0.02, "the window's full screen asked for")
        escape_leaves(app, site)
