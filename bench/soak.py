#!/usr/bin/python3
"""Soak: Quillon left idle on a quiet page beside the floor (the bare GTK 4 +
WebKitGTK window) evaluating the same integration script once a second, and
the floor evaluating nothing, all running at the same time on the same X
server, page server and machine. The floors paint the way Quillon does here
(without the GPU where Quillon does without it).
The resident memory of every process of both trees is sampled for the whole
run; what is reported is each process's growth per hour (a least-squares
line through the samples after the settling time) and Quillon's growth
beside the floor's. The goal: no process of Quillon grows faster than its
counterpart in the floor, beyond an allowance for the machine's noise.

    make soak                          # 10 minutes; SOAK_MINUTES=30 make soak
    bench/soak.py --build build-bench --minutes 5 --extra 'floor-2={floor} --no-accel --eval {script}'

--extra adds more programs to the same run (to attribute a cost): a label,
'=', and a command line; {floor} and {zelt} stand for the built programs,
{script} for the integration script, and the page's address is appended.
"""
import argparse
import datetime
import json
import math
import os
import shlex
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import launch  # noqa: E402
import machine  # noqa: E402
import procs  # noqa: E402
import programs  # noqa: E402
from server import PageServer  # noqa: E402
from session import Surroundings, XServer  # noqa: E402

MIB = 1024  # KiB


def arguments():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("--build", default="build-bench", help="build folder configured with ZELT_BENCH=ON")
    p.add_argument("--minutes", type=float, default=10.0, help="idle time measured (default 10)")
    p.add_argument("--interval", type=float, default=10.0, help="seconds between samples")
    p.add_argument("--settle", type=float, default=60.0,
                   help="seconds after both pages loaded left out of the growth lines")
    p.add_argument("--allowance", type=float, default=2.0,
                   help="MiB per hour Quillon's processes may grow beyond the floor's "
                        "before the goal counts as missed (noise; default 2)")
    p.add_argument("--extra", action="append", default=[], metavar="LABEL=COMMAND",
                   help="another program in the same run (see above)")
    p.add_argument("--breakdown", action="store_true",
                   help="also report which mappings of each web process grew")
    p.add_argument("--out", default=None, help="JSON file for the raw samples")
    return p.parse_args()


def progress(text):
    print(text, file=sys.stderr, flush=True)


def role(name, root):
    """What a process is in its tree: the program itself as 'program' (its
    executable's name differs by program), the helpers by their name."""
    return "program" if root else name


def line_fit(points):
    """Slope of the least-squares line through (t, y), and its standard
    error; None when there are too few points."""
    n = len(points)
    if n < 3:
        return None
    mt = sum(t for t, _ in points) / n
    my = sum(y for _, y in points) / n
    stt = sum((t - mt) ** 2 for t, _ in points)
    if stt == 0:
        return None
    slope = sum((t - mt) * (y - my) for t, y in points) / stt
    residual = sum((y - my - slope * (t - mt)) ** 2 for t, y in points)
    return slope, math.sqrt(residual / (n - 2) / stt)


def mappings(pid):
    """Resident KiB of a process by mapping: anonymous ones by their kind,
    files by their base name."""
    out = {}
    try:
        with open(f"/proc/{pid}/smaps") as f:
            name = None
            for line in f:
                head = line.split(None, 5)
                if "-" in head[0] and len(head) >= 5 and not head[0].endswith(":"):
                    path = head[5].strip() if len(head) > 5 else ""
                    name = os.path.basename(path) if path.startswith("/") else (path or "[anon]")
                elif head[0] == "Rss:":
                    out[name] = out.get(name, 0) + int(head[1])
    except OSError:
        pass
    return out


def home_of(pid):
    """HOME in a process's environment, or None when it cannot be read."""
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            for entry in f.read().split(b"\0"):
                if entry.startswith(b"HOME="):
                    return entry[5:].decode("utf-8", "replace")
    except OSError:
        pass
    return None


