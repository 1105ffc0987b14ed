"""What the window and its web view do with the things a page asks of its
host: dialogs, new windows, downloads, history buttons, drops, printing,
files, permissions, menus and zoom; and the shell's own page scripts.

Fixture pages live in site/behaviour/ and report through report.js. Most
cases "do nothing"; each waits for a later event from the same document
(a key press answered by the page) before it checks that nothing happened."""
import json
import os
import re
import subprocess
import sys
import threading
from urllib.parse import quote

import pytest

from a11y import Accessibility, display_of_its_own  # noqa: F401 (fixture)
from harness import wait_until

ACL = "Command {} not allowed by ACL"


@pytest.fixture
def a11y(bus):
    return Accessibility(bus.address)


def open_page(site, page):
    """The service's home page sends the window on to a fixture page. By
    script: the first document of a run gets the integration script at its
    commit, so a fixture page that keeps it out must be a later document."""
    site.route("/", f'<!doctype html><script>location.replace("/behaviour/{page}")</script>')


def start(launch, site, page, **kwargs):
    open_page(site, page)
    app = launch(**kwargs)
    app.wait_window()
    return app


def report_of(site, kind, **match):
    return site.wait_report(lambda r: r.get("kind") == kind
                            and all(r.get(k) == v for k, v in match.items()),
                            what=f"a '{kind}' report {match or ''}")


def still_shown(app, site, doc, by_click=False):
    """Proves that the document `doc` is still the one shown, after every
    effect of what the test did before: the page answers a key press (or a
    click, on pages that say so)."""
    before = len(site.reports)
    app.move_to(640, 400)
    if by_click:
        app.click()
    else:
        app.key("a")
    alive = site.wait_report(lambda r: r.get("kind") == "alive"
                             and site.reports.index(r) >= before, what="the page to answer a key")
    assert alive["doc"] == doc, f"another document answered: {alive}"


def click_centre(app, *modifiers):
    app.move_to(640, 400)
    with app.holding(*modifiers):
        app.click()


def requested(site, path):
    return [r for r in site.requests if r["path"].split("?")[0] == path]


def visible_windows(app):
    return app.screen.window_ids(app.pid)


# ---------------------------------------------------------------- dialogs

def test_page_dialogs_answer_at_once_without_a_panel(launch, site):
    app = start(launch, site, "dialogs.html?guard")
    report = report_of(site, "dialogs")
    # The report exists at all only because nothing blocked the page.
    assert report["native"] is True
    assert (report["alert"], report["confirm"], report["prompt"]) == ("undefined", False, None)
    assert visible_windows(app) == [app.window]


def test_leaving_a_page_that_asks_before_unload_goes_ahead(launch, site):
    app = start(launch, site, "leave.html?guard")
    report_of(site, "shown", page="/behaviour/leave.html?guard")
    click_centre(app)
    report_of(site, "shown", page="/behaviour/target.html?from=leave")
    assert visible_windows(app) == [app.window]


# ------------------------------------------------------------ new windows

NEW_WINDOW_CASES = [
    # (case, modifier keys, installed: the integration script is in the page)
    ("blank-link", (), False),
    ("shift-click", ("shift",), False),
    ("shift-click", ("shift",), True),
    ("blank-form", (), False),
    ("blank-form", (), True),
]


@pytest.mark.parametrize("case,modifiers,installed", NEW_WINDOW_CASES,
                         ids=[f"{c}-{'installed' if i else 'early'}" for c, _, i in NEW_WINDOW_CASES])
def test_requests_for_a_new_window_open_nothing(launch, site, case, modifiers, installed):
    page = f"new_window.html?case={case}" + ("" if installed else "&guard")
    app = start(launch, site, page)
    ready = report_of(site, "ready")
    if installed:
        report_of(site, "installed")
    click_centre(app, *modifiers)
    clicked = report_of(site, "clicked")
    assert clicked["doc"] == ready["doc"] and clicked["integrated"] == installed
    still_shown(app, site, ready["doc"])
    assert requested(site, "/behaviour/target.html") == []
    assert visible_windows(app) == [app.window]
    if case != "blank-form":
        # The shell's link script took the click and asked the system opener,
        # which the service's pages may not use.
        assert clicked["prevented"]
        rejected = report_of(site, "rejected")
        assert rejected["reason"].endswith(ACL.format("plugin:opener|open_url"))


