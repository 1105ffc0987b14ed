"""The page-integration script in the real engine, and the loop that keeps it
installed: fixture pages of the service watch what arrives in them and report
to the fixture site."""
import os
import threading
import time
from urllib.parse import quote

import pytest

from harness import CONFIG, SITE_DIR
from pages import home_goes_to, start
from harness import wait_until

PAGES = os.path.join(SITE_DIR, "integration")
PROBE_TAG = '<script src="probe.js"></script>'
PARENT_DOMAIN = "127.0.0.1"  # the e2e build's parent domain


def page_body(name):
    """A fixture page with the probe inlined: an inline first script runs
    before any evaluation can reach the new document, which a script still
    being fetched might not."""
    with open(os.path.join(PAGES, name), encoding="utf-8") as f:
        html = f.read()
    with open(os.path.join(PAGES, "probe.js"), encoding="utf-8") as f:
        probe = f.read()
    return html.replace(PROBE_TAG, "<script>" + probe + "</script>")


def serve_pages(site):
    for name in os.listdir(PAGES):
        if name.endswith(".html"):
            site.route("/integration/" + name, page_body(name))


def start_at(launch, site, path):
    """Starts the program with `path` of the fixture pages as its first
    document: the integration script arrives at its commit."""
    serve_pages(site)
    return start(launch, site, "/integration/" + path, how="redirect")


def probe_event(site, event, timeout=20.0):
    """Waits for what probe.js reports of an event in the page."""
    return site.wait_report(lambda r: r.get("event") == event, timeout=timeout, what=event)


# ---------------------------------------------------------------- installation

DIALOG_SELECTORS = [
    ".__tm_overlay", ".__tm_overlay.__tm_show", ".__tm_box", ".__tm_overlay.__tm_show .__tm_box",
    ".__tm_msg", ".__tm_btns", ".__tm_btn", ".__tm_btn:hover", ".__tm_btn_cancel",
    ".__tm_btn_cancel:hover",
]
ALL_REPLACED = {"alert": True, "confirm": True, "prompt": False, "print": False, "open": True,
                "submit": True}
NONE_REPLACED = dict.fromkeys(ALL_REPLACED, False)


@pytest.mark.parametrize("case, installs, styles, replaced", [
    ("fresh", 1, 1, ALL_REPLACED),
    ("frame", 1, 1, ALL_REPLACED),
    ("nohead", 1, 0, ALL_REPLACED),
    ("one", 0, 0, NONE_REPLACED),
    ("text", 0, 0, NONE_REPLACED),
    ("object", 0, 0, NONE_REPLACED),
    ("true", 0, 0, NONE_REPLACED),
])
def test_installs_once_per_document(launch, site, case, installs, styles, replaced):
    start_at(launch, site, "install.html?case=" + case)
    seen = probe_event(site, "install")
    assert seen["reads"] >= 4, seen
    assert seen["installs"] == installs, seen
    assert seen["activations"] == installs
    assert seen["clickCaptures"] == 2 * installs
    assert seen["replaced"] == replaced
    # Nothing but the guard (which the probe already holds) becomes global.
    assert seen["newGlobals"] == []
    assert len(seen["styles"]) == styles
    assert seen["errors"] == []
    if styles:
        (style,) = seen["styles"]
        assert style["inHead"]
        assert [rule.split(" {")[0] for rule in style["rules"]] == DIALOG_SELECTORS
    if case == "nohead":
        # The dialog still comes, unstyled, at the end of the body.
        assert seen["overlay"] == {"isOverlay": True, "position": "static"}
    if case == "frame":
        assert seen["frameReads"] == 0, seen


# --------------------------------------------------------------------- dialogs

def logged(kind, value_type, text):
    return [[{"type": "string", "text": "[Husk] " + kind + ":", "isNull": False},
             {"type": value_type, "text": text, "isNull": text == "null"}]]


UNDEFINED = {"type": "undefined", "text": "undefined", "isNull": False}
FALSE = {"type": "boolean", "text": "false", "isNull": False}


