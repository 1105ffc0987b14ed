"""Starting the program on a page of the fixture site and reading what the
page reports: the steps every end-to-end test takes the same way.

Fixture pages report by POSTing JSON with a "kind" to /__report."""
from harness import wait_until

ACL = "Command {} not allowed by ACL"


def home_goes_to(site, path, how="script"):
    """Serves the service's home page so that the window goes on to `path` of
    the fixture site. By script (the default), the page is the run's second
    document: the first gets the integration script at its commit, so a page
    that keeps it out must come later. By an HTTP redirect ("redirect"), the
    page is the first document itself."""
    if how == "redirect":
        site.route("/", "", headers={"Location": path}, status=302)
    else:
        site.route("/", f'<!doctype html><script>location.replace("{path}")</script>')


def start(launch, site, path=None, how="script", **launch_args):
    """Starts the program, on `path` of the fixture site when given (see
    home_goes_to), else on whatever the test serves at "/"; returns it once
    its main window shows."""
    if path is not None:
        home_goes_to(site, path, how)
    app = launch(**launch_args)
    app.wait_window()
    return app


def report_of(site, kind, timeout=15.0, **match):
    """Waits for a report of `kind` whose fields have the values in `match`."""
    return site.wait_report(lambda r: r.get("kind") == kind
                            and all(r.get(k) == v for k, v in match.items()),
                            timeout=timeout, what=f"a '{kind}' report {match or ''}")


def still_shown(app, site, doc, by_click=False):
    """Proves that the document `doc` is still the one shown, after every
    effect of what the test did before: the page answers a key press (or a
    click, on pages that say so)."""
    before = len(site.reports)
    app.move_to(640, 400)
    if by_click:
        app.click()
    else:
        app.key("a")
    alive = site.wait_report(lambda r: r.get("kind") == "alive"
                             and site.reports.index(r) >= before, what="the page to answer a key")
    assert alive["doc"] == doc, f"another document answered: {alive}"


def click_centre(app, *modifiers):
    app.move_to(640, 400)
    with app.holding(*modifiers):
        app.click()


def requested(site, path):
    """The requests for `path`, whatever their query."""
    return [r for r in site.requests if r["path"].split("?")[0] == path]


def visible_windows(app):
    return app.screen.window_ids(app.pid)


def wait_toplevel(app, title):
    """Waits for a visible window of the program with this exact title."""
    return app.wait_window(15, title)


def wait_main_window_alone(app, what):
    """Waits until the program shows its main window alone again."""
    wait_until(lambda: visible_windows(app) == [app.window], 10, 0.1, what)


def wait_brought_forward(app, other):
    """Waits until `app`'s window, which `other`'s window covered and had the
    focus from, has been brought forward as the display does it: with the
    focus, or, where the compositor keeps the focus where it is, marked as
    asking for attention (the program asked, with the token it was given).
    Under X11 there is no window manager: the program raises its window
    itself; a compositor stacks by its own rules (sway raises no activated
    window)."""
    screen = app.screen
    if not screen.activation_focuses():
        wait_until(lambda: screen.urgent(app.window), 10, 0.1, "the window to ask for attention")
        assert screen.focused_window() == other.window
    else:
        wait_until(lambda: screen.focused_window() == app.window, 10, 0.1,
                   "the window to take the focus")
    if screen.kind == "x11":
        order = screen.stacking()
        assert order.index(app.window) > order.index(other.window)