def test_window_open_answers_null(launch, site):
    app = start(launch, site, "new_window.html?case=window-open&guard")
    opened = report_of(site, "opened")
    assert opened["isNull"] is True
    still_shown(app, site, opened["doc"])
    assert requested(site, "/behaviour/target.html") == []
    assert visible_windows(app) == [app.window]


# -------------------------------------------------------------- downloads

def payload_files(*folders):
    found = []
    for folder in folders:
        for root, _dirs, files in os.walk(folder):
            found += [os.path.join(root, f) for f in files if "payload" in f]
    return found


HTML_PAYLOAD = b'<body style="background:rgb(255,0,0)">payload shown</body>'
BYTES_PAYLOAD = b"\x00\x01payload" * 1000
ATTACHMENT = {"Content-Disposition": 'attachment; filename="payload.bin"'}
PAGE_COLOUR = (40, 160, 90)


def download_case(case, where, content_type, headers, payload):
    return pytest.param(case, where, content_type, headers, payload, id=f"{case}-{where}")


@pytest.mark.parametrize("case,where,content_type,headers,payload", [
    # <a download>: the engine starts a download of its own accord.
    download_case("attribute", "top", "application/octet-stream", {}, BYTES_PAYLOAD),
    download_case("attachment", "top", "application/octet-stream", ATTACHMENT, BYTES_PAYLOAD),
    download_case("attached-page", "top", "text/html", ATTACHMENT, HTML_PAYLOAD),
    download_case("undisplayable", "top", "application/octet-stream", {}, BYTES_PAYLOAD),
    download_case("attachment", "frame", "application/octet-stream", ATTACHMENT, BYTES_PAYLOAD),
    download_case("undisplayable", "frame", "application/x-zelt-unknown", {}, BYTES_PAYLOAD),
])
def test_downloads_never_start_and_the_page_stays(launch, site, screen, base_env, home, tmp_path,
                                                  case, where, content_type, headers, payload):
    work, temp = tmp_path / "work", tmp_path / "temp"
    work.mkdir()
    temp.mkdir()
    path = f"/behaviour/payload-{case}.bin"
    site.route(path, payload, content_type=content_type, headers=headers)
    page = f"download.html?case={case}" + ("&frame" if where == "frame" else "") + "&guard"
    app = start(launch, site, page, env=dict(base_env, TMPDIR=str(temp)), cwd=str(work))
    ready = report_of(site, "ready")
    click_centre(app)
    site.wait_request(path)
    # The engine is done with the response once the page that held the link
    # has gone on living for a second: a replaced document's timers stop.
    served = len(site.reports)
    site.wait_reports(10, lambda r: r.get("kind") == "tick" and r.get("doc") == ready["doc"]
                      and site.reports.index(r) >= served)
    still_shown(app, site, ready["doc"])
    # And what is on screen is that page, not the file's bytes.
    x, y, width, height = app.area()
    page_area = (x, y + height // 4, width, height // 2)
    assert screen.share_of_colour(page_area, PAGE_COLOUR) > 0.9, "the page is not on screen"
    assert payload_files(home.root, str(temp), str(work)) == []


# --------------------------------------------------- back and forward buttons

def press_history_button(app, button, *modifiers):
    with app.holding(*modifiers):
        app.click(button)


def history_page(n, cancel_at=None):
    return f"/behaviour/history.html?n={n}" + (f"&cancel-at={cancel_at}" if cancel_at else "") + "&guard"


def test_back_and_forward_buttons_reach_the_page_then_step_through_history(launch, site):
    app = start(launch, site, history_page(1)[len("/behaviour/"):])
    report_of(site, "shown", page=history_page(1))
    app.move_to(640, 400)
    app.key("n")
    report_of(site, "shown", page=history_page(2))
    # A real primary press at the pointer: where the page places it.
    app.click_at(500, 300)
    real = report_of(site, "mousedown", button=0)

    press_history_button(app, 8)
    down = report_of(site, "mousedown", button=3)
    up = report_of(site, "mouseup", button=3)
    shown = site.wait_reports(2, lambda r: r["kind"] == "shown" and r["page"] == history_page(1))
    for event, buttons in ((down, 8), (up, 0)):
        assert event["n"] == 2 and event["trusted"] is False
        assert (event["buttons"], event["detail"]) == (buttons, 1)
        assert (event["bubbles"], event["cancelable"], event["composed"]) == (True, True, True)
        for field in ("clientX", "clientY", "screenX", "screenY"):
            assert event[field] == real[field], field
        assert event["x"] == event["pageX"] == real["clientX"]
        assert event["onTarget"] == "DIV"
    assert shown[-1]["doc"] != real["doc"]

    press_history_button(app, 9)
    forward = report_of(site, "mouseup", button=4)
    assert forward["n"] == 1
    site.wait_reports(2, lambda r: r["kind"] == "shown" and r["page"] == history_page(2))


def test_a_page_that_cancels_the_mouseup_keeps_its_place_in_history(launch, site):
    app = start(launch, site, history_page(1, 2)[len("/behaviour/"):])
    report_of(site, "shown", page=history_page(1, 2))
    app.move_to(640, 400)
    app.key("n")
    second = report_of(site, "shown", page=history_page(2, 2))
    press_history_button(app, 8, "shift")
    up = report_of(site, "mouseup", button=3)
    assert up["cancelled"] and up["shiftKey"] and not up["ctrlKey"]
    # Had the back step happened, the key would reach page 1, not page 2.
    app.key("n")
    third = report_of(site, "shown", page=history_page(3, 2))
    assert third["doc"] != second["doc"]
    assert len([r for r in site.reports if r["kind"] == "shown"
                and r["page"] == history_page(1, 2)]) == 1


# -------------------------------------------------------------- page scripts

def test_print_does_nothing(launch, site):
    app = start(launch, site, "print.html?guard")
    refused = report_of(site, "print-refused")
    assert refused["reason"].endswith(ACL.format("plugin:webview|print"))
    # A frame has the engine's own print, which the shell answers with nothing.
    frame = report_of(site, "frame-printed")
    assert frame["answer"] == "undefined"
    still_shown(app, site, refused["doc"])
    assert visible_windows(app) == [app.window]


@pytest.mark.parametrize("x,clicks,expected", [
    (320, 1, ["plugin:window|start_dragging"]),
    (320, 2, ["plugin:window|start_dragging", "plugin:window|internal_toggle_maximize"]),
    (960, 2, []),  # data-husk-drag-region="false"
])
def test_drag_regions_ask_the_shell_which_refuses_the_service(launch, site, x, clicks, expected):
    app = start(launch, site, "drag_region.html?guard")
    ready = report_of(site, "ready")
    app.move_to(x, 400)
    app.click(repeat=clicks)
    if expected:
        site.wait_reports(len(expected), lambda r: r["kind"] == "rejected")
    still_shown(app, site, ready["doc"])
    reasons = [r["reason"] for r in site.reports if r["kind"] == "rejected"]
    assert [reason[-len(ACL.format(c)):] for reason, c in zip(reasons, expected)] == \
        [ACL.format(c) for c in expected]
    assert len(reasons) == len(expected)
    assert app.geometry() == (1280, 800)


# ----------------------------------------------------------------------- zoom

@pytest.mark.parametrize("keys,wheel", [
    (("ctrl",), "4"),
    (("ctrl",), "5"),
    (("ctrl+plus",), None),
    (("ctrl+equal",), None),
    (("ctrl+minus",), None),
])
def test_the_page_cannot_be_zoomed(launch, site, keys, wheel):
    app = start(launch, site, "zoom.html?guard")
    ready = report_of(site, "ready")
    app.move_to(640, 400)
    if wheel:
        with app.holding(keys[0]):
            app.click(wheel, repeat=3)
        # Ctrl+wheel is still the page's own wheel event.
        assert report_of(site, "wheel")["ctrlKey"] is True
    else:
        for _ in range(3):
            app.key(*keys)
    app.key("a")
    scale = report_of(site, "scale")
    assert (scale["dpr"], scale["width"], scale["viewport"]) == \
        (ready["dpr"], ready["width"], ready["viewport"]) == (1, 1280, 1)


# ------------------------------------------------------------ file chooser

def wait_toplevel(app, title):
    """Waits for a visible window of the program with this exact title."""
    return app.wait_window(15, title)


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
    page = "file_input.html?guard" + ("&multiple" if multiple else "")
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
    app = start(launch, site, "file_input.html?guard" + ("&multiple" if multiple else ""))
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
        wait_until(lambda: visible_windows(app) == [app.window], 10, 0.1, "the chooser to close")
        wait_until(lambda: app.xdotool("getwindowfocus") == app.window, 10, 0.1,
                   "the program's window to have the focus")
        asked = len(site.reports)
        app.xdotool("key", "a")
        files = next_report(site, ("files",), asked)
        assert (files["doc"], sorted(files["names"])) == (ready["doc"], held)


# ------------------------------------------------------------- permissions

@pytest.fixture
def sound_server(base_env, home):
    """A sound server with a silent microphone, so the engine has a device
    to ask about (the machine has none)."""
    server = subprocess.Popen(
        ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
         "--load=module-null-source source_name=test-microphone",
         "--load=module-native-protocol-unix"],
        env=base_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: os.path.exists(os.path.join(home.runtime, "pulse", "native")), 15, 0.1,
               "the sound server")
    yield server
    server.kill()
    server.wait(timeout=10)


