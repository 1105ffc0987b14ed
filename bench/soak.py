"""Soak: Quillon's memory over hours, idle on every kind of page and in use.

Idle: for each kind of page (bench/soak_pages.py), Quillon shows it beside
the floor (the bare GTK 4 + WebKitGTK window) evaluating the same integration
script once a second; every pair runs at once, on one X server and page
server. Every process's resident size is sampled for the whole run. Peaks,
not slopes, decide: a saw-tooth's slope depends on where the run starts and
ends. Goal: from its size `--baseline` seconds after its page was shown, no
process of Quillon rises more than 10 MB further than its counterpart in the
floor does from the same moment.

Use: Quillon alone on pages that drive themselves (bench/site/use/): a link,
a form, back and forward, a pop-up, calls to the shell, the integration
script's dialogs, a reload, every few seconds; its web process is killed
every few minutes. Goals: every page back after every kill, no crash, and
each process's size at the end within 10 % of its size at the baseline.
`--program floor --kill-every 0` drives the bare window through the same
pages instead (without the shell and the dialogs), to tell the engine's share.

    make soak                       # idle, 120 minutes, every kind of page
    make soak SOAK_MODE=use         # use, 60 minutes
    make soak-short                 # both, a few minutes each
    python3 -m bench.soak --build build-bench --mode idle --minutes 30 --pages note,poll
    python3 -m bench.soak --mode use --short --actions leave --program floor --kill-every 0 --port 47950
"""
import argparse
import datetime
import json
import os
import signal
import sys
import time

from tests.desktop.session import Session
from tests.desktop.xserver import XServer

from . import machine, programs, soak_pages, soak_use
from .server import PageServer
from .soak_measure import Soaked

RISE_ALLOWANCE_MB = 10.0
USE_DRIFT = 0.10


def arguments():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("--build", default="build-bench", help="build folder configured with ZELT_BENCH=ON")
    p.add_argument("--mode", choices=["idle", "use"], default="idle")
    p.add_argument("--short", action="store_true",
                   help="a few minutes, to run while working: 5 minutes, baseline at 1 minute")
    p.add_argument("--minutes", type=float, default=None,
                   help="length of the run (default: idle 120, use 60; short 5)")
    p.add_argument("--baseline", type=float, default=None,
                   help="seconds after the page was shown that sizes count from (default 300; short 60)")
    p.add_argument("--interval", type=float, default=10.0, help="seconds between samples")
    p.add_argument("--pages", default=",".join(soak_pages.KINDS),
                   help="idle: comma-separated kinds of page (default: all)")
    p.add_argument("--kill-every", type=float, default=None,
                   help="use: seconds between kills of the web process (default 240; short 60;\n"
                        "0: none)")
    p.add_argument("--actions", default="",
                   help="use: comma-separated actions to cycle through instead of the day's\n"
                        "(link, form, bridge, blank, back, forward, alert, confirm, popup,\n"
                        "reload), to attribute a growth to some of them; also leave (a beacon\n"
                        "sent as the page follows its link, not in the day)")
    p.add_argument("--zelt", default=None, help="another build of Quillon to soak (attribution)")
    p.add_argument("--program", choices=["zelt", "floor"], default="zelt",
                   help="use: the program to drive; floor (the bare window evaluating the\n"
                        "script, to tell the engine's share) needs --kill-every 0, since it\n"
                        "does not bring a page back after its web process ends")
    p.add_argument("--breakdown", action="store_true",
                   help="idle: also report which mappings of each web process grew most")
    p.add_argument("--port", type=int, default=None,
                   help="use, with --program floor: another port for the page server, so that\n"
                        "the floor's run can share the machine with Quillon's (whose port is\n"
                        "built in)")
    p.add_argument("--out", default=None, help="JSON file for the raw samples")
    args = p.parse_args()
    long_minutes = 120.0 if args.mode == "idle" else 60.0
    args.minutes = args.minutes or (5.0 if args.short else long_minutes)
    args.baseline = args.baseline if args.baseline is not None else (60.0 if args.short else 300.0)
    if args.kill_every is None:
        args.kill_every = 60.0 if args.short else 240.0
    if args.program == "floor" and args.kill_every:
        p.error("--program floor needs --kill-every 0")
    args.actions = [a for a in args.actions.split(",") if a] or None
    if args.program == "floor":
        # The bare window has neither the shell nor the integration script's
        # dialogs (the engine's own would wait for an answer nobody gives).
        args.actions = args.actions or [a for a in soak_use.CYCLE if a not in soak_use.NEEDS_QUILLON]
        if set(args.actions) & soak_use.NEEDS_QUILLON:
            p.error(f"--program floor cannot do {sorted(soak_use.NEEDS_QUILLON)}")
    elif args.port is not None:
        p.error("--port goes with --program floor: Quillon's port is built in")
    return args


def progress(text):
    print(text, file=sys.stderr, flush=True)


def zelt_program(config, binary):
    path = binary or config["zelt"]
    return programs.Program("zelt", "Quillon", lambda url, home: [path], binary=path)


