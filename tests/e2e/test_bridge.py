"""The script bridge in the real program: pages of the fixture service call
commands through `__HUSK_INTERNALS__.invoke`, the command gate decides,
`open_in_browser` hands addresses to the user's default application, and
hostile pages cannot break any of it.

The default application is a recording program registered for the test's
own HOME the way a desktop registers one: a desktop entry and mimeapps.list."""
import glob
import json
import os
import sys
import threading
import time
from urllib.parse import quote

import pytest

from harness import CONFIG, children_named, wait_until
from pages import ACL, click_centre, report_of, start

RECORDER = os.path.join(os.path.dirname(__file__), "tools", "url_recorder.py")
SCHEMES = ("http", "https", "mailto", "tel", "ftp", "file")
MISSING_URL = ("invalid args `url` for command `open_in_browser`: "
               "command open_in_browser missing required key url")


def desktop_quote(arg):
    """Quotes one Exec argument as desktop entries require."""
    escaped = "".join("\\" + c if c in '"`$\\' else c for c in arg)
    return '"' + escaped.replace("%", "%%") + '"'


class Recorder:
    """The user's default application for the schemes above, in `home`."""

    def __init__(self, home):
        self.folder = os.path.join(home.root, "records")
        os.makedirs(self.folder)
        apps = os.path.join(home.data, "applications")
        os.makedirs(apps)
        command = " ".join(desktop_quote(a) for a in (sys.executable, RECORDER, self.folder))
        with open(os.path.join(apps, "zelt-recorder.desktop"), "w") as entry:
            entry.write("[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
                        f"Exec={command} %u\n"
                        "MimeType=" + "".join(f"x-scheme-handler/{s};" for s in SCHEMES) + "\n")
        with open(os.path.join(home.config, "mimeapps.list"), "w") as mimeapps:
            mimeapps.write("[Default Applications]\n")
            for scheme in SCHEMES:
                mimeapps.write(f"x-scheme-handler/{scheme}=zelt-recorder.desktop\n")

    def records(self):
        found = []
        for path in sorted(glob.glob(os.path.join(self.folder, "*.json"))):
            with open(path, encoding="utf-8") as f:
                found.append(json.load(f))
        return found

    def opened(self):
        return [r["args"] for r in self.records()]

    def running(self):
        """Recording programs still running."""
        found = []
        for cmdline in glob.glob("/proc/[0-9]*/cmdline"):
            try:
                with open(cmdline, "rb") as f:
                    args = f.read().split(b"\0")
            except OSError:
                continue
            if self.folder.encode() in args:
                found.append(cmdline)
        return found

    def wait_idle(self, timeout=15):
        wait_until(lambda: not self.running(), timeout, what="the recording programs to finish")

    def wait_for(self, text, timeout=15):
        return wait_until(lambda: next((r for r in self.records() if r["args"] == [text]), None),
                          timeout, what=f"the default application to receive {text!r}")


@pytest.fixture
def recorder(home):
    return Recorder(home)


def start_on(launch, site, page, env=None, **params):
    """Starts the program (in `env`, else the test's own) on a fixture page of
    this folder, its first document, with `params` in its query."""
    query = "&".join(f"{k}={quote(v if isinstance(v, str) else json.dumps(v))}"
                     for k, v in params.items())
    return start(launch, site, f"/bridge/{page}?{query}", how="redirect", env=env)


def run_calls(launch, site, calls, env=None):
    """Runs the calls in a service page and returns each answer."""
    app = start_on(launch, site, "calls.html", env=env, calls=calls)
    return app, report_of(site, "calls")["results"]


def refused(name):
    return {"ok": False, "value": ACL.format(name), "isString": True}


def failed(text):
    return {"ok": False, "value": text, "isString": True}


SENTINEL = "https://sentinel.invalid/last"

WEB_ADDRESSES = [
    "https://example.com/a b?q=\"quoted\"&x='single';y=$(touch /tmp/zelt-pwned)&z=`id`",
    "http://example.com/;ls -la|cat&&echo $HOME > /tmp/zelt-pwned",
    "mailto:someone@example.com?subject=Hello there&body=a;b $(c) & d",
    "https://例え.jp/パス?q=%E4%BD%A0&r=%zz#frag ment",
]