PROMPT = "权限请求"


def press_prompt_button(app, a11y, name):
    button = a11y.wait_node(app.pid, "button", name, window=PROMPT)
    prompt = wait_toplevel(app, PROMPT)
    app.move_to(*button.centre, window=prompt)
    app.click()


@pytest.mark.parametrize("button,answer", [("拒绝", {"error": "NotAllowedError"}),
                                           ("允许", {"granted": 1})])
def test_microphone_request_asks_the_user(launch, site, sound_server, a11y, button, answer):
    app = start(launch, site, "permissions.html?ask=microphone&guard")
    report_of(site, "ready")
    app.move_to(640, 400)
    app.key("q")
    text = a11y.wait_node(app.pid, "label", "“127.0.0.1”想要使用你的麦克风。", window=PROMPT)
    assert text.width > 0
    press_prompt_button(app, a11y, button)
    result = report_of(site, "answer")
    assert {k: result.get(k) for k in answer} == answer
    assert visible_windows(app) == [app.window]


@pytest.mark.parametrize("keys,answer", [
    (["Escape"], {"error": "NotAllowedError"}),
    # The refusal has the focus first: a stray Return grants nothing.
    (["Return"], {"error": "NotAllowedError"}),
    (["Tab", "Return"], {"granted": 1}),
], ids=["escape", "return", "tab, return"])
def test_the_prompt_takes_the_keyboard_and_answers_keys_alone(openbox, launch, site, sound_server,
                                                              keys, answer):
    app = start(launch, site, "permissions.html?ask=microphone&guard")
    report_of(site, "ready")
    screen = app.screen
    wait_until(lambda: screen.focused_window() == app.window, 10, 0.1,
               "the program's window to have the focus")
    screen.press_keys("q")
    prompt = wait_toplevel(app, PROMPT)
    wait_until(lambda: screen.focused_window() == prompt, 10, 0.1, "the prompt to have the focus")
    screen.press_keys(*keys)
    result = report_of(site, "answer")
    assert {k: result.get(k) for k in answer} == answer
    wait_until(lambda: visible_windows(app) == [app.window], 10, 0.1, "the prompt to close")