@pytest.mark.parametrize("call, result, message, log", [
    ("alert()", UNDEFINED, "", logged("alert", "undefined", "undefined")),
    ("alert(0)", UNDEFINED, "", logged("alert", "number", "0")),
    ("alert(false)", UNDEFINED, "", logged("alert", "boolean", "false")),
    ("alert(null)", UNDEFINED, "", logged("alert", "object", "null")),
    ("alert(NaN)", UNDEFINED, "", logged("alert", "number", "NaN")),
    ("alert('')", UNDEFINED, "", logged("alert", "string", "")),
    ("alert(5)", UNDEFINED, "5", logged("alert", "number", "5")),
    ("alert('<b>bold</b> &amp;')", UNDEFINED, "<b>bold</b> &amp;",
     logged("alert", "string", "<b>bold</b> &amp;")),
    ("confirm('继续？')", FALSE, "继续？", logged("confirm", "string", "继续？")),
    ("confirm(0)", FALSE, "", logged("confirm", "number", "0")),
])
def test_dialog_calls_return_at_once(launch, site, call, result, message, log):
    start_at(launch, site, "dialogs.html?call=" + quote(call))
    seen = probe_event(site, "dialogs")
    # The call returned before anyone answered, with its dialog already on
    # the page (shown only on a later frame).
    assert seen["result"] == result
    assert seen["atReturn"] == ["__tm_overlay"]
    assert seen["logs"] == log
    (dialog,) = seen["dialogs"]
    assert dialog["message"] == message
    assert dialog["messageIsText"]
    buttons = [(b["cls"], b["text"]) for b in dialog["buttons"]]
    if call.startswith("confirm"):
        assert buttons == [("__tm_btn __tm_btn_cancel", "取消"), ("__tm_btn", "确定")]
    else:
        assert buttons == [("__tm_btn", "确定")]


LOOK = {
    "overlay": {"position": "fixed", "top": "0px", "left": "0px", "background-color":
                "rgba(0, 0, 0, 0.35)", "z-index": "999999", "display": "flex",
                "align-items": "center", "justify-content": "center",
                "transition-property": "opacity", "transition-duration": "0.15s"},
    "box": {"background-color": "rgb(255, 255, 255)", "border-top-left-radius": "10px",
            "padding-top": "20px", "padding-left": "24px", "min-width": "220px",
            "max-width": "360px", "box-shadow": "rgba(0, 0, 0, 0.15) 0px 4px 24px 0px",
            "font-family": "-apple-system, sans-serif", "overflow-y": "auto",
            "transition-property": "transform", "transition-duration": "0.15s"},
    "msg": {"font-size": "14px", "color": "rgb(51, 51, 51)", "line-height": "21px",
            "margin-bottom": "16px", "word-break": "break-all"},
    "btns": {"text-align": "right"},
    "ok": {"border-top-style": "none", "border-top-left-radius": "6px", "padding-top": "7px",
           "padding-left": "22px", "font-size": "13px", "cursor": "pointer",
           "background-color": "rgb(22, 119, 255)", "color": "rgb(255, 255, 255)"},
    "cancel": {"background-color": "rgb(153, 153, 153)", "margin-right": "8px"},
}


def test_dialog_structure_and_look(launch, site):
    start_at(launch, site, "dialogs.html?call=" + quote("confirm('look')"))
    (dialog,) = probe_event(site, "dialogs")["dialogs"]
    assert dialog["overlay"] == "DIV.__tm_overlay __tm_show"
    assert dialog["atEndOfBody"]
    assert dialog["box"] == "DIV.__tm_box/2"
    assert (dialog["msg"], dialog["row"]) == ("DIV.__tm_msg", "DIV.__tm_btns")
    # Actions are the buttons' onclick properties, not markup.
    assert [(b["tag"], b["onclick"], b["listeners"]) for b in dialog["buttons"]] == \
        [("BUTTON", True, None)] * 2
    for part, expected in LOOK.items():
        assert {k: dialog["look"][part][k] for k in expected} == expected, part


