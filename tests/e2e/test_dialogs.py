"""What comes of the dialogs and menus a page would open: alert, confirm and
prompt answer at once without a panel, a page that asks before it is left is
left anyway, printing prints nothing, and the context menu offers only what
works in this one window.

Fixture pages live in site/behaviour/ and report through report.js. Most
cases "do nothing"; each waits for a later event from the same document
(a key press answered by the page) before it checks that nothing happened."""
import pytest

from harness import wait_until
from pages import ACL, click_centre, report_of, start, still_shown, visible_windows


def test_page_dialogs_answer_at_once_without_a_panel(launch, site):
    app = start(launch, site, "/behaviour/dialogs.html?guard")
    report = report_of(site, "dialogs")
    # The report exists at all only because nothing blocked the page.
    assert report["native"] is True
    assert (report["alert"], report["confirm"], report["prompt"]) == ("undefined", False, None)
    assert visible_windows(app) == [app.window]


def test_leaving_a_page_that_asks_before_unload_goes_ahead(launch, site):
    app = start(launch, site, "/behaviour/leave.html?guard")
    report_of(site, "shown", page="/behaviour/leave.html?guard")
    click_centre(app)
    report_of(site, "shown", page="/behaviour/target.html?from=leave")
    assert visible_windows(app) == [app.window]


# -------------------------------------------------------------- printing

def test_print_does_nothing(launch, site):
    app = start(launch, site, "/behaviour/print.html?guard")
    refused = report_of(site, "print-refused")
    assert refused["reason"].endswith(ACL.format("plugin:webview|print"))
    # A frame has the engine's own print, which the shell answers with nothing.
    frame = report_of(site, "frame-printed")
    assert frame["answer"] == "undefined"
    still_shown(app, site, refused["doc"])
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
    app = start(launch, site, "/behaviour/context_menu.html?guard")
    report_of(site, "ready")
    items = context_menu_items(app, a11y, x, 150)
    assert kept in items
    assert [item for item in items if any(word in item for word in UNWORKABLE)] == []