def test_a_request_during_a_navigation_to_another_site_is_refused_without_naming_it(
        launch, site, sound_server, a11y):
    # The engine's current address is the navigation's target from its start;
    # a prompt then would name the site the page is only on its way to.
    released = threading.Event()

    def held(_handler):
        released.wait(30)
        return b""
    site.route("/behaviour/held", held, status=204)
    app = start(launch, site, "permissions.html?ask=microphone&guard")
    ready = report_of(site, "ready")
    app.move_to(640, 400)
    app.key("n")
    site.wait_request("/behaviour/held")
    app.key("q")
    # Refused without a prompt: by the shell (NotAllowedError) or by the
    # engine itself, which refuses a request from an origin other than that
    # of its current address (TypeError).
    refused = report_of(site, "answer")
    assert refused["error"] in ("NotAllowedError", "TypeError") and refused["doc"] == ready["doc"]
    assert visible_windows(app) == [app.window]
    # Once the navigation has ended in nothing (the engine takes a moment to
    # hear of it: until then it refuses again), the user is asked for the
    # page on screen.
    released.set()
    for _ in range(20):
        before = len(site.reports)
        app.key("q")
        wait_until(lambda: len(visible_windows(app)) > 1 or any(
            r.get("kind") == "answer" for r in site.reports[before:]), 10, 0.05,
            "a prompt or an answer")
        if len(visible_windows(app)) > 1:
            break
    text = a11y.wait_node(app.pid, "label", "“127.0.0.1”想要使用你的麦克风。", window=PROMPT)
    assert text.width > 0
    press_prompt_button(app, a11y, "拒绝")
    assert report_of(site, "answer", error="NotAllowedError")["doc"] == ready["doc"]