def test_open_in_browser_hands_the_exact_text_to_the_default_application(launch, site, recorder):
    calls = [["open_in_browser", {"url": url}] for url in WEB_ADDRESSES]
    calls.append(["open_in_browser", {"url": "tel:+49 30 1234-5", "handle": 7, "extra": [1]}])
    app, results = run_calls(launch, site, calls)
    assert results == [{"ok": True, "value": None}] * len(calls)
    for url in WEB_ADDRESSES + ["tel:+49 30 1234-5"]:
        recorder.wait_for(url)
    assert sorted(recorder.opened()) == sorted([u] for u in WEB_ADDRESSES + ["tel:+49 30 1234-5"])
    assert not os.path.exists("/tmp/zelt-pwned")
    # Started detached: not our child, a session of its own, no terminal,
    # standard streams on the null device.
    for record in recorder.records():
        assert record["ppid"] != app.pid
        assert record["sid"] == record["pid"]
        assert record["terminal"] is False
        assert record["stdio"] == ["/dev/null"] * 3
        # What the program sets for its own toolkit and engine (its renderer,
        # no GL, Mesa's software rasteriser, its script heap's pace) stays
        # with it: the default browser may run the same toolkit and engine.
        # The user's own settings pass.
        given = {k: v for k, v in app.env.items() if k.startswith(("JSC_", "GSK_", "GDK_", "WEBKIT_", "LIBGL_"))}
        assert record["tuning_env"] == given


def test_addresses_outside_the_scope_open_nothing(launch, site, recorder):
    outside = ["ftp://example.com/file", "/relative/path", "relative", "", "HTTPS://example.com/",
               "file:///etc/passwd", "javascript:alert(1)", " https://example.com/"]
    calls = [["open_in_browser", {"url": url}] for url in outside]
    # Handled in order: once the last one has been opened, the others were decided.
    calls.append(["open_in_browser", {"url": SENTINEL}])
    _, results = run_calls(launch, site, calls)
    assert results == [{"ok": True, "value": None}] * len(calls)
    recorder.wait_for(SENTINEL)
    # Whatever was started before the last address has finished recording by now.
    recorder.wait_idle()
    assert recorder.opened() == [[SENTINEL]]


ATTACHING = "mailto:a@b.invalid?attach=%2Fetc%2Fpasswd"


def test_another_site_one_link_away_cannot_open_anything(launch, site, recorder, base_env):
    # The window shows whatever its links lead to: another site, reached by
    # an ordinary click, once had 26 programs started without a click of its
    # own, the last a mail composer told to attach a file.
    port = CONFIG["port"]
    other = f"http://localhost:{port}"
    addresses = WEB_ADDRESSES + [f"https://example.com/{i}" for i in range(20)] + [
        "tel:+49 30 1234-5", ATTACHING]
    calls = [["open_in_browser", {"url": url}] for url in addresses]
    calls += [["open_in_browser", {}], ["plugin:opener|open_url", {"url": SENTINEL}]]
    # Then back to the service, whose own call must still open.
    back = f"{site.base}/bridge/calls.html?calls=" + quote(json.dumps(
        [["open_in_browser", {"url": SENTINEL}]]))
    foreign = f"{other}/bridge/calls.html?calls={quote(json.dumps(calls))}&then={quote(back)}"
    site.route("/", '<!doctype html><meta charset="utf-8"><script src="/bridge/probe.js"></script>'
               f'<a id="out" href="{foreign}" style="position:fixed;inset:0">elsewhere</a>'
               '<script>probe.report({kind: "home"})</script>')
    app = start(launch, site, env=dict(base_env, G_MESSAGES_DEBUG="zelt"))
    report_of(site, "home")
    click_centre(app)
    results = report_of(site, "calls", origin=other)["results"]
    not_allowed = failed(f"Command open_in_browser not allowed for {other}: "
                         "only the service's own pages may open addresses")
    assert results == [not_allowed] * (len(addresses) + 1) + [refused("plugin:opener|open_url")]
    assert report_of(site, "calls", origin=site.base)["results"] == [{"ok": True, "value": None}]
    recorder.wait_for(SENTINEL)
    recorder.wait_idle()
    assert recorder.opened() == [[SENTINEL]]
    # Whoever asks the program why learns what was refused and to whom.
    refusals = [line for line in app.stdout().splitlines() if "open_in_browser: refused" in line]
    assert len(refusals) == len(addresses) + 1
    assert f"open_in_browser: refused {ATTACHING} from {other}/bridge/calls.html?" in refusals[-2]