def start(key, label, program, server, screen, url, wait):
    """Starts one program and waits until its page is on screen."""
    soaked = Soaked(key, label, program, Session(screen), url)
    started = time.monotonic()
    soaked.shown_at = wait(soaked.running, started)
    if soaked.shown_at is None:
        soaked.running.stop()
        soaked.surroundings.close()
        raise RuntimeError(f"{label}: its page was never shown")
    return soaked


def start_idle(args, config, server, screen):
    """Quillon and the floor on each kind of page; Quillon reaches its page
    through the redirect of "/" while it starts."""
    soak_pages.prepare(server)
    pairs = []
    for key in [k.strip() for k in args.pages.split(",") if k.strip()]:
        kind = soak_pages.KINDS[key]
        pair = []
        for who, program in (("zelt", zelt_program(config, args.zelt)),
                             ("floor", programs.floor_painting_as_quillon(config))):
            progress(f"soak: starting {program.label} on the {kind.label}")
            address = kind.address(server, who)
            server.home = address if who == "zelt" else "index.html"
            url = server.url if who == "zelt" else address

            def wait(running, started, kind=kind, who=who):
                return soak_pages.wait_shown(kind, server, who, running, started)

            pair.append(start(f"{key}/{who}", f"{program.label}, {kind.label}", program, server,
                              screen, url, wait))
        server.home = "index.html"
        pairs.append((kind, pair[0], pair[1]))
    return pairs


def run_clock(soaked, args, t0, each_sample=lambda now: None):
    """Samples every program every `interval` until the run's end; raises
    when a program ends."""
    end = t0 + args.minutes * 60
    while True:
        now = time.monotonic()
        for s in soaked:
            s.sample(now - t0)
            if not s.running.alive():
                raise RuntimeError(f"{s.label} ended during the soak "
                                   f"(status {s.running.proc.returncode})")
        each_sample(now)
        if now >= end:
            return
        time.sleep(max(0.0, min(args.interval, end - time.monotonic())))


def idle_report(pairs, t0, baseline):
    """The goals table of the idle mode, and its verdict."""
    lines = ["| page | process | Quillon: at baseline → peak (rise), MB | floor: at baseline → "
             "peak (rise), MB | rise above the floor's (goal ≤ +10 MB) | Quillon's slope, MB/h |",
             "|---|---|---|---|---|---|"]
    verdicts, figures = [], {}
    for kind, zelt, floor in pairs:
        mine = zelt.figures(zelt.shown_at - t0 + baseline)
        theirs = floor.figures(floor.shown_at - t0 + baseline)
        figures[kind.key] = {"zelt": mine, "floor": theirs}
        for role in sorted(set(mine) | set(theirs)):
            a, b = mine.get(role), theirs.get(role)
            if not a or not b:
                lines.append(f"| {kind.key} | {role} | {fmt(a)} | {fmt(b)} | not paired | |")
                verdicts.append(a is None)
                continue
            excess = a["rise_mb"] - b["rise_mb"]
            ok = excess <= RISE_ALLOWANCE_MB
            verdicts.append(ok)
            slope = f"{a['mb_per_h']:+.2f}" if a["mb_per_h"] is not None else "—"
            lines.append(f"| {kind.key} | {role} | {fmt(a)} | {fmt(b)} | {excess:+.1f} "
                         f"{'met' if ok else 'MISSED'} | {slope} |")
    met = bool(verdicts) and all(verdicts)
    lines += ["", f"Goal (idle, every page, every process): {'met' if met else 'MISSED'}"]
    return "\n".join(lines), figures


def fmt(f):
    return f"{f['base_mb']:.1f} → {f['peak_mb']:.1f} ({f['rise_mb']:+.1f})" if f else "—"


def run_idle(args, config, server, screen):
    pairs = start_idle(args, config, server, screen)
    soaked = [p for _, zelt, floor in pairs for p in (zelt, floor)]
    t0 = time.monotonic()
    progress(f"soak: idling {args.minutes:g} min, a sample every {args.interval:g} s")
    maps = {}
    try:
        run_clock(soaked, args, t0)
        if args.breakdown:
            maps = {s.key: breakdown(s) for s in soaked}
    finally:
        tails = stop_all(soaked)
    table, figures = idle_report(pairs, t0, args.baseline)
    return table, {"figures": figures, "samples": {s.key: s.raw() for s in soaked},
                   "shown_s": {s.key: s.shown_at - t0 for s in soaked},
                   "mappings": maps, "stderr_tail": tails}


def breakdown(soaked):
    from soak_measure import mappings
    pid = soaked.web_process()
    return sorted(mappings(pid).items(), key=lambda kv: -kv[1])[:8] if pid else []


