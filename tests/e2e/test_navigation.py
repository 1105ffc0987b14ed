"""Where a click, a download or a history button takes the window: requests
for a new window open nothing, downloads never start and the page stays,
and the mouse's back and forward buttons reach the page, then step through
its history.

Fixture pages live in site/behaviour/ and report through report.js. Most
cases "do nothing"; each waits for a later event from the same document
(a key press answered by the page) before it checks that nothing happened."""
import os

import pytest

from pages import (ACL, click_centre, report_of, requested, start, still_shown,
                   visible_windows)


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
    page = f"/behaviour/new_window.html?case={case}" + ("" if installed else "&guard")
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
    app = start(launch, site, "/behaviour/new_window.html?case=window-open&guard")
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
    page = (f"/behaviour/download.html?case={case}" + ("&frame" if where == "frame" else "")
            + "&guard")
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
    app = start(launch, site, history_page(1))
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
    app = start(launch, site, history_page(1, 2))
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