def unstartable_default_application(home, scheme):
    """Makes the user's default application for `scheme` one that cannot be
    started: the folder it is to start in is not there."""
    apps = os.path.join(home.data, "applications")
    os.makedirs(apps, exist_ok=True)
    with open(os.path.join(apps, "zelt-unstartable.desktop"), "w") as entry:
        entry.write("[Desktop Entry]\nType=Application\nName=Unstartable\nNoDisplay=true\n"
                    f"Exec=true %u\nPath={UNSTARTABLE_FOLDER}\n"
                    f"MimeType=x-scheme-handler/{scheme};\n")
    with open(os.path.join(home.config, "mimeapps.list"), "w") as mimeapps:
        mimeapps.write(f"[Default Applications]\nx-scheme-handler/{scheme}=zelt-unstartable.desktop\n")


UNSTARTABLE_FOLDER = "/nonexistent/zelt-start-folder"


@pytest.mark.parametrize("debug", ["zelt", None], ids=["G_MESSAGES_DEBUG=zelt", "unset"])
def test_an_address_that_did_not_open_says_why_only_when_asked(launch, site, home, base_env, debug):
    unstartable_default_application(home, "tel")
    env = {k: v for k, v in base_env.items() if k != "G_MESSAGES_DEBUG"}
    if debug:
        env["G_MESSAGES_DEBUG"] = debug
    address = "tel:+49 30 1234-5"
    app, results = run_calls(launch, site, [["open_in_browser", {"url": address}]], env=env)
    # The page is told nothing either way.
    assert results == [{"ok": True, "value": None}]
    # The line is written before the page is answered.
    lines = [line for line in app.stdout().splitlines() if "zelt-DEBUG" in line]
    failed_to_open = [line for line in lines if f"open_in_browser: {address} did not open: " in line]
    if debug:
        assert len(failed_to_open) == 1, app.stdout()
        assert UNSTARTABLE_FOLDER in failed_to_open[0]  # the reason, as GLib gave it
    else:
        assert lines == [] and address not in app.stdout()
    assert address not in app.stderr()


def test_gate_and_argument_answers_reach_the_page_exactly(launch, site, recorder):
    calls = [
        ["plugin:window|title", {}],
        ["plugin:opener|open_url", {"url": "https://example.com/"}],
        ["plugin:window|internal_toggle_maximize", {}],
        ["plugin:__HUSK_CHANNEL__|fetch", {"id": 3}],
        ["Open_in_browser", {"url": "https://example.com/"}],
        ["open_in_browser", {}],
        ["open_in_browser", None],
        # Arguments that are not an object, and an empty name, still go
        # through the gate and to the command.
        ["open_in_browser", {"$null": 1}],
        ["open_in_browser", [SENTINEL]],
        ["open_in_browser", SENTINEL],
        ["open_in_browser", 5],
        ["plugin:opener|open_url", {"$null": 1}],
        ["plugin:opener|open_url", [SENTINEL]],
        ["", {}],
        ["open_in_browser", {"url": 5}],
        ["open_in_browser", {"url": None}],
        ["open_in_browser", {"url": [1]}],
        ["open_in_browser", {"$bytes": [104, 116, 116, 112]}],
        ["open_in_browser", {"$buffer": [104, 116, 116, 112]}],
        ["open_in_browser", {"url": SENTINEL}],
    ]
    _, results = run_calls(launch, site, calls)
    prefix = "invalid args `url` for command `open_in_browser`: "
    assert results == [
        refused("plugin:window|title"),
        refused("plugin:opener|open_url"),
        refused("plugin:window|internal_toggle_maximize"),
        # The gate lets the channel fetch through; nothing is queued for it.
        failed("no data queued for channel 3"),
        failed("Command Open_in_browser not found"),
        failed(MISSING_URL),
        failed(MISSING_URL),
        failed(MISSING_URL),
        failed(MISSING_URL),
        failed(MISSING_URL),
        failed(MISSING_URL),
        refused("plugin:opener|open_url"),
        refused("plugin:opener|open_url"),
        failed("Command  not found"),
        failed(prefix + "invalid type: integer `5`, expected a string"),
        failed(prefix + "invalid type: null, expected a string"),
        failed(prefix + "invalid type: sequence, expected a string"),
        failed(prefix + "command open_in_browser expected a value for key url "
               "but the IPC call used a bytes payload"),
        failed(prefix + "command open_in_browser expected a value for key url "
               "but the IPC call used a bytes payload"),
        {"ok": True, "value": None},
    ]
    recorder.wait_for(SENTINEL)
    # Whatever was started before the last address has finished recording by now.
    recorder.wait_idle()
    assert recorder.opened() == [[SENTINEL]]


