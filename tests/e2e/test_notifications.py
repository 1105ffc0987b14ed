"""The service's notifications on the desktop. A stand-in for the desktop's
notification server (tools/notification_server.py) owns
org.freedesktop.Notifications on the test's session bus and records what
reaches it; nothing owns org.gtk.Notifications there and the program runs
outside a sandbox, so GLib sends through that interface, as on any desktop
but GNOME's."""
import json
import os
import subprocess
import sys
from urllib.parse import quote

import pytest

from harness import CONFIG, wait_until
from pages import report_of, start, visible_windows, wait_brought_forward
from test_bridge import peak_rss_kib, reset_peak_rss, settled_rss_kib
from test_installed import no_session_bus

SERVER = os.path.join(os.path.dirname(__file__), "tools", "notification_server.py")
APP_ID = CONFIG["app_id"]
OTHER = f"http://localhost:{CONFIG['port']}"


class NotificationServer:
    """The stand-in, and what it recorded: its calls, and the notifications
    on its screen."""

    def __init__(self, env, folder):
        self.path = os.path.join(folder, "notifications.jsonl")
        self.proc = subprocess.Popen([sys.executable, SERVER, self.path], env=env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        assert self.proc.stdout.readline().strip() == "ready"

    def calls(self, call=None):
        if not os.path.exists(self.path):
            return []
        with open(self.path) as f:
            calls = [json.loads(line) for line in f]
        return [c for c in calls if call is None or c["call"] == call]

    def wait(self, what, predicate, timeout=15):
        """The first call for which `predicate` holds, once there is one."""
        found = []

        def seen():
            found[:] = [c for c in self.calls() if predicate(c)]
            return found
        wait_until(seen, timeout, 0.05, what)
        return found[0]

    def wait_notify(self, summary):
        return self.wait(f"the notification {summary!r}",
                         lambda c: c["call"] == "Notify" and c["summary"] == summary)

    def wait_closed(self, nid):
        return self.wait(f"notification {nid} to be withdrawn",
                         lambda c: c["call"] == "CloseNotification" and c["id"] == nid)

    def on_screen(self):
        """The summaries of the notifications the server shows, by id."""
        shown = {}
        for c in self.calls():
            if c["call"] == "Notify":
                shown[c["id"]] = c["summary"]
            elif c["call"] in ("CloseNotification", "invoked"):
                shown.pop(c["id"], None)
        return shown

    def invoke(self, nid, token="-"):
        """The user clicks the notification."""
        self.proc.stdin.write(f"invoke {nid} {token}\n")
        self.proc.stdin.flush()
        assert self.proc.stdout.readline().strip() == "ok"

    def stop(self):
        self.proc.kill()
        self.proc.wait(timeout=10)


@pytest.fixture
def server(base_env, home):
    stand_in = NotificationServer(base_env, home.root)
    yield stand_in
    stand_in.stop()


@pytest.fixture
def env(base_env):
    # The switches that would send GLib's notifications elsewhere (the
    # portal, another backend) are the developer's, not the user's.
    return {k: v for k, v in base_env.items()
            if k not in ("GNOTIFICATION_BACKEND", "GTK_USE_PORTAL", "GIO_USE_PORTALS")}


def page(show=(), origin="", **extra):
    query = "show=" + quote(json.dumps(list(show)))
    query += "".join(f"&{k}={quote(str(v))}" for k, v in extra.items())
    return f"{origin}/notifications/page.html?{query}"


def test_service_page_is_granted_at_once_and_its_notification_reaches_the_desktop(
        launch, site, server, env):
    start(launch, site, page([["Nouveau message", "Bonjour, ça va ?", ""]], at_once=1), env=env)
    # Read before the page asked for anything.
    seen = report_of(site, "permission")
    assert (seen["state"], seen["query"]) == ("granted", "granted")
    notify = server.wait_notify("Nouveau message")
    assert notify["body"] == "Bonjour, ça va ?"
    # Named as the application's, so the desktop groups it with Quillon,
    # and with its icon (the theme's icon of that name; the engine gives
    # the program no icon of the page's).
    assert notify["hints"]["desktop-entry"] == APP_ID
    assert notify["hints"]["image-path"] == APP_ID
    # Clickable: the desktop's default action.
    assert "default" in notify["actions"][::2]
    report_of(site, "show", title="Nouveau message")


def test_same_tag_replaces_and_close_withdraws(launch, site, server, env):
    show = [["First", "one", "chat-7"], ["Second", "two", "chat-7"], ["Other", "three", ""]]
    app = start(launch, site, page(show, at_once=1), env=env)
    first = server.wait_notify("First")
    app.key("n")
    second = server.wait_notify("Second")
    # In place: the server's notification is replaced, not closed and added.
    assert second["replaces_id"] == first["id"] and second["id"] == first["id"]
    app.key("n")
    other = server.wait_notify("Other")
    assert other["id"] != first["id"] and other["replaces_id"] == 0
    assert server.on_screen() == {first["id"]: "Second", other["id"]: "Other"}
    app.key("c")  # the page closes "Other"
    server.wait_closed(other["id"])
    report_of(site, "close", title="Other")
    # The replaced one was never withdrawn: what the server shows now.
    assert server.on_screen() == {first["id"]: "Second"}


def test_leaving_the_page_withdraws_its_notifications(launch, site, server, env):
    site.route("/elsewhere", "<!doctype html><p>elsewhere</p><script>"
               "fetch('/__report', {method: 'POST', body: '{\"kind\": \"elsewhere\"}'})</script>")
    app = start(launch, site, page([["Reminder", "at ten", "r"]], at_once=1, then="/elsewhere"),
                env=env)
    reminder = server.wait_notify("Reminder")
    app.key("g")
    report_of(site, "elsewhere")
    server.wait_closed(reminder["id"])
    assert server.on_screen() == {}


def test_closing_the_window_withdraws_its_notifications(launch, site, server, env):
    app = start(launch, site, page([["Reminder", "at ten", ""]], at_once=1), env=env)
    reminder = server.wait_notify("Reminder")
    app.close()
    assert app.wait_exit(timeout=10) == 0
    server.wait_closed(reminder["id"])


def test_click_raises_the_window_and_reaches_the_page(launch, site, server, env, base_env,
                                                     tmp_path):
    first = start(launch, site, page([["Mail", "from Ana", ""]], at_once=1), env=env)
    mail = server.wait_notify("Mail")
    # Another program's window covers ours and has the focus.
    site.route("/cover", "<!doctype html><p>cover</p><script>"
               "fetch('/__report', {method: 'POST', body: '{\"kind\": \"cover\"}'})</script>")
    other = start(launch, site, "/cover", env=no_session_bus(env, tmp_path))
    report_of(site, "cover")
    screen = first.screen
    screen.focus(other.window)
    token = screen.launcher_env().get("XDG_ACTIVATION_TOKEN", "-")
    server.invoke(mail["id"], token)
    report_of(site, "click", title="Mail")
    wait_brought_forward(first, other)


def activate(env, target):
    """Activates the program's click action over the session bus, as any
    program on the bus can."""
    return subprocess.run(
        ["gdbus", "call", "--session", "--dest", APP_ID, "--object-path",
         "/" + APP_ID.replace(".", "/"), "--method", "org.gtk.Actions.Activate",
         "notification-clicked", f"[<{target}>]", "{}"],
        env=env, capture_output=True, text=True, timeout=10)


def test_click_action_takes_only_live_notifications(launch, site, server, env):
    show = [["Gone", "", ""], ["Live", "", ""]]
    app = start(launch, site, page(show, at_once=1), env=env)
    gone = server.wait_notify("Gone")
    app.key("c")
    server.wait_closed(gone["id"])
    report_of(site, "close", title="Gone")
    app.key("n")
    server.wait_notify("Live")
    report_of(site, "show", title="Live")
    # The closed one's id, ids that were never ours, and a target of another type.
    for target in ["'notification-1'", "'notification-999'", "''", "'Live'", "int32 2"]:
        activate(env, target)
    # Then a click the program must take, which follows them on the bus.
    live_id = [k for k, v in server.on_screen().items() if v == "Live"][0]
    server.invoke(live_id)
    report_of(site, "click", title="Live")
    assert [r["title"] for r in site.reports if r.get("kind") == "click"] == ["Live"]


def test_another_site_reads_denied_is_never_asked_and_notifies_nothing(launch, site, server, env):
    back = site.base + page([["Sentinel", "", ""]], at_once=1)
    app = start(launch, site, page([["Foreign", "spam", ""]], origin=OTHER, then=back), env=env)
    seen = report_of(site, "permission")
    assert seen["origin"] == OTHER
    assert (seen["state"], seen["query"]) == ("denied", "denied")
    app.key("p")
    assert report_of(site, "asked")["state"] == "denied"
    assert visible_windows(app) == [app.window]  # no prompt
    app.key("n")
    report_of(site, "error", title="Foreign")
    # Back on the service's page, whose notification arrives after anything
    # the other site could have sent.
    app.key("g")
    server.wait_notify("Sentinel")
    assert [c["summary"] for c in server.calls("Notify")] == ["Sentinel"]


def test_a_frame_of_another_site_in_the_service_page_notifies_nothing(launch, site, server, env):
    site.route("/framing", '<!doctype html><script src="/behaviour/report.js"></script>'
               f'<iframe src="{OTHER}/notifications/frame.html"></iframe>'
               '<script>addEventListener("keydown", () => new Notification("Sentinel"))</script>')
    app = start(launch, site, "/framing", env=env)
    framed = report_of(site, "framed")
    assert framed["origin"] == OTHER
    assert (framed["state"], framed["asked"]) == ("denied", "denied")
    report_of(site, "error", title="Framed")
    app.key("a")
    server.wait_notify("Sentinel")
    assert [c["summary"] for c in server.calls("Notify")] == ["Sentinel"]


def test_page_text_and_the_number_kept_are_bounded(launch, site, server, env):
    long_title, long_body = "T" * 3000, "B" * 8000
    app = start(launch, site, page([[long_title, long_body, ""]], at_once=1, many=300), env=env)
    notify = server.wait(f"the long notification",
                         lambda c: c["call"] == "Notify" and c["summary"].startswith("TTT"))
    assert notify["summary"].endswith("…") and len(notify["summary"]) < 200
    assert notify["body"].endswith("…") and len(notify["body"]) < 1000
    app.key("m")
    server.wait_notify("Many 299")
    # The program keeps twenty; the others leave the desktop within moments.
    wait_until(lambda: 0 < len(server.on_screen()) <= 20, 15, 0.1,
               "the older ones to be withdrawn")
    shown = sorted(server.on_screen().values(), key=lambda s: int(s.split()[1]))
    # The latest stay.
    assert shown == [f"Many {i}" for i in range(300 - len(shown), 300)]
    # The page hears that the others went.
    report_of(site, "close", title="Many 0")


HUGE_TEXTS = """<!doctype html><meta charset="utf-8"><script src="/bridge/probe.js"></script>
<script>
  // A title and a body of 64 Mi characters each, once the test has measured
  // the program: the engine copies whatever the page hands it. Then on to
  // ?then=, when given.
  probe.report({ kind: "ready" });
  probe.waitFor("/notifications/go").then(() => {
    const huge = "T".repeat(64 * 1024 * 1024);
    const notification = new Notification(huge, { body: huge.replace(/T/g, "B") });
    const settled = (event) => {
      probe.report({ kind: "settled", event: event.type }).then(() => {
        const then = new URLSearchParams(location.search).get("then");
        if (then) location.href = then;
      });
    };
    notification.onshow = settled;
    notification.onerror = settled;
  });
</script>"""


@pytest.mark.parametrize("origin", ["", OTHER], ids=["the service", "another site"])
def test_huge_texts_cost_the_program_nothing(launch, site, server, env, origin):
    # A 64 MiB title and body from the service's page once raised the
    # program's peak by 450 MB before it kept 120 and 600 characters of them.
    # Another site's never reach it; the service's notification after it
    # shows that nothing of it arrived before.
    site.route("/notifications/huge.html", HUGE_TEXTS)
    then = quote(site.base + page([["Sentinel", "", ""]], at_once=1)) if origin else ""
    app = start(launch, site, f"{origin}/notifications/huge.html?then={then}", env=env)
    report_of(site, "ready")
    before = settled_rss_kib(app.pid)
    reset_peak_rss(app.pid)
    site.route("/notifications/go", "go", content_type="text/plain")
    if origin:
        assert report_of(site, "settled", timeout=60)["event"] == "error"
        server.wait_notify("Sentinel")
        assert [c["summary"] for c in server.calls("Notify")] == ["Sentinel"]
    else:
        assert report_of(site, "settled", timeout=60)["event"] == "show"
        notify = server.wait("the huge notification", lambda c: c["call"] == "Notify")
        assert notify["summary"] == "T" * 119 + "…" and notify["body"] == "B" * 599 + "…"
    peak = peak_rss_kib(app.pid)
    assert peak - before <= 16 * 1024, f"the program's peak rose by {(peak - before) / 1024:.1f} MB"