@pytest.mark.parametrize("call, answer, which, remaining", [
    ("alert('one'); alert('two'); alert('three')", "ok", 1, ["one", "three"]),
    ("alert('one'); alert('two'); alert('three')", "ok", -1, ["one", "two"]),
    ("alert('one'); alert('two'); alert('three')", "ok", 0, ["two", "three"]),
    ("confirm('sure?')", "ok", -1, []),
    ("confirm('sure?')", "cancel", -1, []),
    ("alert('a'); confirm('b')", "cancel", -1, ["a"]),
])
def test_answering_removes_only_its_own_dialog(launch, site, call, answer, which, remaining):
    query = "call=%s&answer=%s&which=%d" % (quote(call), answer, which)
    start_at(launch, site, "dialogs.html?" + query)
    seen = probe_event(site, "dialogs")
    messages = [d["message"] for d in seen["dialogs"]]
    # Stacked in the order of the calls, the latest on top.
    assert messages == [m for m in ("one", "two", "three", "sure?", "a", "b") if m in messages]
    assert seen["onTop"] == messages[-1]
    # Closing first fades (the show class goes at once), then removes.
    assert seen["afterClick"] == {"attached": True, "shown": False}
    assert seen["removedAfterMs"] >= 140
    assert seen["remaining"] == remaining
    # Neither answer reaches the page: no log line, no error.
    assert seen["logsAfterAnswer"] == 0
    assert seen["errors"] == []


# ---------------------------------------------------------------------- logout

LOGOUT_COOKIE = ("Authorization=; expires=Thu, 01 Jan 1970 00:00:01 GMT; domain=."
                 + PARENT_DOMAIN + "; path=/;")
ENDPOINT = "/vip/a/logout?callback=_logout"


@pytest.mark.parametrize("click", ["logoutBtn", "logoutChild", "logoutLink"])
@pytest.mark.parametrize("answer", ["cancel", "ok"])
def test_logout_asks_first(launch, site, click, answer):
    site.route("/vip/a/logout", "probe.beacon({event: 'endpoint-ran'});", "text/javascript")
    start_at(launch, site, "logout.html?click=%s&answer=%s" % (click, answer))
    seen = probe_event(site, "logout")
    # The click stops at document: the site's handlers (and the link's
    # navigation) never see it, whether it is answered or not.
    assert seen["defaultPrevented"]
    assert seen["siteSaw"] == seen["siteSawAtEnd"] == []
    assert seen["dialogs"] == 1
    assert seen["message"] == "确定要退出登录吗？"
    assert seen["buttons"] == ["取消", "确定"]
    assert seen["closing"] and seen["removed"]
    assert seen["errors"] == []
    if answer == "ok":
        assert seen["scripts"] == [{"src": site.base + ENDPOINT, "inBody": True}]
        assert seen["cookieWrites"] == [LOGOUT_COOKIE]
        assert site.wait_request("/vip/a/logout")["path"] == ENDPOINT
        probe_event(site, "endpoint-ran")
    else:
        assert seen["scripts"] == [] and seen["cookieWrites"] == []
        assert not any(r["path"].startswith("/vip/") for r in site.requests)
    assert not any(r.get("event") == "pagehide" for r in site.reports)


EVIL = f"http://localhost:{CONFIG['port']}/evil"
NOT_A_STRING = [
    ("missing", "none"),
    # Markup alone makes a global of the name: without a string the logout
    # would load a script of the markup's choosing into the service's origin.
    ("an element", f'<a id="vip_url" href="{EVIL}">x</a>'),
    ("a named frame", f'<iframe name="vip_url" src="{EVIL}"></iframe>'),
    ("a form", f'<form id="vip_url" action="{EVIL}"></form>'),
]


@pytest.mark.parametrize("vip", [v for _, v in NOT_A_STRING], ids=[i for i, _ in NOT_A_STRING])
def test_logout_without_a_vip_url_string_leaves_the_cookie(launch, site, vip):
    start_at(launch, site, "logout.html?click=logoutChild&answer=ok&vip=" + quote(vip))
    seen = probe_event(site, "logout")
    # The dialog started closing before the logout gave up.
    assert seen["closing"] and seen["removed"]
    assert seen["scripts"] == [] and seen["cookieWrites"] == []
    if vip == "none":
        assert len(seen["errors"]) == 1 and "vip_url" in seen["errors"][0]
    else:
        assert seen["errors"] == []
    assert not any("/a/logout" in r["path"] for r in site.requests)


# ----------------------------------------------------------------------- links

def link(attrs, inner="<span id=t>go</span>"):
    return "<a %s>%s</a>" % (attrs, inner)


