"""The default menu bar: what it shows, its keys, the page's editing commands,
the window commands and the About dialog."""
import subprocess

import pytest

from a11y import subtree
from harness import GTK_VERSION, WindowManagerStandIn, wait_until
from pages import report_of, start

SCREEN = (1920, 1080)  # the screen fixture's
WINDOW = (1280, 800)

READY = "<script>fetch('/__report', {method: 'POST', body: '{\"kind\": \"ready\"}'})</script>"


def start_on(launch, site, body="<!doctype html><p>menu test</p>"):
    """Starts the program on `body` and waits until the page's script runs:
    keys sent before that could land before the page can take them."""
    site.route("/", body + READY)
    app = start(launch, site)
    report_of(site, "ready")
    return app


def press(app, *keys):
    """Keys to whatever has the keyboard focus (an open menu, a dialog)."""
    app.screen.press_keys(*keys)


def open_menu(app, a11y, title):
    """Clicks a title of the menu bar; returns the nodes of the menu it opens."""
    item = a11y.wait_node(app.pid, "menu item", title, window="Quillonnet")
    # Come from elsewhere, as a hand does: after a menu closed, GTK takes a
    # click on the bar only once the pointer has moved since.
    app.move_to(600, 400)
    app.move_to(*item.centre)
    app.click()

    def opened():
        nodes = a11y.nodes(app.pid)
        top = next((n for n in nodes if n.role == "menu item" and n.name == title
                    and n.window == "Quillonnet"), None)
        menu = top and next((n for n in subtree(nodes, top) if n.role == "menu" and n.width), None)
        return menu and [top] + subtree(nodes, top)
    return wait_until(opened, 10, 0.2, f"the {title} menu")[1:]


def choose(app, a11y, title, *keys):
    """Opens a menu with the mouse, then picks an item with the keyboard (the
    first item has the focus once the menu is open)."""
    open_menu(app, a11y, title)
    press(app, *keys)


def wait_clipboard(app, text):
    clipboard = app.screen.clipboard
    wait_until(lambda: clipboard() is not None and clipboard().strip() == text, 10, 0.1,
               f"{text!r} on the clipboard (have {clipboard()!r})")


# ---- what the bar shows ----

SHOWN = {
    "Quillon": ["About Quillon", "Hide Quillon|Ctrl+H", "Quit Quillon|Ctrl+Q"],
    "File": ["Close Window|Ctrl+W"],
    "Edit": ["Undo|Ctrl+Z", "Redo|Shift+Ctrl+Z", "Cut|Ctrl+X", "Copy|Ctrl+C", "Paste|Ctrl+V",
             "Select All|Ctrl+A"],
    "View": ["Toggle Full Screen|F11"],
    "Window": ["Minimize|Ctrl+M", "Zoom", "Close Window|Ctrl+W"],
    "Help": [],
}


# The key of an item, as its accessible attribute spells it: GTK 4.24
# (Debian 14) writes the modifier as ARIA's key shortcuts name it, "Control",
# where GTK 4.18 (Debian 13) wrote the "Ctrl" its label shows; GTK 4.8
# (Debian 12) has no attribute, and the label itself is read.
CONTROL = "Control+" if GTK_VERSION > (4, 18) else "Ctrl+"


def shown_items(nodes):
    """'Label|Shortcut' for each item of an open menu, in order."""
    items = []
    for node in nodes:
        if node.role == "menu item":
            items.append([node.name] + ([node.shortcut] if node.shortcut else []))
        elif node.role == "label" and items and node.name != items[-1][0]:
            items[-1].append(node.name)
    return ["|".join(parts) for parts in items]


def test_bar_shows_menus_items_and_shortcuts(launch, site, a11y):
    app = start_on(launch, site)
    a11y.wait_node(app.pid, "menu item", "Help", window="Quillonnet")
    nodes = a11y.nodes(app.pid)
    bar = next(n for n in nodes if n.role == "menu bar" and n.window == "Quillonnet")
    titles = [n.name for n in subtree(nodes, bar) if n.depth == bar.depth + 1]
    assert titles == list(SHOWN)
    for title, expected in SHOWN.items():
        expected = [item.replace("Ctrl+", CONTROL) for item in expected]
        assert shown_items(open_menu(app, a11y, title)) == expected, title
        press(app, "Escape")


# ---- ending the application ----

