"""Benchmark of Quillon against the floor (a bare GTK 4 + WebKitGTK window)
and Chromium in app mode. In one run the programs take turns (A B C A B C
...), each showing the same page from a loopback server with a fresh HOME,
first under Xvfb, then under a headless Wayland compositor (sway); for each
display the table gives medians (min-max) and Quillon's ratios, and the raw
figures go to a JSON file.

    make bench                         # the whole run (about 40 minutes)
    python3 -m bench.run --build build-bench --rounds 3 --programs zelt,floor --displays wayland
"""
import argparse
import datetime
import json
import os
import sys

from tests.desktop.display import KINDS, open_display
from tests.desktop.drawing import draws_in_software
from tests.desktop.session import Session

from . import goals, interact, launch, machine, programs, report
from .server import PageServer


def arguments():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("--build", default="build-bench", help="build folder configured with ZELT_BENCH=ON")
    p.add_argument("--rounds", type=int, default=7, help="rounds of A B C (default 7)")
    p.add_argument("--programs", default="zelt,floor,chromium",
                   help="comma-separated; also: floor-lean, floor-eval")
    p.add_argument("--idle", type=float, default=30.0, help="seconds of idling measured")
    p.add_argument("--no-bridge", action="store_true", help="skip the bridge round trips")
    p.add_argument("--interact", default="zelt,floor-lean,floor-lean-eval,chromium",
                   help="programs whose scrolling and typing are measured, once a round\n"
                        "(comma-separated; empty: none)")
    p.add_argument("--displays", default=",".join(KINDS),
                   help="comma-separated, in order: x11 (Xvfb), wayland (headless sway)")
    p.add_argument("--out", default=None, help="JSON file for the raw figures (a display's name\n"
                                               "is added before .json when there are several)")
    p.add_argument("--variant", action="append", default=[], metavar="NAME=BASE:VAR=VALUE,...",
                   help="a further program to compare: BASE (one of the known programs) with\n"
                        "these environment variables, e.g. zelt-gl=zelt:GSK_RENDERER=gl;\n"
                        "then name it in --programs")
    return p.parse_args()


def one_launch(screen, measure):
    """Runs `measure(surroundings)` in a fresh HOME with its own bus."""
    surroundings = Session(screen)
    try:
        return measure(surroundings)
    finally:
        surroundings.close()


def progress(text):
    print(text, file=sys.stderr, flush=True)


def known_programs(config, display, variants):
    """The catalogue for `display`, with the variants given on the command line."""
    return programs.add_variants(programs.catalogue(config, display), variants, "bench")


def main():
    args = arguments()
    config = json.load(open(os.path.join(args.build, "bench.json")))
    displays = [d.strip() for d in args.displays.split(",") if d.strip()]
    if not displays or set(displays) - set(KINDS):
        sys.exit(f"bench: --displays takes {', '.join(KINDS)}")
    keys = [k.strip() for k in args.programs.split(",") if k.strip()]
    interacting = [k.strip() for k in args.interact.split(",") if k.strip()]
    unknown = [k for k in keys + interacting if k not in known_programs(config, "x11", args.variant)]
    if unknown:
        sys.exit(f"bench: unknown program(s): {', '.join(unknown)}")
    if "chromium" in keys + interacting:
        programs.ensure_chromium()
    timeline = launch.Timeline(idle_for=args.idle)
    for display in displays:
        known = known_programs(config, display, args.variant)
        results = measure_on(display, args, config, known, keys, interacting, timeline)
        out = args.out or os.path.join(config["source_dir"], "bench", "results",
                                       results["started_at"] + ".json")
        if len(displays) > 1:
            out = f"{os.path.splitext(out)[0]}-{display}.json"
        os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
        with open(out, "w") as f:
            json.dump(results, f, indent=1)
        print(f"\n## {display}\n")
        show(results, known, keys, interacting, timeline, draws_in_software(config))
        print(f"\nraw figures: {out}")