class Soaked:
    """One program of the soak, running, with its samples."""

    def __init__(self, key, label, program, surroundings, server):
        self.key, self.label, self.surroundings = key, label, surroundings
        self.running = launch.Running(program, surroundings, server.url)
        self.samples = {}  # pid -> {"name", "t": [...], "rss": [...], "pss": [...]}
        self.page_saw = None
        self.maps_at = {}  # pid -> (first mappings, last mappings)

    def sample(self, t):
        for pid in self.running.tree():
            name = procs.program_name(pid)
            if name in ("dbus-daemon",):
                continue
            rss, pss = procs.rss_kib(pid), procs.pss_kib(pid)
            if rss == 0:
                continue
            if pid not in self.samples:
                # Every program's web processes carry the same name: each is
                # checked to run with its own launch's HOME, so that a figure
                # is never put down to the wrong program.
                home = home_of(pid)
                if home is not None and home != self.surroundings.root:
                    raise RuntimeError(f"{self.label}: process {pid} ({name}) has HOME {home}")
            s = self.samples.setdefault(pid, {"name": name, "t": [], "rss": [], "pss": []})
            s["t"].append(t)
            s["rss"].append(rss)
            s["pss"].append(pss)

    def note_mappings(self, first):
        for pid, s in self.samples.items():
            if s["name"] != "WebKitWebProcess":
                continue
            now = mappings(pid)
            before, _ = self.maps_at.get(pid, (now, None))
            self.maps_at[pid] = (now if first else before, None if first else now)

    def growth(self, settle):
        """Per process: start and end resident MiB, RSS and PSS growth in
        MiB per hour (with the standard error of the RSS line)."""
        rows = []
        for pid, s in sorted(self.samples.items()):
            points = [(t, r) for t, r in zip(s["t"], s["rss"]) if t >= settle]
            pss = [(t, p) for t, p in zip(s["t"], s["pss"]) if t >= settle]
            fit, fit_pss = line_fit(points), line_fit(pss)
            if not fit:
                continue
            rows.append({
                "pid": pid, "name": s["name"], "role": role(s["name"], pid == self.running.proc.pid),
                "rss_start_mib": points[0][1] / MIB, "rss_end_mib": points[-1][1] / MIB,
                "rss_mib_per_h": fit[0] * 3600 / MIB, "rss_se_mib_per_h": fit[1] * 3600 / MIB,
                "pss_mib_per_h": fit_pss[0] * 3600 / MIB if fit_pss else None,
                "minutes_fitted": (points[-1][0] - points[0][0]) / 60,
            })
        return rows


def start(key, label, program, server, display, limit=60.0):
    """Starts one program and waits until its page has loaded and, four
    seconds later, reported what the host put into it."""
    server.clear()
    soaked = Soaked(key, label, program, Surroundings(display), server)
    loaded = server.wait("/__loaded", time.monotonic() + limit, soaked.running.alive)
    if not loaded:
        raise RuntimeError(f"{label}: the page's load event never reached the server")
    settled = server.wait("/__settled", time.monotonic() + 15, soaked.running.alive)
    soaked.page_saw = settled[1] if settled else None
    return soaked


def lean():
    """Whether Quillon paints without the GPU here (husk/gtk/rendering.cpp:
    no render node, or GL forced to software); the floor must then do the
    same, or the two web processes differ by the whole GL stack."""
    import glob
    return bool(os.environ.get("LIBGL_ALWAYS_SOFTWARE")) or not glob.glob("/dev/dri/renderD*")


def catalogue(config, extras):
    known = programs.catalogue(config)
    floor, script = config["floor"], config["integration_script"]
    if lean():
        reference = programs.Program(
            "floor-eval", "floor + 1 Hz eval (cairo, no accel.)",
            lambda url, home: [floor, "--no-accel", "--eval", script, url],
            env={"GSK_RENDERER": "cairo"}, binary=floor)
        idle = programs.Program("floor-idle", "floor, no eval (cairo, no accel.)",
                                lambda url, home: [floor, "--no-accel", url],
                                env={"GSK_RENDERER": "cairo"}, binary=floor)
    else:
        reference = known["floor-eval"]
        idle = known["floor"]
    # The floor without evaluations shows what the engine itself does on an
    # idle page; it is reported, the goal is against the evaluating floor.
    chosen = [("zelt", known["zelt"]), ("floor-eval", reference), ("floor-idle", idle)]
    names = {"floor": config["floor"], "zelt": config["zelt"],
             "script": config["integration_script"]}
    for extra in extras:
        label, _, command = extra.partition("=")
        if not label or not command:
            sys.exit(f"soak: --extra wants LABEL=COMMAND, not {extra!r}")
        argv = [word.format(**names) for word in shlex.split(command)]
        chosen.append((label, programs.Program(label, label,
                                               lambda url, home, argv=argv: argv + [url])))
    return chosen


def by_role(rows):
    """Rows by role; several processes of one name (the sandbox's) are
    told apart by their order of start, which is the same in every tree."""
    named = {}
    for row in sorted(rows, key=lambda r: r["pid"]):
        named.setdefault(row["role"], []).append(row)
    out = {}
    for name, group in named.items():
        for n, row in enumerate(group, 1):
            out[name if len(group) == 1 else f"{name} #{n}"] = [row]
    return out


