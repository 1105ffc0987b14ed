"""One launch of one program: start it, wait for the page's load event at
the server, then read its memory and CPU at fixed points after load."""
import os
import signal
import subprocess
import tempfile
import time

from . import procs

POLL = 0.5  # seconds between CPU polls (see procs.CpuMeter)


class Timeline:
    """When the figures are taken, in seconds after the page's load event."""

    def __init__(self, memory_at=5.0, idle_from=10.0, idle_for=30.0, load_limit=60.0):
        self.memory_at, self.idle_from, self.idle_for = memory_at, idle_from, idle_for
        self.load_limit = load_limit


class Running:
    def __init__(self, program, surroundings, url):
        self.started = time.monotonic()
        env = dict(surroundings.env, **program.extra_env)
        self.stderr = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(program.argv(url, surroundings.root), env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=self.stderr, start_new_session=True)
        # A new session whose id is the program's pid: helpers that leave the
        # parent's tree stay in it.
        self.meter = procs.CpuMeter(self.proc.pid, self.proc.pid)

    def alive(self):
        return self.proc.poll() is None

    def tree(self):
        return procs.process_tree(self.proc.pid, self.proc.pid)

    def idle_until(self, moment):
        """Polls the CPU meter until the monotonic `moment`."""
        while True:
            self.meter.poll()
            left = moment - time.monotonic()
            if left <= 0:
                return
            time.sleep(min(POLL, left))

    def stop(self):
        """Ends the program politely, then whatever of its tree is left."""
        started = {procs.identity(pid) for pid in self.tree()} - {None}
        if self.alive():
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            started |= {procs.identity(pid) for pid in self.tree()} - {None}
            left = [who for who in started if procs.identity(who[0]) == who]
            if not left:
                break
            for pid, _ in left:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            time.sleep(0.1)
        if self.alive():
            self.proc.kill()
        self.proc.wait(timeout=10)
        self.stderr.seek(0)
        return self.stderr.read().decode("utf-8", "replace")[-2000:]


def wait_loaded(running, server, limit):
    """Seconds from launch to the load report, or None; polls CPU meanwhile."""
    deadline = running.started + limit
    while time.monotonic() < deadline and running.alive():
        got = server.wait("/__loaded", min(deadline, time.monotonic() + POLL), running.alive)
        running.meter.poll()
        if got:
            return got[0] - running.started, got[0]
    return None, None


def measure(program, surroundings, server, timeline):
    """Figures of one launch: start-up, PSS, CPU after load and while idle."""
    server.clear()
    server.home = "index.html"
    running = Running(program, surroundings, server.url)
    figures = {"program": program.key}
    try:
        startup, loaded = wait_loaded(running, server, timeline.load_limit)
        if startup is None:
            figures["error"] = "the page's load event never reached the server"
            return figures
        figures["startup_s"] = startup
        at_load = running.meter.snapshot()
        figures["cpu_to_load_s"] = at_load[0] / 1e9

        running.idle_until(loaded + timeline.memory_at)
        at_memory = running.meter.snapshot()
        by_process, total = procs.tree_pss(running.tree())
        figures["pss_mib"] = total / 1024
        figures["pss_by_process"] = {f"{name}[{pid}]": kib / 1024
                                     for pid, (name, kib) in by_process.items()}
        figures["burst_cpu_s"], figures["burst_by_program"] = procs.cpu_between(at_load, at_memory)

        running.idle_until(loaded + timeline.idle_from)
        idle_start = running.meter.snapshot()
        running.idle_until(loaded + timeline.idle_from + timeline.idle_for)
        idle_end = running.meter.snapshot()
        idle, idle_by = procs.cpu_between(idle_start, idle_end)
        figures["idle_cpu_share"] = idle / timeline.idle_for
        figures["idle_by_program"] = {name: s / timeline.idle_for for name, s in idle_by.items()}
        settled = server.wait("/__settled", time.monotonic())
        figures["page_saw"] = settled[1] if settled else None
        return figures
    finally:
        if not running.alive():
            figures.setdefault("error", f"the program ended early ({running.proc.returncode})")
        figures["stderr_tail"] = running.stop()


def warm_up(program, surroundings, server, limit=60.0):
    """Starts the program until its page has loaded, and measures nothing."""
    server.clear()
    server.home = "index.html"
    running = Running(program, surroundings, server.url)
    try:
        wait_loaded(running, server, limit)
    finally:
        running.stop()


def measure_bridge(program, surroundings, server, limit=90.0):
    """Round trips of 1,000 sequential bridge calls, timed in the page."""
    server.clear()
    server.home = "bridge.html"
    running = Running(program, surroundings, server.url)
    try:
        got = server.wait("/__bridge", running.started + limit, running.alive)
        if got is None:
            return {"error": f"no result from the bridge page within {limit:.0f} s"}
        return got[1]
    finally:
        running.stop()