def measure_on(display, args, config, known, keys, interacting, timeline):
    """The whole interleaved run on a display of its own: the raw figures."""
    launches, bridge, scrolls, typings = [], [], [], []
    server = PageServer(config["port"])
    screen = open_display(display, config)
    started = datetime.datetime.now(datetime.timezone.utc)
    load_before = os.getloadavg()
    try:
        # One uncounted launch of each first: the first start of a program
        # after a build or boot reads its libraries from disk, which would
        # fall on whichever program comes first in round 1.
        for key in keys:
            progress(f"bench: {display}: warming up: {known[key].label}")
            one_launch(screen, lambda s: launch.warm_up(known[key], s, server))
        for round_no in range(1, args.rounds + 1):
            step = f"bench: {display}: round {round_no}/{args.rounds}"
            for key in keys:
                progress(f"{step}: {known[key].label}")
                figures = one_launch(screen, lambda s: launch.measure(
                    known[key], s, server, timeline))
                figures["round"] = round_no
                if "error" in figures:
                    progress(f"bench:   {figures['error']}: {figures.get('stderr_tail', '')}")
                launches.append(figures)
            if "zelt" in keys and not args.no_bridge:
                progress(f"{step}: Quillon, bridge round trips")
                result = one_launch(screen, lambda s: launch.measure_bridge(
                    known["zelt"], s, server))
                result["round"] = round_no
                bridge.append(result)
            for key in interacting:
                progress(f"{step}: {known[key].label}, scrolling")
                scrolls.append(dict(one_launch(screen, lambda s: interact.measure_scroll(
                    known[key], s, server, screen)), round=round_no))
                progress(f"{step}: {known[key].label}, typing")
                typings.append(dict(one_launch(screen, lambda s: interact.measure_typing(
                    known[key], s, server, screen, config)), round=round_no))
    finally:
        screen.stop()
        server.stop()

    summary = report.summarise(launches, keys)
    sizes = {k: programs.stripped_size(known[k].binary) for k in ("zelt", "floor")
             if k in keys}
    extra = {
        "executable_bytes_stripped": sizes,
        "bridge": report.bridge_summary(bridge) if bridge else None,
        "evaluation_ms": report.evaluation_cost(launches) if {"zelt", "floor"} <= set(keys)
        else None,
        "scrolling": report.scroll_summary(scrolls, interacting),
        "typing": report.typing_summary(typings, interacting),
    }
    return {
        "started": started.isoformat(timespec="seconds"),
        "started_at": started.strftime("%Y%m%d-%H%M%S"),
        "display": display,
        "machine": machine.describe(config["source_dir"]),
        "load_average_before_after": [load_before, os.getloadavg()],
        "settings": {"rounds": args.rounds, "programs": keys, "idle_s": args.idle,
                     "memory_at_s": timeline.memory_at, "idle_from_s": timeline.idle_from},
        "summary": summary, "extra": extra, "launches": launches, "bridge_runs": bridge,
        "scroll_runs": scrolls, "typing_runs": typings,
    }


def show(results, known, keys, interacting, timeline, software):
    """The run's tables and goals, as text."""
    summary, extra = results["summary"], results["extra"]
    labels = {k: known[k].label for k in keys}
    print(report.table(summary, labels, keys, timeline))
    print(f"\nCPU from load to settle (load + {timeline.memory_at:g} s), by process:\n")
    print(report.process_table(results["launches"], labels, keys))
    if interacting:
        every = {k: known[k].label for k in interacting}
        print("\nScrolling (30 wheel notches over 1.5 s; CPU of the whole tree from the first "
              "notch to 4 s later; frames in which the page had moved) and typing (100 keys at "
              "a person's pace; press to the window's next picture), medians (min–max):\n")
        print(report.interaction_table(extra["scrolling"], extra["typing"], every, interacting))
        print()
        print(report.process_table(results["scroll_runs"], every, interacting,
                                   field="scroll_by_program"))
    print()
    print(goals.text(summary, extra, results["launches"], software))


if __name__ == "__main__":
    main()
