"""What the pointer and the keys do to the window rather than to the page:
drag regions ask the shell (which refuses the service), the page cannot be
zoomed, and a file dropped on the window is the shell's and changes nothing
in the page.

Fixture pages live in site/behaviour/ and report through report.js. Most
cases "do nothing"; each waits for a later event from the same document
(a key press answered by the page) before it checks that nothing happened."""
import json
import os
import subprocess
import sys

import pytest

from harness import wait_until
from pages import ACL, report_of, start, still_shown


@pytest.mark.parametrize("x,clicks,expected", [
    (320, 1, ["plugin:window|start_dragging"]),
    (320, 2, ["plugin:window|start_dragging", "plugin:window|internal_toggle_maximize"]),
    (960, 2, []),  # data-husk-drag-region="false"
])
def test_drag_regions_ask_the_shell_which_refuses_the_service(launch, site, x, clicks, expected):
    app = start(launch, site, "/behaviour/drag_region.html?guard")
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


@pytest.mark.parametrize("keys,wheel", [
    (("ctrl",), "4"),
    (("ctrl",), "5"),
    (("ctrl+plus",), None),
    (("ctrl+equal",), None),
    (("ctrl+minus",), None),
])
def test_the_page_cannot_be_zoomed(launch, site, keys, wheel):
    app = start(launch, site, "/behaviour/zoom.html?guard")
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


def test_a_dropped_file_is_the_shells_and_changes_nothing_in_the_page(launch, site, base_env, home):
    dropped = os.path.join(home.root, "dropped-file.txt")
    with open(dropped, "w") as f:
        f.write("dropped")
    # The shell's drag events go to standard output with husk debugging on.
    app = start(launch, site, "/behaviour/drop.html?guard",
                env=dict(base_env, G_MESSAGES_DEBUG="husk"))
    ready = report_of(site, "ready")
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
