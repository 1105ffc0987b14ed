"""What users of a desktop expect of any window: assistive
technology reads the page and works the menu bar without a mouse, and on a
screen scaled by 2 the window, the page and the mouse events the shell makes
for the back and forward buttons all count in the same pixels; drawn
without a GPU, a page that scrolls keeps a scroll bar that does not animate.

Fixture pages live in site/desktop/ and report what they see to /__report."""
import time

import pytest

from a11y import subtree
from desktop.drawing import draws_in_software
from harness import CONFIG, GTK_VERSION, wait_until
from pages import report_of, start


# ----------------------------------------------------- assistive technology

# What a screen reader has to find of content.html: (roles, name). AT-SPI
# names the button's role "push button"; GTK's own buttons say "button".
PAGE_CONTENT = [
    ({"heading"}, "Quillon reading list"),
    ({"link"}, "Saved for later"),
    ({"push button", "button"}, "Mark all read"),
    ({"entry"}, "Filter articles"),
]
# What the focus goes to, Tab after Tab, from the page's start.
TAB_ORDER = ["Saved for later", "Mark all read", "Filter articles"]

# The engine's web process exports the page's accessible objects, and the
# window's tree takes them in from GTK 4.14 on (Debian 13 has 4.18). GTK
# 4.8, Debian 12's, cannot place another process's objects in a window's
# tree: strict, so that these pass where they can and fail where they cannot.
page_read_by_screen_readers = pytest.mark.xfail(
    GTK_VERSION < (4, 14), strict=True, raises=AssertionError,
    reason="GTK 4.8 cannot place the web process's accessible objects in the window's tree")


def page_nodes(a11y, app):
    return [n for n in a11y.nodes(app.pid)
            if n.window == "Quillonnet" and n.width > 0 and n.height > 0]


@page_read_by_screen_readers
def test_the_page_content_is_in_the_accessibility_tree(launch, site, a11y):
    app = start(launch, site, "/desktop/content.html")
    report_of(site, "ready")

    def missing():
        shown = page_nodes(a11y, app)
        return [name for roles, name in PAGE_CONTENT
                if not any(n.role in roles and n.name == name for n in shown)]
    try:
        wait_until(lambda: not missing(), 15, 0.3, "the page's content in the tree")
    except AssertionError:
        assert missing() == [], "not in the window's accessibility tree"
    # Where the page shows them: inside the window, below the menu bar.
    shown = page_nodes(a11y, app)
    width, height = app.geometry()
    for roles, name in PAGE_CONTENT:
        node = next(n for n in shown if n.role in roles and n.name == name)
        assert 0 <= node.x < width and 0 < node.y < height, (name, node)


@page_read_by_screen_readers
def test_tab_moves_the_accessible_focus_through_the_page(launch, site, a11y):
    app = start(launch, site, "/desktop/content.html")
    report_of(site, "ready")
    app.screen.focus(app.window)

    def focused():
        return [n.name for n in page_nodes(a11y, app) if n.name in TAB_ORDER and a11y.focused(n)]
    for name in TAB_ORDER:
        app.screen.press_keys("Tab")
        try:
            wait_until(lambda: focused() == [name], 10, 0.2, f"the focus on {name!r}")
        except AssertionError:
            assert focused() == [name], "after Tab"


def menu_state(a11y, app):
    """(titles of the open menus, names of the focused items in them); with
    no menu open, the focused titles of the bar stand for the items."""
    nodes = a11y.nodes(app.pid)
    bar = next(n for n in nodes if n.role == "menu bar" and n.window == "Quillonnet")
    titles = [n for n in subtree(nodes, bar) if n.depth == bar.depth + 1 and n.role == "menu item"]
    opened, focused = [], []
    for title in titles:
        below = subtree(nodes, title)
        if any(n.role == "menu" and n.width > 0 for n in below):
            opened.append(title.name)
            focused += [n.name for n in below if n.role == "menu item" and a11y.focused(n)]
    if not opened:
        focused = [title.name for title in titles if a11y.focused(title)]
    return opened, focused


def about_dialogs(app):
    return app.screen.find_window(app.pid, "About Quillon")


# Keys in order, each with the only menu open after it and the item that has
# the focus there: F10 opens the bar's first menu, Right and Left go along the
# bar, Down and Up through the open menu's items.
MENU_WALK = [
    ("F10", "Quillon", "About Quillon"),
    ("Right", "File", "Close Window"),
    ("Right", "Edit", "Undo"),
    ("Left", "File", "Close Window"),
    ("Left", "Quillon", "About Quillon"),
    ("Down", "Quillon", "Hide Quillon"),
    ("Down", "Quillon", "Quit Quillon"),
    ("Up", "Quillon", "Hide Quillon"),
    ("Up", "Quillon", "About Quillon"),
]
# GTK 4.24 (Debian 14) has F10 put the focus on the bar's first title and
# open no menu yet (GTK 4.18 and before open it at once); Down opens it, and
# from there the walk is the same. No title (None) is a state with no menu
# open, where the item named is the title that has the focus.
if GTK_VERSION > (4, 18):
    MENU_WALK = [("F10", None, "Quillon"), ("Down", "Quillon", "About Quillon")] + MENU_WALK[1:]