def test_page_globals_and_frames(launch, site):
    port = CONFIG["port"]
    start_on(launch, site, "environment.html", same=f"http://127.0.0.1:{port}/bridge/frame.html",
             other=f"http://localhost:{port}/bridge/frame.html")
    env = report_of(site, "environment")
    assert env["isHusk"] is True  # the page's assignment did not change it
    assert env["isHuskWritable"] is False and env["isHuskConfigurable"] is False
    assert env["globalBridge"] == "undefined"
    assert env["labels"] == {"currentWindow": {"label": "main"},
                             "currentWebview": {"windowLabel": "main", "label": "main"}}
    assert env["invoke"] == env["transformCallback"] == env["ipcPostMessage"] == "function"
    assert env["handlerVisible"] is False
    assert env["siteIpc"] == "the site's own"
    # A call made while the document was still loading was queued and answered.
    assert env["early"] == failed("Command Open_in_browser not found")
    frames = site.wait_reports(2, lambda r: r.get("kind") == "frame")
    assert sorted(f["origin"] for f in frames) == [f"http://127.0.0.1:{port}", f"http://localhost:{port}"]
    for frame in frames:
        assert (frame["internals"], frame["isHusk"], frame["ipc"], frame["handler"]) == \
            ("undefined", "undefined", "undefined", "no handler")


def test_a_service_page_cannot_pass_as_local(launch, site, recorder):
    app = start_on(launch, site, "pretend_local.html", sentinel=SENTINEL)
    report = report_of(site, "pretend")
    # The engine keeps a page's history entries inside its own origin.
    assert report["history"] == {"pushState": "SecurityError", "replaceState": "SecurityError",
                                 "pushStateShortForm": "SecurityError"}
    assert report["address"].startswith(f"http://127.0.0.1:{CONFIG['port']}/bridge/pretend_local.html")
    assert report["results"] == [
        refused("plugin:window|title"),
        refused("plugin:opener|open_url"),
        refused("plugin:window|title"),
        refused("plugin:opener|open_url"),
        refused("plugin:window|internal_toggle_maximize"),
        {"ok": True, "value": None},
    ]
    recorder.wait_for(SENTINEL)
    recorder.wait_idle()
    assert recorder.opened() == [[SENTINEL]]


def test_bridge_answers_after_document_open(launch, site):
    app = start_on(launch, site, "reopened.html")
    report = report_of(site, "reopened")
    assert report["answer"] == failed("Command Open_in_browser not found")


def test_command_sent_while_navigating_to_a_local_page_is_remote(launch, site, recorder):
    app = start_on(launch, site, "race.html")
    site.wait_request("/bridge/race.html")
    site.route("/bridge/go", "go", content_type="text/plain")
    # Reported as the page goes away, with every answer it has had by then.
    race = report_of(site, "race")
    assert race["refused"] >= 1
    assert race["other"] == []
    # Answers to the calls read after the local page committed cannot reach
    # the old page; what they did shows at the opener. Once the program has
    # ended and every program it started has finished, nothing was opened.
    app.close()
    assert app.wait_exit() == 0
    recorder.wait_idle()
    assert recorder.opened() == []