def run_use(args, config, server, screen):
    day = soak_use.Day(server, args.actions)
    if args.program == "floor":
        program, url = programs.floor_painting_as_quillon(config), server.url + "use/a.html"
    else:  # Quillon reaches the day's first page through the redirect of "/"
        program, url = zelt_program(config, args.zelt), server.url
        server.home = "/use/a.html"

    def wait(running, started):
        got = server.wait("/__use", started + 60, running.alive,
                          match=lambda b: isinstance(b, dict) and b.get("event") == "loaded")
        return got[0] if got else None

    driven = start(f"use/{args.program}", f"{program.label} in use", program, server, screen,
                   url, wait)
    t0 = driven.shown_at
    kills = soak_use.kill_times(args.minutes, args.baseline, args.kill_every) if args.kill_every else []
    progress(f"soak: in use for {args.minutes:g} min; kills at {[round(k) for k in kills]} s")
    backs = []

    def each_sample(now):
        while kills and now - t0 >= kills[0]:
            at = kills.pop(0)
            back = soak_use.kill_and_wait_back(driven, server, t0)
            backs.append({"at_s": at, "back_s": back})
            progress(f"soak: web process killed at {at:.0f} s, page back "
                     + (f"after {back:.1f} s" if back is not None else "NEVER"))

    try:
        run_clock([driven], args, t0, each_sample)
        crashed = None
    except RuntimeError as e:
        crashed = str(e)
    finally:
        tails = stop_all([driven])
    table = use_report(driven, args, backs, day.counts(), crashed)
    return table, {"backs": backs, "counts": day.counts(), "crashed": crashed,
                   "figures": driven.figures(args.baseline), "samples": {args.program: driven.raw()},
                   "stderr_tail": tails}


def use_report(driven, args, backs, counts, crashed):
    figures = driven.figures(args.baseline)
    roles = sorted(figures)
    step = 300 if args.minutes >= 30 else 60
    marks = [m for m in range(0, int(args.minutes * 60) + 1, step)]
    lines = ["Resident size over the run (MB):", "",
             "| process | " + " | ".join(f"{m // 60} min" for m in marks) + " |",
             "|---|" + "---|" * len(marks)]
    for role in roles:
        cells = [driven.size_at(role, m) for m in marks]
        lines.append(f"| {role} | " + " | ".join(f"{c:.1f}" if c else "—" for c in cells) + " |")
    lines += ["", "| process | at baseline | at the end | change (goal within ±10 %) | slope, MB/h |",
              "|---|---|---|---|---|"]
    verdicts = []
    for role in roles:
        f = figures[role]
        change = f["end_mb"] / f["base_mb"] - 1
        ok = abs(change) <= USE_DRIFT
        verdicts.append(ok)
        slope = f"{f['mb_per_h']:+.2f}" if f["mb_per_h"] is not None else "—"
        lines.append(f"| {role} | {f['base_mb']:.1f} | {f['end_mb']:.1f} | {change * 100:+.1f} % "
                     f"{'met' if ok else 'MISSED'} | {slope} |")
    times = [b["back_s"] for b in backs if b["back_s"] is not None]
    if args.kill_every:
        back_ok = bool(backs) and len(times) == len(backs)
        back_line = (f"- [{'met' if back_ok else 'MISSED'}] page back after every kill: "
                     f"{len(times)} of {len(backs)}"
                     + (f" (after {min(times):.1f}–{max(times):.1f} s)" if times else ""))
    else:
        back_ok, back_line = True, "- no kills (--kill-every 0)"
    lines += ["", back_line,
              f"- [{'met' if not crashed else 'MISSED'}] no crash"
              + (f": {crashed}" if crashed else ""),
              f"- what the pages did: {json.dumps(counts, sort_keys=True)}", "",
              "Goal (use): " + ("met" if back_ok and not crashed and all(verdicts) else "MISSED")]
    return "\n".join(lines)


def stop_all(soaked):
    tails = {}
    for s in soaked:
        tails[s.key] = s.running.stop()
        s.surroundings.close()
    return tails


def main():
    args = arguments()
    # A run stopped with SIGTERM stops its programs as Ctrl-C does, through
    # the `finally`s, instead of leaving them running without their server.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    config = json.load(open(os.path.join(args.build, "bench.json")))
    started = datetime.datetime.now(datetime.timezone.utc)
    load_before = os.getloadavg()
    server = PageServer(args.port or config["port"])
    xserver = XServer(config)
    try:
        run = run_idle if args.mode == "idle" else run_use
        table, results = run(args, config, server, xserver)
    finally:
        xserver.stop()
        server.stop()
    results.update({
        "started": started.isoformat(timespec="seconds"),
        "machine": machine.describe(config["source_dir"]),
        "load_average_before_after": [load_before, os.getloadavg()],
        "settings": {k: getattr(args, k) for k in ("mode", "minutes", "baseline", "interval",
                                                   "pages", "kill_every", "zelt", "program",
                                                   "actions")},
    })
    out = args.out or os.path.join(config["source_dir"], "bench", "results",
                                   f"soak-{args.mode}-" + started.strftime("%Y%m%d-%H%M%S")
                                   + f"-{os.getpid()}.json")
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "w") as f:
        json.dump(results, f, indent=1)
    print(table)
    print(f"\nload average before / after: {load_before[0]:.2f} / {os.getloadavg()[0]:.2f}")
    print(f"raw figures: {out}")


if __name__ == "__main__":
    main()