@pytest.mark.parametrize("how", [
    ("key", "ctrl+q"),
    ("key", "ctrl+w"),
    ("menu", "Quillon", "Down", "Down", "Return"),  # Quit
    ("menu", "File", "l"),                          # C_lose Window
    ("menu", "Window", "l"),
], ids=lambda how: " ".join(how[1:]))
def test_quit_and_close_end_with_status_zero(launch, site, a11y, how):
    app = start_on(launch, site)
    if how[0] == "key":
        app.key(how[1])
    else:
        choose(app, a11y, *how[1:])
    assert app.wait_exit(timeout=10) == 0
    assert app.stdout() == ""


# ---- the page's editing commands ----

SELECTION = """<!doctype html><body><p>Quillon copies this line</p>
<script>
const report = x => fetch('/__report', {method: 'POST', body: JSON.stringify(x)});
document.addEventListener('click', () => report({clicked: 1}));
document.addEventListener('selectionchange', () => report({selected: String(getSelection())}));
</script>"""


@pytest.mark.parametrize("by", ["keys", "menu"])
def test_select_all_and_copy_put_the_page_text_on_the_clipboard(launch, site, a11y, by):
    app = start_on(launch, site, SELECTION)
    app.move_to(400, 300)
    app.click()
    # The click's release, which places the caret, must not overtake the
    # selection; and copy once the page has the selection.
    site.wait_report(lambda r: r.get("clicked"), what="the click to reach the page")
    if by == "keys":
        app.key("ctrl+a")
    else:
        choose(app, a11y, "Edit", *["Down"] * 5, "Return")  # Select All
    site.wait_report(lambda r: r.get("selected", "").strip() == "Quillon copies this line",
                     what="the page's text to be selected")
    if by == "keys":
        app.key("ctrl+c")
    else:
        choose(app, a11y, "Edit", *["Down"] * 3, "Return")  # Copy
    wait_clipboard(app, "Quillon copies this line")


TEXTAREA = """<!doctype html><body style="margin:0">
<textarea id="t" style="position:fixed;inset:0;width:100%;height:100%"></textarea>
<script>
const report = x => fetch('/__report', {method: 'POST', body: JSON.stringify(x)});
t.addEventListener('input', () => report({value: t.value}));
t.addEventListener('focus', () => report({focused: true}));
</script>"""


def test_typing_cut_paste_undo_redo_in_a_text_field(launch, site):
    app = start_on(launch, site, TEXTAREA)
    app.move_to(400, 300)
    app.click()
    site.wait_report(lambda r: r.get("focused"), what="the field to take the focus")
    seen = 0

    def expect(value):
        nonlocal seen
        def found():
            for i, report in enumerate(site.reports[seen:], seen):
                if report.get("value") == value:
                    return i + 1
            return None
        seen = wait_until(found, 10, 0.05, f"the field to hold {value!r} (reports {site.reports})")

    # Plain typing is not taken by any menu key. (xdotool's "type" loses
    # keys on a bare Xvfb; "key" with key names does not.)
    press(app, *["space" if c == " " else c for c in "quill me"])
    expect("quill me")
    app.key("ctrl+a")
    app.key("ctrl+x")
    expect("")
    wait_clipboard(app, "quill me")
    app.key("ctrl+v")
    expect("quill me")
    app.key("ctrl+v")
    expect("quill mequill me")
    # One step back and forth: the key reaches the page's undo once, not twice.
    app.key("ctrl+z")
    expect("quill me")
    app.key("shift+ctrl+z")
    expect("quill mequill me")


# ---- window commands ----

# The compositor's tree shows a new state as soon as it asks the window for
# it, before the program has taken it; a toggle pressed in between would read
# the old state. The page's own width says the program has taken it.
WIDTH_REPORTS = ("<!doctype html><p>menu test</p><script>addEventListener('resize', () => "
                 "fetch('/__report', {method: 'POST', body: JSON.stringify({width: innerWidth})}))"
                 "</script>")


def wait_page_width(site, width, since):
    site.wait_report(lambda r: r.get("width") == width, 10, f"the page {width} pixels wide", since)


FULL = "state add _NET_WM_STATE_FULLSCREEN"
UNFULL = "state remove _NET_WM_STATE_FULLSCREEN"
MAX = "state add _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ"
UNMAX = "state remove _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ"
ICONIC = "change-state iconic"


