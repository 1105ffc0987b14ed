"""A file input asks the user for files: through the desktop's file chooser
portal when there is one, else in the chooser GTK draws in the program,
which takes the keyboard and hands the page exactly the files chosen.

Fixture pages live in site/behaviour/ and report through report.js."""
import json
import os
import re
import subprocess
import sys
from urllib.parse import quote

import pytest

from harness import GTK_VERSION, wait_until
from pages import report_of, start, wait_main_window_alone, wait_toplevel

FILE_PORTAL = os.path.join(os.path.dirname(__file__), "tools", "file_portal.py")


@pytest.fixture
def file_portal(base_env, home):
    """Starts a stand-in for the desktop's file chooser portal with the
    answers it gives, one per request; returns the requests it received.
    The program is made to ask through the portal (GDK_DEBUG=portals), as it
    does inside a sandbox; the chooser GTK draws itself when no portal is
    asked has tests of its own, under a window manager."""
    started = []
    record = os.path.join(home.root, "portal-requests.jsonl")

    def start(answers):
        proc = subprocess.Popen([sys.executable, FILE_PORTAL, record, json.dumps(answers)],
                                env=base_env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                text=True)
        started.append(proc)
        assert proc.stdout.readline().strip() == "ready"

        def requests():
            if not os.path.exists(record):
                return []
            with open(record) as f:
                return [json.loads(line) for line in f]
        return requests
    yield start
    for proc in started:
        proc.kill()
        proc.wait(timeout=10)


PORTAL_FILES = ["chosen file ü.txt", "second;$(file).txt"]


@pytest.mark.parametrize("multiple,steps", [
    # Each step: the files the portal answers with (None: cancelled) and what
    # the page hears.
    (False, [(PORTAL_FILES[:1], "chosen"), (None, "cancelled")]),
    (False, [(None, "cancelled"), (PORTAL_FILES[:1], "chosen")]),
    (True, [(PORTAL_FILES, "chosen"), (None, "cancelled"), (None, "cancelled")]),
    # Only files that are there reach the page.
    (False, [(["no such file.txt"], "cancelled")]),
], ids=["one file, then cancelled", "cancelled first, then one file",
        "several files, then cancelled twice", "a file that is not there"])
def test_a_file_input_asks_the_system_chooser_and_gets_the_chosen_files(
        launch, site, base_env, home, file_portal, multiple, steps):
    for name in PORTAL_FILES:
        with open(os.path.join(home.root, name), "w") as f:
            f.write("chosen")
    requests = file_portal([{"cancel": True} if names is None else
                            {"uris": ["file://" + quote(os.path.join(home.root, n)) for n in names]}
                            for names, _ in steps])
    page = "/behaviour/file_input.html?guard" + ("&multiple" if multiple else "")
    app = start(launch, site, page, env=dict(base_env, GDK_DEBUG="portals"))
    ready = report_of(site, "ready")
    app.move_to(640, 400)
    held = []
    for count, (names, heard) in enumerate(steps, start=1):
        before = len(site.reports)
        app.click()
        answer = next_report(site, ("chosen", "cancelled"), before)
        # The same document: a cancel does not cost the page (or the window).
        assert answer["doc"] == ready["doc"]
        # In any order: a selection of several files has none. Cancelled,
        # the input keeps what it had.
        if heard == "chosen":
            held = sorted(names)
        assert (answer["kind"], sorted(answer["names"])) == (heard, held)
        asked = requests()
        assert len(asked) == count
        # Modal to the program's window; several files only when the input asks.
        if app.screen.kind == "x11":
            assert asked[-1]["parent"] == f"x11:{int(app.window):x}"
        else:
            # A handle the compositor gave the window for this (xdg-foreign).
            assert re.fullmatch(r"wayland:\S+", asked[-1]["parent"]), asked[-1]["parent"]
        assert asked[-1]["options"]["modal"] is True
        assert asked[-1]["options"]["multiple"] is multiple
    assert app.proc.poll() is None, app.stderr()


OFFERED = ["chosen file ü.txt", "second;$(file).txt"]


@pytest.fixture
def offered(home):
    """A folder holding exactly the files a chooser is to offer."""
    folder = os.path.join(home.root, "offered")
    os.mkdir(folder)
    for name in OFFERED:
        with open(os.path.join(folder, name), "w") as f:
            f.write("offered")
    return folder


