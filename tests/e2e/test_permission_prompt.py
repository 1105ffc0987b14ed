"""What a page may ask of the user's devices: camera and microphone in a
prompt of the shell's own, which takes the keyboard and names the site on
screen (and is not shown while the window is on its way to another site);
every other permission is denied without asking.

Fixture pages live in site/behaviour/ and report through report.js."""
import threading

import pytest

from harness import wait_until
from pages import report_of, start, visible_windows, wait_main_window_alone, wait_toplevel
from shell_texts import PROMPT_TITLE

QUESTION = "“127.0.0.1”想要使用你的麦克风。"  # the fixture site asks for the microphone


def press_prompt_button(app, a11y, name):
    button = a11y.wait_node(app.pid, "button", name, window=PROMPT_TITLE)
    prompt = wait_toplevel(app, PROMPT_TITLE)
    app.move_to(*button.centre, window=prompt)
    app.click()


@pytest.mark.parametrize("button,answer", [("拒绝", {"error": "NotAllowedError"}),
                                           ("允许", {"granted": 1})])
def test_microphone_request_asks_the_user(launch, site, sound_server, a11y, button, answer):
    app = start(launch, site, "/behaviour/permissions.html?ask=microphone&guard")
    report_of(site, "ready")
    app.move_to(640, 400)
    app.key("q")
    text = a11y.wait_node(app.pid, "label", QUESTION, window=PROMPT_TITLE)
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
    app = start(launch, site, "/behaviour/permissions.html?ask=microphone&guard")
    report_of(site, "ready")
    screen = app.screen
    wait_until(lambda: screen.focused_window() == app.window, 10, 0.1,
               "the program's window to have the focus")
    screen.press_keys("q")
    prompt = wait_toplevel(app, PROMPT_TITLE)
    wait_until(lambda: screen.focused_window() == prompt, 10, 0.1, "the prompt to have the focus")
    screen.press_keys(*keys)
    result = report_of(site, "answer")
    assert {k: result.get(k) for k in answer} == answer
    wait_main_window_alone(app, "the prompt to close")


def test_a_request_during_a_navigation_to_another_site_is_refused_without_naming_it(
        launch, site, sound_server, a11y):
    # The engine's current address is the navigation's target from its start;
    # a prompt then would name the site the page is only on its way to.
    released = threading.Event()

    def held(_handler):
        released.wait(30)
        return b""
    site.route("/behaviour/held", held, status=204)
    app = start(launch, site, "/behaviour/permissions.html?ask=microphone&guard")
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
    text = a11y.wait_node(app.pid, "label", QUESTION, window=PROMPT_TITLE)
    assert text.width > 0
    press_prompt_button(app, a11y, "拒绝")
    assert report_of(site, "answer", error="NotAllowedError")["doc"] == ready["doc"]


# The service's own page has notifications granted, without a prompt (more
# in test_notifications.py); every other permission is denied without one.
@pytest.mark.parametrize("ask,answer", [("notification", {"state": "granted"}),
                                        ("geolocation", {"code": 1})])
def test_other_permissions_are_answered_without_asking(launch, site, ask, answer):
    app = start(launch, site, f"/behaviour/permissions.html?ask={ask}&guard")
    report_of(site, "ready")
    app.move_to(640, 400)
    app.key("q")
    result = report_of(site, "answer")
    assert {k: result.get(k) for k in answer} == answer
    assert visible_windows(app) == [app.window]