def report(soaked, results, allowance):
    lines = [f"Resident memory over {results['settings']['minutes']:g} min idle "
             f"(growth: least-squares line through the samples after the first "
             f"{results['settings']['settle_s']:g} s):", "",
             "| program | process | RSS first → last fitted (MiB) | RSS growth (MiB/h) |",
             "|---|---|---|---|"]
    for s in soaked:
        for row in results["growth"][s.key]:
            lines.append(f"| {s.label} | {row['name']} | {row['rss_start_mib']:.1f} → "
                         f"{row['rss_end_mib']:.1f} | {row['rss_mib_per_h']:+.2f} "
                         f"± {row['rss_se_mib_per_h']:.2f} |")
    lines.append("")
    mine, base = by_role(results["growth"]["zelt"]), by_role(results["growth"]["floor-eval"])
    verdicts = []
    lines.append("Quillon beside the floor (RSS growth, MiB/h):")
    for name in sorted(set(mine) | set(base)):
        if len(mine.get(name, [])) != 1 or len(base.get(name, [])) != 1:
            lines.append(f"- {name}: Quillon has {len(mine.get(name, []))}, the floor "
                         f"{len(base.get(name, []))}; not paired")
            verdicts.append(name not in mine)
            continue
        a, b = mine[name][0]["rss_mib_per_h"], base[name][0]["rss_mib_per_h"]
        ratio = f"{a / b:.2f}×" if abs(b) >= 0.05 else "— (floor flat)"
        ok = a - b <= allowance
        verdicts.append(ok)
        lines.append(f"- [{'met' if ok else 'MISSED'}] {name}: Quillon {a:+.2f}, floor {b:+.2f}, "
                     f"difference {a - b:+.2f} (goal ≤ +{allowance:g}), ratio {ratio}")
    idle = by_role(results["growth"].get("floor-idle", [])).get("WebKitWebProcess")
    if idle and len(mine.get("WebKitWebProcess", [])) == 1:
        a, b = mine["WebKitWebProcess"][0]["rss_mib_per_h"], idle[0]["rss_mib_per_h"]
        lines.append(f"- (for reference) WebKitWebProcess beside the floor without evaluations: "
                     f"Quillon {a:+.2f}, floor {b:+.2f}, difference {a - b:+.2f}")
    for s in soaked:
        saw = s.page_saw or {}
        if s.key != "floor-idle":
            lines.append(f"- {s.label}: the page had the integration script "
                         f"{'installed' if saw.get('integration') else 'NOT installed'} "
                         f"4 s after load")
    lines.append("")
    lines.append("Goal (no process of Quillon grows beyond its counterpart in the floor): "
                 + ("met" if verdicts and all(verdicts) else "MISSED"))
    if results.get("breakdown"):
        lines.append("")
        lines.append("Web process mappings that grew most (resident KiB, first → last sample):")
        for key, rows in results["breakdown"].items():
            for name, first, last in rows:
                lines.append(f"- {key}: {name}: {first} → {last} ({last - first:+d})")
    return "\n".join(lines)


def main():
    args = arguments()
    config = json.load(open(os.path.join(args.build, "bench.json")))
    chosen = catalogue(config, args.extra)
    started = datetime.datetime.now(datetime.timezone.utc)
    load_before = os.getloadavg()
    server = PageServer(config["port"])
    xserver = XServer()
    soaked = []
    try:
        for key, program in chosen:
            progress(f"soak: starting {program.label}")
            soaked.append(start(key, program.label, program, server, xserver.display))
        progress(f"soak: idling {args.minutes:g} min, a sample every {args.interval:g} s")
        t0 = time.monotonic()
        end = t0 + args.minutes * 60
        first_maps = True
        while True:
            now = time.monotonic()
            for s in soaked:
                s.sample(now - t0)
                if not s.running.alive():
                    raise RuntimeError(f"{s.label} ended during the soak")
            if args.breakdown and (first_maps and now - t0 >= args.settle):
                for s in soaked:
                    s.note_mappings(first=True)
                first_maps = False
            if now >= end:
                break
            time.sleep(max(0.0, min(args.interval, end - time.monotonic())))
        if args.breakdown:
            for s in soaked:
                s.note_mappings(first=False)
    finally:
        tails = {s.key: s.running.stop() for s in soaked}
        for s in soaked:
            s.surroundings.close()
        xserver.stop()
        server.stop()

    results = {
        "started": started.isoformat(timespec="seconds"),
        "machine": machine.describe(config["source_dir"]),
        "load_average_before_after": [load_before, os.getloadavg()],
        "settings": {"minutes": args.minutes, "interval_s": args.interval,
                     "settle_s": args.settle, "allowance_mib_per_h": args.allowance,
                     "programs": [key for key, _ in chosen]},
        "growth": {s.key: s.growth(args.settle) for s in soaked},
        "page_saw": {s.key: s.page_saw for s in soaked},
        "samples": {s.key: {str(pid): v for pid, v in s.samples.items()} for s in soaked},
        "stderr_tail": tails,
    }
    if args.breakdown:
        results["breakdown"] = {}
        for s in soaked:
            for pid, (first, last) in s.maps_at.items():
                if last is None:
                    continue
                grew = sorted(((n, first.get(n, 0), last.get(n, 0)) for n in set(first) | set(last)),
                              key=lambda r: r[2] - r[1], reverse=True)[:5]
                results["breakdown"][f"{s.label}[{pid}]"] = grew
    out = args.out or os.path.join(config["source_dir"], "bench", "results",
                                   "soak-" + started.strftime("%Y%m%d-%H%M%S") + ".json")
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "w") as f:
        json.dump(results, f, indent=1)
    print(report(soaked, results, args.allowance))
    print(f"\nload average before / after: {load_before[0]:.2f} / {os.getloadavg()[0]:.2f}")
    print(f"raw figures: {out}")


if __name__ == "__main__":
    main()
