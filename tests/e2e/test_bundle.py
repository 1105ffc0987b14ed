"""The local page bundle in the real program: the service's page fetching
"husk://localhost" files, and the starter page shown in the window."""
import json
import os
import subprocess

from harness import CONFIG, wait_until, xwd_to_rgb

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


def screen_pixels(xserver):
    with open(os.path.join(xserver.fbdir, "Xvfb_screen0"), "rb") as f:
        _, _, rows = xwd_to_rgb(f.read())
    return b"".join(rows)


def clipboard(app):
    out = subprocess.run([CONFIG["x_clipboard"]], env=app.env, capture_output=True, text=True,
                         timeout=10)
    return out.stdout if out.returncode == 0 else ""


def test_local_start_page_shows_with_its_styles_and_pictures(launch, site, xserver):
    site.route("/", redirect('"husk://localhost/"'))
    app = launch()
    app.wait_window()
    site.wait_request("/")

    def styled_with_pictures():
        pixels = screen_pixels(xserver)
        window_area = 1280 * 800
        return (max(pixels.count(b) for b in BACKGROUNDS) > window_area // 2
                and pixels.count(HUSK_GOLD) > 100 and pixels.count(HUSK_CYAN) > 100
                and pixels.count(JS_YELLOW) > 1000)
    wait_until(styled_with_pictures, 20, 0.2, "the starter page's background and both logos")

    # The texts of the page, read through select-all and copy; the click
    # lands in an empty corner, away from the links.
    app.xdotool("mousemove", "--window", app.window, 40, 760)
    app.xdotool("click", "1")

    def copied():
        app.key("ctrl+a")
        app.key("ctrl+c")
        return "Welcome to Husk" in clipboard(app)
    wait_until(copied, 10, 0.3, "the starter page's heading on the clipboard")
    text = clipboard(app)
    assert "Click on the Husk logo to learn more about the framework" in text
    assert "Greet" in text


def test_local_page_has_no_global_bridge_object(launch, site):
    site.route("/", redirect('"husk://localhost/?report=" + encodeURIComponent(location.origin)'))
    app = launch(binary=CONFIG["zelt_probe"])
    app.wait_window()
    report = site.wait_report(lambda r: r.get("probe") == "local")
    assert report["href"].startswith("husk://localhost/")
    assert report["husk"] == "undefined"
