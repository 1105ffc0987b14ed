import os
import signal
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))
from harness import (CONFIG, Home, Program, SessionBus, Site, WindowManagerStandIn,  # noqa: E402
                     XServer)

TEST_TIMEOUT = int(os.environ.get("ZELT_E2E_TIMEOUT", "90"))
ARTIFACTS = os.environ.get("ZELT_E2E_ARTIFACTS", os.path.join(os.getcwd(), "e2e-artifacts"))


@pytest.fixture(scope="session")
def xserver():
    server = XServer()
    yield server
    server.stop()


@pytest.fixture(scope="session")
def site_server():
    server = Site(CONFIG["port"])
    yield server
    server.stop()


@pytest.fixture
def site(site_server):
    site_server.reset()
    yield site_server
    site_server.reset()


@pytest.fixture
def bus(home, xserver):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "DBUS"))}
    env.update(home.env())
    env["DISPLAY"] = xserver.display
    b = SessionBus(env)
    yield b
    b.stop()


@pytest.fixture
def home():
    h = Home()
    yield h
    h.remove()


@pytest.fixture(autouse=True)
def deadline():
    """Each test has a hard limit, whatever it waits for."""
    def expire(*_):
        raise TimeoutError(f"test exceeded {TEST_TIMEOUT}s")
    previous = signal.signal(signal.SIGALRM, expire)
    signal.alarm(TEST_TIMEOUT)
    yield
    signal.alarm(0)
    signal.signal(signal.SIGALRM, previous)


@pytest.fixture
def base_env(xserver, bus, home):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "WAYLAND", "DBUS"))}
    env.update(home.env())
    env.update({"DISPLAY": xserver.display, "DBUS_SESSION_BUS_ADDRESS": bus.address,
                "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1"})
    return env


@pytest.fixture
def launch(base_env, request, xserver):
    """Starts the program (the build whose home page is the fixture site);
    every program started is killed at the end of the test."""
    started = []

    def start(binary=None, args=(), env=None, cwd=None):
        program = Program(binary or CONFIG["zelt"], env or base_env, args, cwd)
        started.append(program)
        return program

    yield start
    failed = getattr(request.node, "rep_call", None)
    if failed is not None and failed.failed:
        os.makedirs(ARTIFACTS, exist_ok=True)
        try:
            xserver.screenshot(os.path.join(ARTIFACTS, request.node.name + ".png"))
        except OSError:
            pass
        for i, program in enumerate(started):
            sys.stderr.write(f"--- stderr of program {i}:\n{program.stderr()}\n")
    for program in started:
        program.kill()


@pytest.hookimpl(tryfirst=True, hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, "rep_" + report.when, report)


@pytest.fixture
def window_manager(base_env, xserver):
    stand_in = WindowManagerStandIn(base_env)
    yield stand_in
    stand_in.stop()


from harness import WindowManager  # noqa: E402


@pytest.fixture
def openbox(base_env, home):
    """A real window manager on the display for one test. Asked for before
    `launch`, it outlives the programs the test starts and stops once they
    are gone, leaving the display without one for the tests that follow."""
    manager = WindowManager(base_env, home.root)
    yield manager
    manager.stop()
