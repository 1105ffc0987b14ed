"""What a page may ask of the user's devices: camera and microphone in a
prompt of the shell's own, which takes the keyboard and names the site on
screen (and is not shown while the window is on its way to another site);
every other permission is denied without asking. One prompt at a time: a
page asking many times meets one, and a prompt whose page has gone closes.

Fixture pages live in site/behaviour/ and report through report.js."""
import os
import signal
import threading

import pytest

from harness import children_named, wait_until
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


def prompts_on_screen(app):
    return [w for w in visible_windows(app) if w != app.window]


def wait_answers(app, site, what):
    """Waits for the page's report of all its answers, watching the screen
    meanwhile; returns the answers and the most prompts seen at once."""
    most = [0]

    def answered():
        most[0] = max(most[0], len(prompts_on_screen(app)))
        return next((r for r in site.reports if r.get("kind") == "answers"), None)
    return wait_until(answered, 20, 0.05, what)["results"], most[0]


@pytest.mark.parametrize("query,count,button,answer", [
    ("times=20", 20, "拒绝", {"error": "NotAllowedError"}),
    ("times=20", 20, "允许", {"granted": 1}),
    # A flood: however many wait, the one prompt answers them.
    ("times=300", 300, "拒绝", {"error": "NotAllowedError"}),
    ("times=300", 300, "允许", {"granted": 1}),
    # The user's answer stands for the page: asked again right after it,
    # the page is answered the same without another prompt.
    ("again=5", 5, "拒绝", {"error": "NotAllowedError"}),
    ("again=5", 5, "允许", {"granted": 1}),
], ids=["20 at once, denied", "20 at once, allowed", "300 at once, denied",
        "300 at once, allowed", "again after a denial", "again after a grant"])
def test_a_page_asking_many_times_meets_one_prompt(launch, site, sound_server, a11y, query,
                                                   count, button, answer):
    app = start(launch, site, f"/behaviour/permissions.html?ask=microphone&{query}&guard")
    report_of(site, "ready")
    app.move_to(640, 400)
    app.key("q")
    a11y.wait_node(app.pid, "label", QUESTION, window=PROMPT_TITLE)
    on_screen = len(prompts_on_screen(app))
    press_prompt_button(app, a11y, button)
    answers, most = wait_answers(app, site, f"{count} answers")
    most = max(most, on_screen)
    assert most == 1, f"{most} prompts on screen at once"
    assert [{k: r.get(k) for k in answer} for r in answers] == [answer] * count
    wait_main_window_alone(app, "the prompt to close")


PAGE_THAT_LEAVES = "/behaviour/permissions.html?ask=microphone&guard&leave"


def end_web_process(app, site, _released):
    pids = wait_until(lambda: children_named(app.pid, "WebKitWebProces"), 15, 0.1,
                      "the web process")
    os.kill(pids[0], signal.SIGKILL)


def go_to_another_page(app, site, released):
    released.set()
    report_of(site, "shown", page="/behaviour/target.html?guard")


def reload(app, site, released):
    before = len(site.reports)
    released.set()
    site.wait_report(lambda r: r.get("kind") == "shown", since=before, what="the page again")


@pytest.mark.parametrize("leave,gone", [
    ("", go_to_another_page),
    ("=reload", reload),
    ("", end_web_process),
], ids=["page navigates away", "page reloads", "web process ends"])
def test_a_prompt_whose_page_has_gone_closes(launch, site, sound_server, a11y, leave, gone):
    released = threading.Event()

    def held(_handler):
        released.wait(30)
        return b""
    site.route("/behaviour/go", held)
    app = start(launch, site, PAGE_THAT_LEAVES + leave)
    report_of(site, "ready")
    app.move_to(640, 400)
    app.key("q")
    a11y.wait_node(app.pid, "label", QUESTION, window=PROMPT_TITLE)
    gone(app, site, released)
    wait_main_window_alone(app, "the prompt to close")
    released.set()