@pytest.mark.parametrize("ask,answer", [("notification", {"state": "denied"}),
                                        ("geolocation", {"code": 1})])
def test_other_permissions_are_denied_without_asking(launch, site, ask, answer):
    app = start(launch, site, f"permissions.html?ask={ask}&guard")
    report_of(site, "ready")
    app.move_to(640, 400)
    app.key("q")
    result = report_of(site, "answer")
    assert {k: result.get(k) for k in answer} == answer
    assert visible_windows(app) == [app.window]


# ------------------------------------------------------------ context menu

UNWORKABLE = ("New Window", "Download", "Save", "Inspect")


def context_menu_items(app, a11y, x, y):
    app.move_to(x, y)
    app.click(3)

    def shown():
        names = [n.name for n in a11y.nodes(app.pid) if n.role == "menu item" and n.width
                 and n.window == "Quillonnet" and n.depth > 3]
        return names if any(name.startswith("Copy") for name in names) else None
    return wait_until(shown, 10, 0.2, "the context menu")


@pytest.mark.parametrize("x,kept", [(150, "Copy Link Location"), (550, "Copy Image")],
                         ids=["link", "image"])
def test_context_menu_offers_only_what_works_here(launch, site, a11y, x, kept):
    app = start(launch, site, "context_menu.html?guard")
    report_of(site, "ready")
    items = context_menu_items(app, a11y, x, 150)
    assert kept in items
    assert [item for item in items if any(word in item for word in UNWORKABLE)] == []


# ------------------------------------------------------------ drag and drop

DRAG_SOURCE = os.path.join(os.path.dirname(__file__), "tools", "drag_source.py")


def drag_file_onto_the_window(app, base_env, path):
    """Drags `path` from a file-offering window onto the program's window and
    drops it there; returns the shell's drag event lines."""
    source = subprocess.Popen([sys.executable, DRAG_SOURCE, path], env=base_env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = wait_until(lambda: app.screen.find_window(source.pid, "drag source"), 15, 0.1,
                            "the drag source")
        # In the top left corner, away from where the drop goes, in front.
        app.screen.move(window, 0, 0)
        app.screen.focus(window)
        app.move_to(100, 100, window)
        app.press()
        app.move_to(120, 120, window)  # past the drag threshold: the drag starts

        def moved_over_the_window():
            # The drag protocol answers each move before the next counts, so
            # keep moving a little until the shell reports the drag.
            app.move_to(600 + moved_over_the_window.step % 2, 400)
            moved_over_the_window.step += 1
            return "husk://drag-over" in app.stdout()
        moved_over_the_window.step = 0
        wait_until(moved_over_the_window, 15, 0.1, "the drag over the window")
        app.release()
        wait_until(lambda: "husk://drag-drop" in app.stdout(), 15, 0.1, "the drop")
    finally:
        source.kill()
        source.wait(timeout=10)
    return [line for line in app.stdout().splitlines() if "husk://drag-" in line]


def start_drop_page(launch, site, base_env):
    # The shell's drag events go to standard output with husk debugging on.
    app = start(launch, site, "drop.html?guard", env=dict(base_env, G_MESSAGES_DEBUG="husk"))
    return app, report_of(site, "ready")


def test_a_dropped_file_is_the_shells_and_changes_nothing_in_the_page(launch, site, base_env, home):
    dropped = os.path.join(home.root, "dropped-file.txt")
    with open(dropped, "w") as f:
        f.write("dropped")
    app, ready = start_drop_page(launch, site, base_env)
    events = drag_file_onto_the_window(app, base_env, dropped)
    assert "husk://drag-enter" in events[0] and json.dumps(dropped) in events[0]
    # Positions are in the page's pixels: the drag is well inside the view.
    for line in events:
        if '"position"' in line:
            at = json.loads(line[line.index("{"):])["position"]
            assert 0 < at["x"] < 1280 and 0 < at["y"] < 800, line
    drop = next(line for line in events if "husk://drag-drop" in line)
    assert f'"paths":[{json.dumps(dropped)}]' in drop
    assert not any("husk://drag-leave" in line for line in events)
    # The engine would have shown the file in place of the page.
    still_shown(app, site, ready["doc"], by_click=True)
    # Not even the drag's arrival reaches the page.
    assert [r["type"] for r in site.reports if r["kind"] == "drag-event"] == []