def test_the_menu_bar_works_from_the_keyboard_alone(launch, site, a11y):
    app = start(launch, site, "/desktop/content.html")
    report_of(site, "ready")
    a11y.wait_node(app.pid, "menu item", "Help", window="Quillonnet")
    app.screen.focus(app.window)
    assert menu_state(a11y, app) == ([], [])
    for key, title, item in MENU_WALK:
        app.screen.press_keys(key)
        expected = ([title] if title else [], [item])
        try:
            wait_until(lambda: menu_state(a11y, app) == expected, 10, 0.2,
                       f"{key} to leave {item!r} of the {title or 'bar'} focused")
        except AssertionError:
            assert menu_state(a11y, app) == expected, f"after {key}"
    app.screen.press_keys("Return")
    wait_until(lambda: about_dialogs(app), 10, 0.1, "the About dialog")
    product = a11y.wait_node(app.pid, "label", "Quillon", window="About Quillon")
    assert product.width > 0
    assert menu_state(a11y, app)[0] == []


# ------------------------------------------------------------------ HiDPI

SCALE = 2
WINDOW = (1280, 800)  # in the page's (and GTK's logical) pixels
# Room for the window away from the screen's corner: an origin of 0, 0 reads
# the same in every kind of pixel.
BIG_SCREEN = (3200, 2000)
ORIGIN = (320, 200)  # device pixels, even so that their halves are whole


@pytest.mark.parametrize("screen", [BIG_SCREEN + (SCALE,)], indirect=True)
def test_at_scale_two_window_page_and_history_buttons_count_in_css_pixels(
        launch, site, base_env, screen):
    # X11 has no scale of its own: GTK is told. A compositor tells GTK itself.
    env = dict(base_env, GDK_SCALE=str(SCALE)) if screen.kind == "x11" else base_env
    app = start(launch, site, "/desktop/scale.html", env=env)
    ready = report_of(site, "ready")
    assert app.geometry() == (WINDOW[0] * SCALE, WINDOW[1] * SCALE)
    assert (ready["dpr"], ready["innerWidth"], ready["clientWidth"]) == (SCALE, WINDOW[0],
                                                                         WINDOW[0])

    app.screen.move(app.window, *ORIGIN)
    wait_until(lambda: app.area()[:2] == ORIGIN, 10, 0.05, "the window to move")
    # 500, 300 CSS pixels into the window, in the screen's device pixels.
    pointer = (ORIGIN[0] + 500 * SCALE, ORIGIN[1] + 300 * SCALE)
    app.click_at(500 * SCALE, 300 * SCALE)
    real = report_of(site, "mousedown", button=0)
    # The view spans the window's width, so across it the page's pixels are
    # the window's; the menu bar above the view makes the vertical smaller.
    assert real["trusted"] is True and real["clientX"] == 500 and 0 < real["clientY"] < 300

    if screen.kind == "x11":
        where = (pointer[0] / SCALE, pointer[1] / SCALE)
    else:
        # No Wayland client learns where its window is: the engine's own
        # events count screen positions from the window's corner.
        where = (500, 300)
        assert (real["screenX"], real["screenY"]) == where
    app.click(8)
    for kind in ("mousedown", "mouseup"):
        event = report_of(site, kind, button=3)
        assert event["trusted"] is False
        assert (event["clientX"], event["clientY"]) == (real["clientX"], real["clientY"]), kind
        # The window's origin plus the view's place in it plus the client
        # position, all in CSS pixels: where the pointer is, in CSS pixels.
        assert (event["screenX"], event["screenY"]) == where, kind


# ---------------------------------------------------------- scroll bars

PAGE_COLOUR = (0, 128, 255)


def widths_page(height):
    return (f"<!doctype html><style>html, body {{ margin: 0; background: rgb{PAGE_COLOUR}; }}"
            f"</style><div style='height: {height}px'></div><script>"
            "addEventListener('load', () => fetch('/__report', {method: 'POST', body: JSON.stringify("
            "{kind: 'widths', inner: innerWidth, client: document.documentElement.clientWidth})}));"
            "</script>")


@pytest.mark.skipif(not draws_in_software(CONFIG), reason="a GPU draws here: the desktop's scroll bars stand")
@pytest.mark.parametrize("height, scrolls", [(5000, True), (200, False)],
                         ids=["a page that scrolls", "a page that does not"])
def test_on_the_software_path_a_scrolling_page_has_a_classic_scroll_bar(
        launch, site, screen, height, scrolls):
    """Without a GPU the program draws classic scroll bars: they stay on
    screen and take their width from the page's layout, where overlay bars
    would fade out, frame by frame, over the page's first seconds. A page
    that does not scroll keeps the window's whole width."""
    site.route("/", widths_page(height))
    app = start(launch, site)
    widths = report_of(site, "widths")
    assert widths["inner"] == WINDOW[0]
    bar = widths["inner"] - widths["client"]
    if not scrolls:
        assert bar == 0
        return
    assert 8 <= bar <= 24, widths
    # Long after an overlay bar would have faded, the bar's strip at the
    # window's right edge is still not the page, and the page beside it is.
    x, y, width, height = app.area()
    strip = (x + width - bar, y + height // 2, bar, height // 4)
    beside = (x + width - bar - 40, y + height // 2, 30, height // 4)
    wait_until(lambda: screen.share_of_colour(beside, PAGE_COLOUR) > 0.95, 10, 0.2,
               "the page on screen")
    settled = time.monotonic() + 6
    while time.monotonic() < settled:
        assert screen.share_of_colour(strip, PAGE_COLOUR) < 0.5, "the scroll bar has gone"
        time.sleep(0.5)
