"""What the page heap's collection minimum costs a page that allocates a lot.

Quillon sets the engine's minimum allocation between collections of a page's
script heap to 1 MiB (JSC_largeHeapSize) instead of the engine's 32 MiB. A
page that allocates much and keeps little is then collected more often. This
runs the floor (bench/floor.cpp, painting as Quillon does on the machine) on
bench/site/churn.html, which keeps a live set and then allocates and drops
small objects, with the engine's minimum and with Quillon's, taking turns,
and reports the page's own time for the allocation and the CPU of the whole
process tree meanwhile (the collector's helper threads included), median
(min-max) per live set, and the ratios.

    python3 -m bench.heap_pacing --build build-bench --rounds 5 --live 256,4096,32768
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

from tests.desktop.session import Session
from tests.desktop.xserver import XServer

from . import procs, programs
from .server import PageServer

SETTINGS = {"engine's 32 MiB": None, "Quillon's 1 MiB": "1048576"}


def one_run(config, server, screen, minimum, live, churn):
    surroundings = Session(screen)
    program = programs.floor_painting_as_quillon(config, evaluate=False)
    env = dict(surroundings.env, **program.extra_env)
    env.pop("JSC_largeHeapSize", None)
    if minimum:
        env["JSC_largeHeapSize"] = minimum
    url = f"{server.url}churn.html?live={live}&churn={churn}"
    server.clear()
    since = time.monotonic()
    proc = subprocess.Popen(program.argv(url, surroundings.root), env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    meter = procs.CpuMeter(proc.pid)
    try:
        started = watch(server, meter, proc, "/__churn_start", since)
        ended = watch(server, meter, proc, "/__churn", since)
    finally:
        proc.terminate()
        proc.wait(timeout=10)
        surroundings.close()
    if started is None or ended is None:
        raise RuntimeError("the page never reported")
    return ended[0][1]["ms"], procs.cpu_between(started[1], ended[1])[0] * 1000


def watch(server, meter, proc, path, since, limit=120.0):
    """Polls the tree's CPU until `path` is reported: (report, CPU snapshot
    just after it), or None."""
    deadline = since + limit
    while time.monotonic() < deadline and proc.poll() is None:
        meter.poll()
        got = server.wait(path, min(deadline, time.monotonic() + 0.05))
        if got:
            meter.poll()
            return got, meter.snapshot()
    return None


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("--build", default="build-bench")
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--live", default="256,4096,32768", help="live sets in KB, comma-separated")
    p.add_argument("--churn", type=int, default=400, help="MB of short-lived objects")
    p.add_argument("--port", type=int, default=47935)
    args = p.parse_args()
    config = json.load(open(os.path.join(args.build, "bench.json")))
    server, xserver = PageServer(args.port), XServer(config)
    times, cpus = {}, {}
    try:
        for _ in range(args.rounds):
            for live in [int(x) for x in args.live.split(",")]:
                for name, minimum in SETTINGS.items():
                    ms, cpu = one_run(config, server, xserver, minimum, live, args.churn)
                    times.setdefault((live, name), []).append(ms)
                    cpus.setdefault((live, name), []).append(cpu)
                    print(f"live {live} KB, {name}: {ms:.0f} ms, CPU {cpu:.0f} ms", file=sys.stderr,
                          flush=True)
    finally:
        xserver.stop()
        server.stop()
    print("| live set | figure | " + " | ".join(SETTINGS) + " | ratio |")
    print("|---|---|" + "---|" * (len(SETTINGS) + 1))
    for live in [int(x) for x in args.live.split(",")]:
        for label, table in (("page's time", times), ("CPU of the tree", cpus)):
            cells = []
            for name in SETTINGS:
                t = table[(live, name)]
                cells.append(f"{statistics.median(t):.0f} ms ({min(t):.0f}–{max(t):.0f})")
            base, ours = (statistics.median(table[(live, n)]) for n in SETTINGS)
            print(f"| {live} KB | {label} | {' | '.join(cells)} | {ours / base:.2f}× |")


if __name__ == "__main__":
    main()
