"""Start-up only: the programs take turns (A B C A B C ...) for many rounds,
each launch timed from starting the process to the page's load event at the
server, and nothing else measured. The full benchmark measures start-up in a
handful of launches beside everything else; a difference of tens of
milliseconds needs more launches than that to stand out of the spread, and
the pairing by round (the programs of one round ran within seconds of each
other) takes the machine's drift out of the comparison.

    python3 -m bench.startup --build build-bench --rounds 30 --programs zelt,floor-lean-eval
    python3 -m bench.startup --programs zelt,zelt-x --variant zelt-x=zelt:VAR=VALUE
"""
import argparse
import json
import os
import statistics
import sys

from tests.desktop.display import KINDS, open_display
from tests.desktop.session import Session

from . import launch, programs
from .server import PageServer


def arguments():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("--build", default="build-bench", help="build folder configured with ZELT_BENCH=ON")
    p.add_argument("--rounds", type=int, default=30)
    p.add_argument("--programs", default="zelt,floor-lean-eval",
                   help="comma-separated; the first is the one the others are compared with")
    p.add_argument("--display", default="x11", choices=KINDS)
    p.add_argument("--variant", action="append", default=[], metavar="NAME=BASE:VAR=VALUE,...",
                   help="BASE with these environment variables (as in run.py)")
    p.add_argument("--out", default=None, help="JSON file for the raw figures")
    return p.parse_args()


def known_programs(config, args):
    return programs.add_variants(programs.catalogue(config, args.display), args.variant, "startup")


def time_to_load(program, screen, server, limit=60.0):
    """Seconds from launch to the page's load report, or None."""
    surroundings = Session(screen)
    try:
        server.clear()
        server.home = "index.html"
        running = launch.Running(program, surroundings, server.url)
        try:
            startup, _ = launch.wait_loaded(running, server, limit)
            return startup
        finally:
            running.stop()
    finally:
        surroundings.close()


def paired(times, base, other):
    """Per round, other's time minus base's, where both loaded."""
    return [o - b for b, o in zip(times[base], times[other]) if b is not None and o is not None]


def show(times, keys, known):
    base = keys[0]
    print(f"{'program':<40} {'median s':>9} {'min–max s':>13} {'vs ' + base:>22}")
    for key in keys:
        got = [t for t in times[key] if t is not None]
        if not got:
            print(f"{known[key].label:<40} never loaded")
            continue
        line = (f"{known[key].label:<40} {statistics.median(got):9.3f} "
                f"{min(got):6.3f}–{max(got):<6.3f}")
        if key != base:
            diffs = paired(times, base, key)
            if diffs:
                q = statistics.quantiles(diffs, n=4) if len(diffs) > 1 else [diffs[0]] * 3
                line += f" {1000 * q[1]:+7.0f} ms (IQR {1000 * q[0]:+.0f}…{1000 * q[2]:+.0f})"
        print(line)
    missed = {k: sum(t is None for t in times[k]) for k in keys}
    if any(missed.values()):
        print("launches that never loaded:", missed)


def main():
    args = arguments()
    config = json.load(open(os.path.join(args.build, "bench.json")))
    known = known_programs(config, args)
    keys = [k.strip() for k in args.programs.split(",") if k.strip()]
    unknown = [k for k in keys if k not in known]
    if unknown:
        sys.exit(f"startup: unknown program(s): {', '.join(unknown)}")
    server = PageServer(config["port"])
    screen = open_display(args.display, config)
    times = {k: [] for k in keys}
    load_before = os.getloadavg()
    try:
        for key in keys:  # the first start after a build reads the libraries from disk
            time_to_load(known[key], screen, server)
        for round_no in range(1, args.rounds + 1):
            for key in keys:
                times[key].append(time_to_load(known[key], screen, server))
            print(f"startup: round {round_no}/{args.rounds}: " +
                  ", ".join(f"{k} {t[-1]:.3f}" if t[-1] is not None else f"{k} -"
                            for k, t in times.items()), file=sys.stderr, flush=True)
    finally:
        screen.stop()
        server.stop()
    print(f"{args.display}, {args.rounds} rounds, load average {load_before[0]:.2f} before, "
          f"{os.getloadavg()[0]:.2f} after; paired differences: median and quartiles\n")
    show(times, keys, known)
    if args.out:
        with open(args.out, "w") as f:
            json.dump({"display": args.display, "programs": keys, "startup_s": times}, f, indent=1)


if __name__ == "__main__":
    main()
