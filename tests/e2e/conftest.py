import os
import shlex
import signal
import subprocess
import sys

import pytest
from a11y import Accessibility
from debian_package import package  # noqa: F401 (a fixture: the unpacked package)
from harness import (CONFIG, DISPLAY_KIND, Home, Program, SessionBus, Site, WindowManager,
                     WindowManagerStandIn, clean_env, new_screen, wait_until)

TEST_TIMEOUT = int(os.environ.get("ZELT_E2E_TIMEOUT", "90"))
ARTIFACTS = os.environ.get("ZELT_E2E_ARTIFACTS", os.path.join(os.getcwd(), "e2e-artifacts"))
OWN_NAMESPACES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tools", "own_namespaces")


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "x11_only(reason): the test needs X11 itself; skipped on Wayland")
    config.addinivalue_line(
        "markers", "wayland_only(reason): the test needs a compositor; skipped on X11")


@pytest.hookimpl(optionalhook=True)
def pytest_xdist_setupnodes(config, specs):
    """Tests side by side (pytest-xdist's `-n N`): each worker is a session of
    its own, with its own display (`shared_screen`) and fixture site, and runs
    in namespaces of its own (tools/own_namespaces), where the site can listen
    on the one address the program is built with and the display's sockets
    are the worker's alone. Making the namespaces takes root."""
    if os.geteuid() != 0:
        raise pytest.UsageError("end-to-end tests side by side need root (namespaces of each "
                                "worker's own); run them without -n")
    for spec in specs:
        spec.python = shlex.join([OWN_NAMESPACES, spec.python or sys.executable])


def pytest_collection_modifyitems(config, items):
    other = "x11_only" if DISPLAY_KIND == "wayland" else "wayland_only"
    for item in items:
        marker = item.get_closest_marker(other)
        if marker is not None:
            item.add_marker(pytest.mark.skip(reason=f"{other}: {marker.args[0]}"))


@pytest.fixture(scope="session")
def shared_screen():
    """The display tests share: Xvfb, or the Wayland compositor."""
    display = new_screen()
    yield display
    display.stop()


@pytest.fixture
def screen(request):
    """The test's display: the shared one, except for a test that reads the
    accessibility tree (`a11y`), which gets one of its own. The accessibility
    bus launcher leaves its address on X's root window, where it outlives the
    test's session bus and misleads the next program on the display, which
    then publishes no tree. A test that needs another screen passes (width,
    height, scale) through indirect parametrization and gets its own too."""
    if "a11y" not in request.fixturenames and not hasattr(request, "param"):
        yield request.getfixturevalue("shared_screen")
        return
    display = new_screen(*getattr(request, "param", ()))
    yield display
    display.stop()


@pytest.fixture
def a11y(bus):
    """The accessibility tree the programs on the test's bus publish."""
    return Accessibility(bus.address)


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
def bus(home, screen):
    env = clean_env()
    env.update(home.env())
    env.update(screen.client_env(home))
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
def base_env(screen, bus, home):
    env = clean_env()
    env.update(home.env())
    env.update(screen.client_env(home))
    env.update({"DBUS_SESSION_BUS_ADDRESS": bus.address, "NO_AT_BRIDGE": "1"})
    return env


@pytest.fixture
def launch(base_env, request, screen):
    """Starts the program (the build whose home page is the fixture site);
    every program started is killed at the end of the test."""
    started = []

    def start(binary=None, args=(), env=None, cwd=None):
        program = Program(binary or CONFIG["zelt"], env or base_env, screen, args, cwd)
        started.append(program)
        return program

    yield start
    failed = getattr(request.node, "rep_call", None)
    if failed is not None and failed.failed:
        os.makedirs(ARTIFACTS, exist_ok=True)
        try:
            screen.screenshot(os.path.join(ARTIFACTS, request.node.name + ".png"))
        except (OSError, subprocess.SubprocessError):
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
def window_manager(base_env):
    stand_in = WindowManagerStandIn(base_env)
    yield stand_in
    stand_in.stop()


@pytest.fixture
def sound_server(base_env, home):
    """A sound server with a silent microphone, so the engine has a device
    to ask about (the machine has none)."""
    server = subprocess.Popen(
        ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
         "--load=module-null-source source_name=test-microphone",
         "--load=module-native-protocol-unix"],
        env=base_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: os.path.exists(os.path.join(home.runtime, "pulse", "native")), 15, 0.1,
               "the sound server")
    yield server
    server.kill()
    server.wait(timeout=10)


@pytest.fixture
def openbox(base_env, home):
    """A real window manager on the X display for one test. Asked for before
    `launch`, it outlives the programs the test starts and stops once they
    are gone, leaving the display without one for the tests that follow."""
    if DISPLAY_KIND == "wayland":
        yield None  # the compositor manages the windows
        return
    manager = WindowManager(base_env, home.root)
    yield manager
    manager.stop()