@pytest.mark.parametrize("trigger, requests", [
    (("key", "F11"), [FULL, UNFULL]),
    (("menu", "View", "Return"), [FULL, UNFULL]),
    (("menu", "Window", "Down", "Return"), [MAX, UNMAX]),  # Zoom toggles
    (("key", "ctrl+m"), [ICONIC]),
    (("menu", "Window", "m"), [ICONIC]),
    (("key", "ctrl+h"), [ICONIC]),  # Hide minimizes: Linux hides no applications
], ids=["F11", "View menu", "Zoom", "ctrl+m", "Minimize", "ctrl+h"])
@pytest.mark.x11_only(WindowManagerStandIn.X11_ONLY)
def test_window_state_commands(launch, site, a11y, window_manager, trigger, requests):
    app = start_on(launch, site, WIDTH_REPORTS)
    seen = len(window_manager.lines)
    for request in requests:
        reported = len(site.reports)
        if trigger[0] == "key":
            app.key(trigger[1])
        else:
            choose(app, a11y, *trigger[1:])
        seen = window_manager.wait_line(app.window, request, seen)
        if request == FULL:
            wait_until(lambda: app.geometry() == SCREEN, 10, 0.05, "a full-screen window")
            wait_page_width(site, SCREEN[0], reported)
        if request == UNFULL:
            wait_until(lambda: app.geometry() == WINDOW, 10, 0.05, "the window's own size")
            wait_page_width(site, WINDOW[0], reported)


@pytest.mark.wayland_only("with no X window manager a window's state stays as it was; the "
                          "X11 run reads the requests instead")
@pytest.mark.parametrize("trigger", [("key", "F11"), ("wtype", "F11"), ("menu", "View", "Return")],
                         ids=["F11", "F11 by wtype", "View menu"])
def test_full_screen_toggles_under_the_compositor(launch, site, a11y, trigger):
    app = start_on(launch, site, WIDTH_REPORTS)
    for full, size in ((True, SCREEN), (False, WINDOW)):
        reported = len(site.reports)
        if trigger[0] == "key":
            app.key(trigger[1])
        elif trigger[0] == "wtype":
            app.screen.wtype(app.window, trigger[1])
        else:
            choose(app, a11y, *trigger[1:])
        wait_until(lambda: app.screen.fullscreen(app.window) == full and app.geometry() == size,
                   10, 0.05, f"the window {'full screen' if full else 'back to its size'}")
        wait_page_width(site, size[0], reported)


# ---- About ----

def about_dialog(app):
    found = app.screen.find_window(app.pid, "About Quillon")
    return [found] if found else []


@pytest.mark.x11_only("reads WM_TRANSIENT_FOR and places windows by hand, as no X window "
                      "manager does here")
def test_about_dialog_from_the_menu(launch, site, a11y):
    app = start_on(launch, site)
    choose(app, a11y, "Quillon", "Return")
    dialog = wait_until(lambda: about_dialog(app), 10, 0.1, "the About dialog")[0]
    labels = [n.name for n in a11y.nodes(app.pid) if n.window == "About Quillon" and n.role == "label"]
    assert "Quillon" in labels and "0.1.0" in labels
    transient = subprocess.run(["xprop", "-id", dialog, "WM_TRANSIENT_FOR"], env=app.env,
                               capture_output=True, text=True, timeout=10).stdout
    assert transient.strip().endswith(f"{int(app.window):#x}")

    # Choosing About again brings the same dialog forward; no second one.
    # With no window manager the dialog sits on the menu bar: move it off, and
    # give the main window the focus so that the dialog has to take it back.
    app.xdotool("windowmove", dialog, 600, 400)
    app.xdotool("windowfocus", app.window)
    wait_until(lambda: app.xdotool("getwindowfocus") == app.window, 10, 0.1, "the main window's focus")
    choose(app, a11y, "Quillon", "Return")
    wait_until(lambda: app.xdotool("getwindowfocus") == dialog, 10, 0.1, "the dialog in front")
    assert about_dialog(app) == [dialog]

    # Ctrl+W closes the dialog that has the focus, not the main window.
    press(app, "ctrl+w")
    wait_until(lambda: not about_dialog(app), 10, 0.1, "the dialog to close")
    assert app.proc.poll() is None


@pytest.mark.parametrize("end", ["ctrl+q in the dialog", "main window closed"])
def test_about_dialog_does_not_keep_the_process_alive(launch, site, a11y, end):
    app = start_on(launch, site)
    choose(app, a11y, "Quillon", "Return")
    wait_until(lambda: about_dialog(app), 10, 0.1, "the About dialog")
    if end == "ctrl+q in the dialog":
        press(app, "ctrl+q")
    else:
        app.close()
    assert app.wait_exit(timeout=10) == 0
