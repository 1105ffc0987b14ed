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

from harness import wait_until
from pages import report_of, start, visible_windows, wait_main_window_alone, wait_toplevel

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


@pytest.mark.parametrize("multiple", [False, True], ids=["one file", "several files"])
def test_a_file_input_asks_the_system_chooser_and_gets_the_chosen_files(
        launch, site, base_env, home, file_portal, multiple):
    names = ["chosen file ü.txt", "second;$(file).txt"] if multiple else ["chosen file ü.txt"]
    paths = [os.path.join(home.root, name) for name in names]
    for path in paths:
        with open(path, "w") as f:
            f.write("chosen")
    requests = file_portal([{"uris": ["file://" + quote(p) for p in paths]}, {"cancel": True}])
    page = "/behaviour/file_input.html?guard" + ("&multiple" if multiple else "")
    app = start(launch, site, page, env=dict(base_env, GDK_DEBUG="portals"))
    ready = report_of(site, "ready")
    app.move_to(640, 400)
    app.click()
    # In any order: a selection of several files has none.
    assert sorted(report_of(site, "chosen")["names"]) == sorted(names)
    asked = requests()
    assert len(asked) == 1
    # Modal to the program's window; several files only when the input asks.
    if app.screen.kind == "x11":
        assert asked[0]["parent"] == f"x11:{int(app.window):x}"
    else:
        # A handle the compositor gave the window for this (xdg-foreign).
        assert re.fullmatch(r"wayland:\S+", asked[0]["parent"]), asked[0]["parent"]
    assert asked[0]["options"]["modal"] is True
    assert asked[0]["options"]["multiple"] is multiple
    # Cancelled the second time: the input keeps the files it has.
    before = len(site.reports)
    app.click()
    cancelled = report_of(site, "cancelled")
    assert len(requests()) == 2
    assert cancelled["doc"] == ready["doc"]
    assert sorted(cancelled["names"]) == sorted(names)
    assert [r for r in site.reports[before:] if r["kind"] == "chosen"] == []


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


def choose_in_own_chooser(app, a11y, screen, chooser, title, folder, names):
    """Picks `names` from `folder` with the keyboard, as a user does: one
    file by typing its path; several by going to the folder that holds
    exactly them and selecting all. None cancels."""
    if names is None:
        app.xdotool("key", "Escape")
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
    # GTK's chooser takes a typed name of no file, for programs that create it.
    (False, [(["no such file.txt"], "cancelled")]),
    (True, [(OFFERED, "chosen")]),
    (True, [(None, "cancelled")]),
], ids=["one file", "one file, then cancelled", "a name of no file", "several files",
        "cancelled at once"])
@pytest.mark.x11_only("types into the chooser with xdotool and reads its X properties "
                      "(transient-for, modal)")
def test_the_choosers_own_window_takes_the_keyboard_and_hands_the_page_the_chosen_files(
        openbox, launch, site, a11y, screen, base_env, offered, multiple, steps):
    # Without a portal GTK draws the chooser in the program's own process.
    assert portal_names(base_env) == []
    app = start(launch, site,
                "/behaviour/file_input.html?guard" + ("&multiple" if multiple else ""))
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