def test_malformed_messages_are_answered_or_dropped(launch, site):
    app = start_on(launch, site, "hostile.html")
    report_of(site, "ready")
    memory = MemoryWatch(app)
    site.route("/bridge/go", "go", content_type="text/plain")
    report = report_of(site, "hostile", timeout=60)
    results = report["results"]
    invalid = "invalid IPC message: "
    assert results["tooLarge"] == {"ok": False, "value": invalid + "larger than 1048576 bytes"}
    assert results["tooDeep"] == {"ok": False, "value": invalid + "nested too deeply"}
    assert results["notJson"] == {"ok": False, "value": invalid + "not JSON"}
    assert results["noCommand"] == {"ok": False, "value": invalid + "no command name"}
    assert results["argsNotObject"] == failed("Command x not found")
    assert results["numberCommand"] == failed(invalid + "no command name")
    assert results["loneSurrogate"] == failed("Command Open_in_browser not found")
    assert results["cyclic"]["ok"] is False and results["cyclic"]["isString"] is True
    assert results["hugeArgs"] == failed(invalid + "larger than 1048576 bytes")
    assert results["after"] == failed("Command Open_in_browser not found")
    memory.settles_within(20 * 1024)
    delay = a_later_navigation_gets_the_integration_script(site)
    print(f"\n[hostile] malformed messages: all answered or dropped; "
          f"next page integrated after {delay} ms")
    memory.figures("malformed messages")
    assert app.proc.poll() is None


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS")


def settled_rss_kib(pid, samples=8, spread=1024, timeout=40):
    """The resident size once it has stopped moving: a window that has just
    shown its page keeps growing for a while (rendering, fonts, caches)."""
    history = []

    def steady():
        history.append(rss_kib(pid))
        recent = history[-samples:]
        return len(recent) == samples and max(recent) - min(recent) <= spread and recent[-1]
    return wait_until(steady, timeout, interval=0.25, what=f"memory of {pid} to settle")


class MemoryWatch:
    """Samples the resident size of the program and of its web content
    process while a hostile page does its worst, for the peak."""

    def __init__(self, app):
        self.pids = {"program": app.pid,
                     "web process": wait_until(lambda: children_named(app.pid, "WebKitWebProces"),
                                               15, 0.1, "the web content process")[0]}
        self.before = {name: settled_rss_kib(pid) for name, pid in self.pids.items()}
        self.peak = dict(self.before)
        self.done = threading.Event()
        self.thread = threading.Thread(target=self._sample, daemon=True)
        self.thread.start()

    def _sample(self):
        while not self.done.wait(0.05):
            for name, pid in self.pids.items():
                try:
                    self.peak[name] = max(self.peak[name], rss_kib(pid))
                except (OSError, AssertionError):
                    pass

    def settles_within(self, limit_kib, name="program"):
        """Waits until `name` is back within `limit_kib` of where it started."""
        self.done.set()
        self.thread.join()
        pid, start = self.pids[name], self.before[name]
        wait_until(lambda: rss_kib(pid) <= start + limit_kib, timeout=15,
                   what=f"{name} memory back within {limit_kib} KiB of {start} KiB "
                        f"(now {rss_kib(pid)} KiB)")

    def figures(self, what):
        for name, pid in self.pids.items():
            after = settled_rss_kib(pid, timeout=60)
            print(f"[hostile] {what}: {name} memory before {self.before[name] / 1024:.1f} MB, "
                  f"peak {self.peak[name] / 1024:.1f} MB, after {after / 1024:.1f} MB")


def a_later_navigation_gets_the_integration_script(site):
    """The hostile page goes to another page when asked: the integration
    script must reach it as soon as ever (the loop runs once a second)."""
    before = len(site.reports)
    site.route("/bridge/next", "next", content_type="text/plain")

    def report(kind):
        return site.wait_report(lambda r: r.get("kind") == kind and site.reports.index(r) >= before,
                                what=f"the next page's {kind!r} report")
    shown, integrated = report("shown"), report("integrated")
    delay = integrated["at"] - shown["at"]
    assert delay <= 1500, f"the next page got the integration script after {delay} ms"
    return delay


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM")


def reset_peak_rss(pid):
    """Starts the process's high-water mark of resident memory afresh, so
    that no peak between two samples goes unseen."""
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")


TOO_LARGE = "invalid IPC message: larger than 1048576 bytes"