NAVIGATES = [
    ("relative href", link('target="_blank" href="landing.html?from=relative"'), "script",
     "?from=relative"),
    ("click on the link itself", link('id=t target="_blank" href="landing.html?from=self"', "go"),
     "script", "?from=self"),
    ("root-relative href", link('target="_blank" href="/integration/landing.html?from=root"'),
     "script", "?from=root"),
    ("nested element", link('target="_blank" href="landing.html?from=nested"',
                            "<b><i id=t>deep</i></b>"), "script", "?from=nested"),
    ("ctrl held", link('target="_blank" href="landing.html?from=ctrl"'), "ctrl", "?from=ctrl"),
    ("middle button", link('target="_blank" href="landing.html?from=middle"'), "middle",
     "?from=middle"),
]


@pytest.mark.parametrize("markup, how, query", [row[1:] for row in NAVIGATES],
                         ids=[row[0] for row in NAVIGATES])
def test_new_window_link_navigates_the_window(launch, site, markup, how, query):
    start_at(launch, site, "links.html?how=%s&markup=%s" % (how, quote(markup)))
    arrived = site.wait_report(lambda r: r.get("event") == "arrived" and r["page"] ==
                               "/integration/landing.html", what="arrival at the link's address")
    assert arrived["query"] == query
    assert arrived["referrer"].startswith(site.base + "/integration/links.html")
    # Stopped at document: the site's bubble listener never saw the click.
    assert not any(r.get("event") == "site-saw-click" for r in site.reports)


LEFT_ALONE = [
    ("upper-case target", link('target="_BLANK" href="landing.html?from=upper"')),
    ("javascript href", link('target="_blank" href="javascript:void(0)"')),
    ("empty href", link('target="_blank" href=""')),
    ("no href", link('target="_blank"')),
    ("named target", link('target="other" href="landing.html?from=named"')),
    ("no target", link('href="landing.html?from=none"')),
    ("svg link", '<svg width="40" height="40"><a target="_blank" href="landing.html?from=svg">'
                 '<text id=t x="0" y="20">go</text></a></svg>'),
    ("not a link", '<span id=t>text</span>'),
]


@pytest.mark.parametrize("markup", [row[1] for row in LEFT_ALONE], ids=[row[0] for row in LEFT_ALONE])
def test_other_links_are_left_alone(launch, site, markup):
    start_at(launch, site, "links.html?how=script&markup=" + quote(markup))
    seen = probe_event(site, "links")
    # The click went on to the site, not cancelled by the script.
    assert seen["siteSaw"] == [{"defaultPrevented": False}]
    assert not any(r["path"].startswith("/integration/landing.html") for r in site.requests)


