"""The local page bundle in the real program: the service's page fetching
"husk://localhost" files, and the starter page shown in the window."""
import json
import os
import time

import pytest

from harness import CONFIG, WindowManagerStandIn, wait_until
from pages import start

SOURCES = os.path.join(CONFIG["source_dir"], "src")


def source(key):
    with open(SOURCES + key, encoding="utf-8") as f:
        return f.read()


def redirect(target_expression):
    """A home page that sends the window on to the address the script gives."""
    return f"<!doctype html><script>location.replace({target_expression});</script>"


def fetch_page(base, urls):
    query = "&".join("u=" + u.replace("%", "%25") for u in urls)
    return json.dumps(f"{base}/bundle/fetch.html?{query}")


# Address fetched, file of src/ it must give, type it must carry.
FETCHED = [
    ("husk://localhost/main.js", "/main.js", "text/javascript"),
    ("husk://localhost/assets/husk.svg", "/assets/husk.svg", "image/svg+xml"),
    ("husk://localhost/assets%2Fjavascript.svg", "/assets/javascript.svg", "image/svg+xml"),
    ("husk://localhost/styles.css?v=3", "/styles.css", "text/css"),
    ("husk://localhost/Main.js", "/index.html", "text/html"),
]


def test_service_page_fetches_local_files(launch, site):
    site.route("/", redirect(fetch_page(site.base, [url for url, _, _ in FETCHED])))
    app = launch()
    app.wait_window()
    report = site.wait_report(lambda r: "results" in r)
    assert report["origin"] == site.base
    for (url, key, kind), result in zip(FETCHED, report["results"], strict=True):
        assert result.get("error") is None, result
        assert (result["url"], result["status"], result["type"]) == (url, 200, kind)
        assert result["body"] == source(key), url


def test_fetch_from_another_origin_is_refused(launch, site):
    # The answers allow the origin of the window's first address only; the
    # same site under another host name is another origin.
    other = f"http://localhost:{CONFIG['port']}"
    site.route("/", redirect(fetch_page(other, ["husk://localhost/main.js"])))
    app = launch()
    app.wait_window()
    report = site.wait_report(lambda r: "results" in r)
    assert report["origin"] == other
    [result] = report["results"]
    assert "error" in result and "body" not in result, result


# Colours that only the bundle's style sheet and pictures put on the screen.
BACKGROUNDS = (bytes.fromhex("f6f6f6"), bytes.fromhex("2f2f2f"))  # light, dark scheme
HUSK_GOLD, HUSK_CYAN, JS_YELLOW = (bytes.fromhex(c) for c in ("ffc131", "24c8db", "f7df1e"))


def screen_pixels(screen):
    _, _, rows = screen.pixels()
    return b"".join(rows)


def start_local_start_page(launch, site):
    site.route("/", redirect('"husk://localhost/"'))
    app = start(launch, site)
    site.wait_request("/")
    return app


def test_local_start_page_shows_with_its_styles_and_pictures(launch, site, screen):
    start_local_start_page(launch, site)

    def styled_with_pictures():
        pixels = screen_pixels(screen)
        window_area = 1280 * 800
        return (max(pixels.count(b) for b in BACKGROUNDS) > window_area // 2
                and pixels.count(HUSK_GOLD) > 100 and pixels.count(HUSK_CYAN) > 100
                and pixels.count(JS_YELLOW) > 1000)
    wait_until(styled_with_pictures, 20, 0.2, "the starter page's background and both logos")


def test_local_start_page_texts(launch, site):
    app = start_local_start_page(launch, site)
    # The texts of the page, read through select-all and copy; the click
    # lands in an empty corner, away from the links.
    app.move_to(40, 760)
    app.click()

    def copied():
        app.key("ctrl+a")
        app.key("ctrl+c")
        return "Welcome to Husk" in (app.screen.clipboard() or "")
    wait_until(copied, 10, 0.3, "the starter page's heading on the clipboard")
    text = app.screen.clipboard()
    assert "Click on the Husk logo to learn more about the framework" in text
    assert "Greet" in text