def test_messages_over_the_limit_cost_the_program_nothing(launch, site):
    # Three of 192 MiB by each path once raised the program's peak by a
    # gigabyte before each was refused: they were copied before measured.
    huge_mib, count = 192, 3
    app = start_on(launch, site, "oversize.html", huge=str(huge_mib), count=str(count), flood="0")
    report_of(site, "ready")
    before = settled_rss_kib(app.pid)
    reset_peak_rss(app.pid)
    site.route("/bridge/go", "go", content_type="text/plain")
    report_of(site, "oversize-sent", timeout=80)
    peak = peak_rss_kib(app.pid)
    print(f"\n[hostile] {count}+1 messages of {huge_mib} MiB posted, {count} sent: program memory "
          f"{before / 1024:.1f} MB before, peak {peak / 1024:.1f} MB")
    assert peak - before <= 8 * 1024, f"the program's peak rose by {(peak - before) / 1024:.1f} MB"
    site.route("/bridge/limits", "go", content_type="text/plain")
    results = report_of(site, "oversize")["results"]
    refused = {"ok": False, "value": TOO_LARGE}
    assert results["hugeRaw"] == [refused] * count
    assert results["hugeInvoke"] == [failed(TOO_LARGE)] * count
    # At the limit and over it by one byte, as UTF-8 counts, however the
    # page's string holds its characters.
    for width in ("", "TwoBytes", "ThreeBytes", "Pairs"):
        assert results["atLimit" + width] == {"ok": False, "value": "Command x not found"}, width
        assert results["overLimit" + width] == refused, width
    assert results["wideOver"] == refused
    assert results["longAddress"] == failed(TOO_LARGE)
    assert results["after"] == failed("Command Open_in_browser not found")
    assert app.proc.poll() is None


def test_messages_within_the_limit_wait_in_the_page_not_the_program(launch, site):
    # Sent faster than the program reads them, 300 messages of 1 MiB at once
    # once raised the program's peak by 171 MB. A few are read at a time now,
    # the rest wait in the page's own process, whatever their number.
    flood = 200
    app = start_on(launch, site, "oversize.html", huge="0", count="0", flood=str(flood))
    report_of(site, "ready")
    site.route("/bridge/go", "go", content_type="text/plain")
    site.route("/bridge/limits", "go", content_type="text/plain")
    report_of(site, "oversize")
    before = settled_rss_kib(app.pid)
    reset_peak_rss(app.pid)
    site.route("/bridge/flood", "go", content_type="text/plain")
    assert report_of(site, "flood-at-limit", timeout=80)["wrong"] == 0
    peak = peak_rss_kib(app.pid)
    print(f"[hostile] {flood} messages of 1 MiB at once: program memory "
          f"{before / 1024:.1f} MB before, peak {peak / 1024:.1f} MB")
    assert peak - before <= 48 * 1024, f"the program's peak rose by {(peak - before) / 1024:.1f} MB"
    assert app.proc.poll() is None


def test_flood_of_calls_is_answered_and_memory_settles(launch, site):
    count, seconds = 10000, 10
    app = start_on(launch, site, "flood.html", count=str(count), seconds=str(seconds))
    report_of(site, "ready")
    memory = MemoryWatch(app)
    started = time.monotonic()
    site.route("/bridge/go", "go", content_type="text/plain")
    report_of(site, "burst-answered", timeout=75)
    burst_seconds = time.monotonic() - started
    flood = report_of(site, "flood", timeout=75)
    assert flood["answered"] == count
    assert flood["wrong"] == 0
    continuous = flood["continuous"]
    assert continuous["answered"] == continuous["sent"] > 0
    assert continuous["wrong"] == 0
    assert flood["after"] == failed("Command Open_in_browser not found")
    assert app.title() == "Quillonnet"  # the window still answers
    memory.settles_within(20 * 1024)
    delay = a_later_navigation_gets_the_integration_script(site)
    print(f"\n[hostile] flood: {count} calls at once answered in {burst_seconds:.2f} s; "
          f"then {continuous['answered']} calls in {seconds} s "
          f"({continuous['answered'] / seconds:.0f}/s, 64 in flight); "
          f"next page integrated after {delay} ms")
    memory.figures("flood")
    assert app.proc.poll() is None