def test_user_click_on_new_window_link(launch, site):
    """A real mouse click, as the user makes it."""
    cover = 'style="position:fixed;inset:0;display:block" target="_blank" ' \
            'href="landing.html?from=user"'
    app = start_at(launch, site, "links.html?how=user&markup=" + quote(link(cover)))
    probe_event(site, "links-ready")
    width, height = app.geometry()
    app.move_to(width // 2, height // 2)
    app.click()
    arrived = probe_event(site, "arrived")
    assert (arrived["page"], arrived["query"]) == ("/integration/landing.html", "?from=user")


# ------------------------------------------------------------------ window.open

NULL = {"type": "object", "text": "null", "isNull": True}


def opened(url, target, features):
    """A call of the saved open function, always with all three arguments."""
    return {"url": url, "target": target, "features": features, "count": 3, "self": True}


# call, extra query, result, saved-open calls, where the window goes (None: stays)
POPUPS = [
    ("no argument", "window.open()", "", NULL, [], None),
    ("empty text", "window.open('')", "", NULL, [], None),
    ("URL object", "window.open(new URL('landing.html?from=url', location.href))", "", NULL, [],
     None),
    ("number", "window.open(5)", "", NULL, [], None),
    ("javascript address", "window.open('javascript:1', 'x', 'y')", "", "sentinel",
     [opened("javascript:1", "x", "y")], None),
    ("javascript address alone", "window.open('javascript:void(0)')", "", "sentinel",
     [opened("javascript:void(0)", None, None)], None),
    ("features", "window.open('landing.html?from=features', '_blank', 'width=300')", "", NULL,
     [opened("landing.html?from=features", "_blank", "width=300")], None),
    ("features, named target", "window.open('landing.html?from=f', 'other', 'popup')", "", NULL,
     [opened("landing.html?from=f", "_blank", "popup")], None),
    ("features, saved open throws", "window.open('landing.html?from=t', '_blank', 'a=1')",
     "&open=throws", NULL, [opened("landing.html?from=t", "_blank", "a=1")], None),
    ("features, page bridge global", "window.open('landing.html?from=g', '', 'a=1')",
     "&bridge=global", NULL, [], None),
    ("address alone", "window.open('landing.html?from=alone')", "", NULL, [], "?from=alone"),
    ("blank target, no features", "window.open('landing.html?from=blank', '_blank')", "", NULL,
     [], "?from=blank"),
    ("self target, empty features", "window.open('landing.html?from=self', '_self', '')", "",
     NULL, [], "?from=self"),
]


@pytest.mark.parametrize("call, extra, result, calls, goes_to", [row[1:] for row in POPUPS],
                         ids=[row[0] for row in POPUPS])
def test_window_open(launch, site, call, extra, result, calls, goes_to):
    start_at(launch, site, "popups.html?call=" + quote(call) + extra)
    seen = probe_event(site, "popups")
    assert "threw" not in seen
    if result == "sentinel":
        assert seen["isSentinel"]
    else:
        assert seen["result"] == result
    assert seen["openCalls"] == calls
    assert seen["errors"] == []
    if "bridge=global" in extra:
        # Only where the page itself provides the global object.
        assert seen["invoked"] == [{"name": "open_in_browser",
                                    "args": {"url": "landing.html?from=g"}}]
    if goes_to is None:
        stayed = site.wait_report(lambda r: r.get("event") == "popups" and r["stayed"],
                                  what="the page still there two passes later")
        assert stayed["openCalls"] == calls
        assert not any(r["path"].startswith("/integration/landing.html") for r in site.requests)
    else:
        arrived = probe_event(site, "arrived")
        assert (arrived["page"], arrived["query"]) == ("/integration/landing.html", goes_to)


# ------------------------------------------------------------------------ forms

# how the form is sent, its target, its target afterwards, whether the
# submission reaches the window (a new-window one is refused by the view)
FORMS = [
    ("submit", "_blank", "_self", True),
    ("submit", "_BLANK", "_self", True),
    ("submit", "_Blank", "_self", True),
    ("submit", None, None, True),
    ("submit", "", "", True),
    ("submit", "_self", "_self", True),
    ("submit", "_top", "_top", True),
    ("submit", "other", "other", False),
    ("requestSubmit", "_blank", "_blank", False),
    ("button", "_blank", "_blank", False),
]


@pytest.mark.parametrize("how, target, after, navigates", FORMS)
def test_form_submit(launch, site, how, target, after, navigates):
    query = "how=" + how + ("" if target is None else "&target=" + quote(target))
    start_at(launch, site, "forms.html?" + query)
    seen = probe_event(site, "forms")
    assert seen["overrideFound"]
    assert seen["targetAfter"] == after
    # Only a script call of submit goes through the override (and from it to
    # the saved submit, with the target already changed).
    assert seen["submitCalls"] == ([{"target": after}] if how == "submit" else [])
    if how == "submit":
        assert seen["returned"] == UNDEFINED
    assert seen["errors"] == []
    if navigates:
        arrived = probe_event(site, "arrived")
        assert (arrived["page"], arrived["query"]) == ("/integration/landing.html", "?from=form")
    else:
        site.wait_report(lambda r: r.get("event") == "forms" and r["stayed"],
                         what="the page still there two passes later")
        assert not any(r["path"].startswith("/integration/landing.html") for r in site.requests)


# ---------------------------------------------------------------- the loop

def test_first_installation_waits_a_second_then_one_pass_a_second(launch, site):
    serve_pages(site)
    home_goes_to(site, "/integration/install.html?case=fresh", "redirect")
    launched = time.time()
    start(launch, site)
    seen = probe_event(site, "install")
    assert seen["installs"] == 1
    # The loop sleeps a second before each pass, the first included, so the
    # k-th evaluation cannot come sooner than k seconds after the launch
    # (a busy machine only delays them).
    walls = [t / 1000.0 - launched for t in seen["readWalls"]]
    assert all(wall >= k for k, wall in enumerate(walls, start=1)), walls
    assert seen["firstInstallWall"] / 1000.0 - launched >= 1.0


@pytest.mark.parametrize("how", ["link", "blank", "assign", "form", "popup", "reload"])
def test_each_new_document_gets_the_script_within_a_pass(launch, site, how):
    start_at(launch, site, "nav.html?how=" + how)
    probe_event(site, "nav-installed")
    expected = 2 if how == "reload" else 1
    landed = site.wait_reports(expected, lambda r: r.get("event") == "landed-installed")
    assert [r["reloaded"] for r in landed] == [False, True][:expected]
    for seen in landed:
        assert seen["query"].startswith("?from=" + how)
        # The first evaluation to reach the new document installs it, within
        # a pass of the loop from the document's first script.
        assert seen["installs"] == 1 and seen["readsBefore"] == 0
        assert seen["installedAt"] - seen["firstScript"] <= 1500


# The engine's log (JSC_logGC, which it reads from the environment its web
# process inherits) says so when a heap is collected because the page has
# allocated more than the heap allows between two collections.
COUNTED_COLLECTION = "Requesting GC because bytes allocated this cycle"
# A quiet page that, once, in one task, allocates about 4 MB of objects it
# drops at once, the way a loop of the integration script's evaluations
# adds up over half an hour.
ALLOCATING_PAGE = """<!doctype html><p>quiet</p><script>
addEventListener('load', () => {
  let junk = null;
  for (let i = 0; i < 40000; i++) junk = [i, i + 1, i + 2, i + 3, i + 4, i + 5, i + 6, i + 7];
  fetch('/__report', {method: 'POST', body: JSON.stringify({event: 'allocated', last: junk[0]})});
});
</script>"""


def test_a_quiet_page_is_collected_after_a_few_hundred_kilobytes(launch, site, base_env):
    """What each pass of the loop leaves in the page (its copy of the script,
    the code compiled for it) waits for the engine's next collection. The
    engine's timed collections are not dependable on a page that allocates
    little, so the limit on what a page may allocate between two collections
    is what bounds it: a quiet page must be collected after about a
    mebibyte of allocation, not after the engine's default 32 MiB (half an
    hour of the loop's leftovers, and more, in a page that does nothing)."""
    site.route("/", ALLOCATING_PAGE)
    app = launch(env=dict(base_env, JSC_logGC="1"))
    app.wait_window()
    site.wait_report(lambda r: r.get("event") == "allocated", what="the page's allocation")
    wait_until(lambda: COUNTED_COLLECTION in app.stderr(), 10, 0.2,
               "a collection the page's allocation asked for")


def held_response(release, seconds):
    """A home page that answers only once `release` is set or after
    `seconds`: the loop's passes meanwhile fall before the window has
    committed any document."""
    def answer(handler):
        release.wait(seconds)
        return ""
    return answer


def test_passes_before_the_first_commit_are_held_not_lost(launch, site):
    serve_pages(site)
    site.route("/", held_response(threading.Event(), 3.5),
               headers={"Location": "/integration/install.html?case=fresh"}, status=302)
    launch().wait_window()
    seen = probe_event(site, "install")
    reads = seen["readTimes"]
    # The passes held while the first page loaded are one evaluation (an
    # identical script is held once), run as the page commits: before the
    # page's first script, or just after it, never a loop pass later.
    assert not seen["nativeAlert"]
    if seen["installedBeforePage"]:
        assert seen["installs"] == 0, seen
    else:
        assert reads[0] - seen["probeStart"] < 200, (reads, seen["probeStart"])
        assert seen["installs"] == 1 and seen["activations"] == 1
        assert seen["clickCaptures"] == 2 and len(seen["styles"]) == 1
    # Later passes find the guard: the script is never installed twice.
    assert all(b - a > 900 for a, b in zip(reads[1:], reads[2:])), reads


@pytest.mark.parametrize("moment", ["first page still loading", "loop asleep"])
def test_closing_the_window_ends_the_process_at_once(launch, site, moment):
    serve_pages(site)
    release = threading.Event()
    if moment == "first page still loading":
        site.route("/", held_response(release, 30))
    else:
        home_goes_to(site, "/integration/install.html?case=fresh", "redirect")
    app = start(launch, site)
    if moment == "first page still loading":
        site.wait_request("/")
    else:
        probe_event(site, "install")
    app.close()
    try:
        assert app.wait_exit(timeout=5) == 0
    finally:
        release.set()
