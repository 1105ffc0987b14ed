"""What the window and its web view do with the things a page asks of its
host: dialogs, new windows, downloads, history buttons, drops, printing,
files, permissions, menus and zoom; and the shell's own page scripts.

Fixture pages live in site/behaviour/ and report through report.js. Most
cases "do nothing"; each waits for a later event from the same document
(a key press answered by the page) before it checks that nothing happened."""
import os
import tempfile

import pytest

from harness import wait_until

ACL = "Command {} not allowed by ACL"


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


def still_shown(app, site, doc):
    """Proves that the document `doc` is still the one shown, after every
    effect of what the test did before: the page answers a key press."""
    before = len(site.reports)
    app.xdotool("mousemove", "--window", app.window, 640, 400)
    app.key("a")
    alive = site.wait_report(lambda r: r.get("kind") == "alive"
                             and site.reports.index(r) >= before, what="the page to answer a key")
    assert alive["doc"] == doc, f"another document answered: {alive}"


def click_centre(app, *modifiers):
    app.xdotool("mousemove", "--window", app.window, 640, 400)
    for key in modifiers:
        app.xdotool("keydown", key)
    app.xdotool("click", "1")
    for key in reversed(modifiers):
        app.xdotool("keyup", key)


def requested(site, path):
    return [r for r in site.requests if r["path"].split("?")[0] == path]


def visible_windows(app):
    out = app.xdotool("search", "--onlyvisible", "--pid", app.pid, "--name", ".")
    return out.split()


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