def portal_names(env):
    """Names of desktop portals that the session bus has or could start."""
    names = []
    for method in ("ListNames", "ListActivatableNames"):
        out = subprocess.run(["dbus-send", "--session", "--print-reply",
                              "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                              f"org.freedesktop.DBus.{method}"],
                             env=env, capture_output=True, text=True, timeout=10, check=True).stdout
        names += [n for n in out.split('"') if n.startswith("org.freedesktop.portal")]
    return names


def window_property(app, window, name):
    return subprocess.run(["xprop", "-id", window, name], env=app.env, capture_output=True,
                          text=True, timeout=10).stdout.strip()


def open_own_chooser(app, title):
    """Clicks the file input and waits for the chooser's window to have the
    keyboard; checks that it is modal to the program's window."""
    app.xdotool("mousemove", "--window", app.window, 640, 400)
    app.xdotool("click", "1")
    chooser = wait_toplevel(app, title)
    wait_until(lambda: app.xdotool("getactivewindow") == chooser
               and app.xdotool("getwindowfocus") == chooser, 10, 0.1,
               "the chooser to have the focus")
    assert window_property(app, chooser, "WM_TRANSIENT_FOR").endswith(f"{int(app.window):#x}")
    assert "_NET_WM_STATE_MODAL" in window_property(app, chooser, "_NET_WM_STATE")
    return chooser


def wait_listed(app, a11y, screen, chooser, title):
    """Waits until the chooser's file list shows the files of the folder it
    went to: until then a selection has nothing to take. The accessibility
    tree has the list but not its rows, so they are looked for on screen, as
    anything but the list's plain background below its header; the list is
    empty before (a new HOME has no recent files)."""
    listing = a11y.wait_node(app.pid, "widget", "GtkTreeView", window=title)
    header = max(n.y + n.height for n in a11y.nodes(app.pid) if n.window == title
                 and n.role == "button" and n.depth == listing.depth + 1)
    out = app.xdotool("getwindowgeometry", "--shell", chooser)
    origin = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    # Inside the focus frame the list draws around itself.
    left, top = int(origin["X"]) + listing.x + 4, int(origin["Y"]) + header + 4
    width, height = listing.width - 8, listing.y + listing.height - header - 8

    def rows_shown():
        _, _, rows = screen.pixels()
        line = slice(3 * left, 3 * (left + width))
        return len({row[line] for row in rows[top:top + height]}) > 1
    wait_until(rows_shown, 10, 0.1, "the chooser to list the folder's files")


def next_report(site, kinds, after):
    """The first report of one of `kinds` made after the first `after`
    reports (reports that are alike are equal, so no index() here)."""
    def of_kind(r):
        return r.get("kind") in kinds
    earlier = len([r for r in site.reports[:after] if of_kind(r)])
    return site.wait_reports(earlier + 1, of_kind)[earlier]


def type_text(app, text):
    """Types `text` on a keyboard without its non-ASCII letters, as its user
    would: those by their code (Ctrl+Shift+U, the code, space), which GTK
    reads. (xdotool would borrow a key for each and give it back at once,
    and the program may read the key after it was given back.)"""
    run = ""
    for char in text + "\0":
        if char.isascii() and char != "\0":
            run += char
            continue
        if run:
            app.xdotool("type", run)
            run = ""
        if char != "\0":
            app.xdotool("key", "ctrl+shift+u")
            app.xdotool("type", f"{ord(char):x}")
            app.xdotool("key", "space")


def click_in(app, window, x, y, *held):
    for key in held:
        app.xdotool("keydown", key)
    app.xdotool("mousemove", "--window", window, x, y)
    app.xdotool("click", "1")
    for key in reversed(held):
        app.xdotool("keyup", key)


def opening_in(home, base_env, folder):
    """How to start the program so that GTK 4.10's chooser opens in
    `folder`: its user's setting to open in the folder the program was
    started in (startup-mode), through GLib's settings file. That chooser
    goes to a typed folder unreliably (in some runs it answers with the
    folder instead) and its accessible rows keep the names of a folder shown
    before; opened there it lists the folder from the start."""
    if GTK_VERSION < (4, 10):
        return {}
    settings = os.path.join(home.config, "glib-2.0", "settings")
    os.makedirs(settings, exist_ok=True)
    with open(os.path.join(settings, "keyfile"), "w") as f:
        f.write("[org/gtk/gtk4/settings/file-chooser]\nstartup-mode='cwd'\n")
    return {"env": dict(base_env, GSETTINGS_BACKEND="keyfile"), "cwd": folder}


def choose_by_pointer(app, a11y, chooser, title, names):
    """GTK 4.10's chooser, opened in the folder of `names` (opening_in):
    the rows of `names` clicked (more with Ctrl held), then Open, as its
    user does; the rows are found by the names they show."""
    def rows():
        cells = {n.name: n for n in a11y.nodes(app.pid)
                 if n.window == title and n.role == "grid cell" and n.name in names}
        return cells if len(cells) == len(names) else None
    cells = wait_until(rows, 10, 0.2, "the chooser to list the files")
    for i, name in enumerate(names):
        click_in(app, chooser, cells[name].x + 40, cells[name].centre[1], *(["ctrl"] if i else []))
    button = next(n for n in a11y.nodes(app.pid) if n.window == title and n.role == "button"
                  and n.name == "Open")
    click_in(app, chooser, *button.centre)


def choose_in_own_chooser(app, a11y, screen, chooser, title, folder, names):
    """Picks `names` from `folder` as a user does: on GTK 4.8 with the
    keyboard, one file by typing its path, several by going to the folder
    that holds exactly them and selecting all; on GTK 4.10 and later with
    the pointer (choose_by_pointer). None cancels."""
    if names is None:
        app.xdotool("key", "Escape")
    elif GTK_VERSION >= (4, 10):
        choose_by_pointer(app, a11y, chooser, title, names)
    elif len(names) == 1:
        app.xdotool("key", "ctrl+l")
        type_text(app, os.path.join(folder, names[0]))
        app.xdotool("key", "Return")
    else:
        app.xdotool("key", "ctrl+l")
        type_text(app, folder + "/")
        app.xdotool("key", "Return")
        wait_listed(app, a11y, screen, chooser, title)
        # The Open button's own key: Return in the list would open only the
        # file under the cursor, GTK's way with several selected files.
        app.xdotool("key", "ctrl+a", "alt+o")


@pytest.mark.parametrize("multiple,steps", [
    # Each step: the files picked (None: cancelled) and what the page hears.
    (False, [(OFFERED[:1], "chosen")]),
    (False, [(OFFERED[1:], "chosen"), (None, "cancelled")]),
    # GTK 4.8's chooser takes a typed name of no file, for programs that create it.
    pytest.param(False, [(["no such file.txt"], "cancelled")], marks=pytest.mark.skipif(
        GTK_VERSION >= (4, 10), reason="GTK 4.10's chooser goes to the folder of a typed name "
        "that names no file, and answers with none (the portal's case covers such an answer)")),
    (True, [(OFFERED, "chosen")]),
    (True, [(None, "cancelled")]),
], ids=["one file", "one file, then cancelled", "a name of no file", "several files",
        "cancelled at once"])
@pytest.mark.x11_only("types into the chooser with xdotool and reads its X properties "
                      "(transient-for, modal)")
def test_the_choosers_own_window_takes_the_keyboard_and_hands_the_page_the_chosen_files(
        openbox, launch, site, a11y, screen, base_env, home, offered, multiple, steps):
    # Without a portal GTK draws the chooser in the program's own process.
    assert portal_names(base_env) == []
    app = start(launch, site,
                "/behaviour/file_input.html?guard" + ("&multiple" if multiple else ""),
                **opening_in(home, base_env, offered))
    ready = report_of(site, "ready")
    title = "Open Files" if multiple else "Open File"
    held = []
    for names, heard in steps:
        before = len(site.reports)
        chooser = open_own_chooser(app, title)
        choose_in_own_chooser(app, a11y, screen, chooser, title, offered, names)
        answer = next_report(site, ("chosen", "cancelled"), before)
        assert answer["doc"] == ready["doc"]
        # In any order: a selection of several files has none. Cancelled,
        # the input keeps what it had.
        if heard == "chosen":
            held = sorted(names)
        assert (answer["kind"], sorted(answer["names"])) == (heard, held)
        # The chooser is gone and the keyboard is the page's again, without a click.
        wait_main_window_alone(app, "the chooser to close")
        wait_until(lambda: app.xdotool("getwindowfocus") == app.window, 10, 0.1,
                   "the program's window to have the focus")
        asked = len(site.reports)
        app.xdotool("key", "a")
        files = next_report(site, ("files",), asked)
        assert (files["doc"], sorted(files["names"])) == (ready["doc"], held)