def test_local_page_has_no_global_bridge_object(launch, site):
    site.route("/", redirect('"husk://localhost/?report=" + encodeURIComponent(location.origin)'))
    app = launch(binary=CONFIG["zelt_probe"])
    app.wait_window()
    report = site.wait_report(lambda r: r.get("probe") == "local")
    assert report["href"].startswith("husk://localhost/")
    assert report["husk"] == "undefined"


def open_local_probe(site, **query):
    """The service's home page goes on to the probe's local page, which
    reports to the fixture site; `query` adds the probe's options."""
    extra = "".join(f'+ "&{key}=" + encodeURIComponent({json.dumps(value)})'
                    for key, value in query.items())
    site.route("/", redirect('"husk://localhost/?report=" + encodeURIComponent(location.origin)'
                             + extra))


LOCAL_CALLS = [
    # Granted to the program's local pages: read-only window, view and app facts.
    (["plugin:window|title", {}], {"ok": True, "value": "Quillonnet"}),
    (["plugin:window|is_maximized", {}], {"ok": True, "value": False}),
    (["plugin:app|name", {}], {"ok": True, "value": "Quillon"}),
    (["plugin:app|version", {}], {"ok": True, "value": "0.1.0"}),
    (["plugin:webview|get_all_webviews", {}],
     {"ok": True, "value": [{"label": "main", "windowLabel": "main"}]}),
    # Not granted even to local pages.
    (["plugin:window|start_dragging", {}],
     {"ok": False, "value": "Command plugin:window|start_dragging not allowed by ACL"}),
    (["plugin:window|close", {}],
     {"ok": False, "value": "Command plugin:window|close not allowed by ACL"}),
    # Granted, but held to the opener's scope and the command's arguments.
    (["plugin:opener|open_url", {"url": "ftp://example.com/"}],
     {"ok": False, "value": "Not allowed to open url ftp://example.com/"}),
    (["open_in_browser", {"url": 5}],
     {"ok": False, "value": "invalid args `url` for command `open_in_browser`: "
                            "invalid type: integer `5`, expected a string"}),
]


def test_a_local_page_gets_the_commands_granted_to_it(launch, site):
    open_local_probe(site, commands=json.dumps([call for call, _ in LOCAL_CALLS]))
    app = launch(binary=CONFIG["zelt_probe"])
    app.wait_window()
    report = site.wait_report(lambda r: r.get("probe") == "commands")
    assert report["results"] == [answer for _, answer in LOCAL_CALLS]


DOUBLE_CLICK_TIME = 0.5
MAX = "state add _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ"
UNMAX = "state remove _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ"


@pytest.mark.x11_only(WindowManagerStandIn.X11_ONLY)
def test_a_double_click_on_a_local_drag_region_toggles_maximize(launch, site, window_manager):
    open_local_probe(site, drag="1")
    app = launch(binary=CONFIG["zelt_probe"])
    app.wait_window()
    site.wait_report(lambda r: r.get("probe") == "drag-ready")
    seen = len(window_manager.lines)
    app.move_to(640, 400)

    def state_reported(maximized, after):
        return next((i for i, r in enumerate(site.reports) if i >= after
                     and r.get("probe") == "maximized" and r["value"] == maximized), None)
    for request in (MAX, UNMAX):
        after = len(site.reports)
        # Under Xvfb a double click now and then reaches the page as two
        # single clicks, so a lost one is tried again; each waits out GTK's
        # double-click time (400 ms) first, or it would count as the third
        # and fourth click of the one before.
        for _ in range(3):
            time.sleep(DOUBLE_CLICK_TIME)
            app.click(repeat=2)
            try:
                wait_until(lambda: state_reported(request == MAX, after) is not None, 3, 0.05,
                           "the page to see the window's new state")
                break
            except AssertionError:
                continue
        seen = window_manager.wait_line(app.window, request, seen)
        assert state_reported(request == MAX, after) is not None
