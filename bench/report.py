"""Summaries of the raw figures: medians with their range, ratios to the
floor and to Chromium, and the table printed at the end of a run."""
import math
import statistics

# (key in a launch's figures, row label, scale, format); the labels name the
# moments of the run's timeline (launch.Timeline).
FIGURES = [
    ("startup_s", "start-up to load (s)", 1, "{:.2f}"),
    ("pss_mib", "PSS of the tree, load+{memory_at:g} s (MiB)", 1, "{:.0f}"),
    ("idle_cpu_share", "idle CPU, load+{idle_from:g}..{idle_to:g} s (% of a core)", 100, "{:.2f}"),
    ("burst_cpu_s", "CPU in the {memory_at:g} s after load (s)", 1, "{:.2f}"),
    ("cpu_to_load_s", "CPU from launch to load (s)", 1, "{:.2f}"),
]


def percentile(values, share):
    """Nearest-rank percentile of `values` (share between 0 and 1)."""
    ordered = sorted(values)
    rank = max(1, math.ceil(round(share * len(ordered), 9)))
    return ordered[rank - 1]


def spread(values):
    """{median, min, max, n} of the values, or None when there are none."""
    if not values:
        return None
    return {"median": statistics.median(values), "min": min(values), "max": max(values),
            "n": len(values)}


def summarise(launches, programs):
    """For each program and figure: the spread over the launches that worked."""
    out = {}
    for key in programs:
        mine = [l for l in launches if l["program"] == key and "error" not in l]
        out[key] = {fig: spread([l[fig] for l in mine if fig in l]) for fig, *_ in FIGURES}
    return out


def web_process_cpu_per_second(launches, key):
    """Idle CPU share of the web engine's page process, per launch of `key`."""
    return [l["idle_by_program"].get("WebKitWebProcess", 0.0) for l in launches
            if l["program"] == key and "error" not in l]


def evaluation_cost(launches, base="floor"):
    """Web process CPU per evaluation (ms) in Quillon, beyond the floor's
    idle web process: the integration loop evaluates once a second, so the
    excess CPU per second is the cost of one evaluation. Paired by round."""
    rounds = {}
    for l in launches:
        if "error" not in l and l["program"] in ("zelt", base):
            rounds.setdefault(l["round"], {})[l["program"]] = \
                l["idle_by_program"].get("WebKitWebProcess", 0.0)
    pairs = [r["zelt"] - r[base] for r in rounds.values() if "zelt" in r and base in r]
    return spread([p * 1000 for p in pairs])


def bridge_summary(results):
    """Per-call round trip over every bridge run that produced samples."""
    samples = [s for r in results if "samples" in r for s in r["samples"]]
    if not samples:
        errors = sorted({r.get("error", "no samples") for r in results})
        return {"measured": False, "why": "; ".join(errors)}
    totals = [r["total_ms"] / len(r["samples"]) for r in results if "samples" in r]
    return {"measured": True, "calls": len(samples), "median_ms": statistics.median(samples),
            "p99_ms": percentile(samples, 0.99), "mean_ms": statistics.mean(totals),
            "clock_step_ms": max(r["clock_step_ms"] for r in results if "samples" in r),
            "answer": next(r["answer"] for r in results if "samples" in r)}


def by_process(launches, key, field):
    """Median of each process's figure (by process name) over the launches
    of `key` that worked, largest first; a launch without the process counts 0."""
    mine = [l[field] for l in launches if l["program"] == key and "error" not in l and field in l]
    names = {name for figures in mine for name in figures}
    medians = {name: statistics.median([f.get(name, 0.0) for f in mine]) for name in names}
    return sorted(medians.items(), key=lambda item: -item[1])


def process_table(launches, labels, programs, field="burst_by_program", unit="s", least=0.005):
    """One row per program: its processes' medians (those of at least `least`)."""
    lines = ["| program | by process (medians) |", "|---|---|"]
    for key in programs:
        parts = [f"{name} {value:.2f} {unit}" for name, value in by_process(launches, key, field)
                 if value >= least]
        lines.append(f"| {labels[key]} | {', '.join(parts) or '—'} |")
    return "\n".join(lines)


def cell(s, scale, fmt):
    if s is None:
        return "—"
    return f"{fmt.format(s['median'] * scale)} ({fmt.format(s['min'] * scale)}–" \
           f"{fmt.format(s['max'] * scale)})"


def ratio(summary, a, b, fig):
    sa, sb = summary.get(a, {}).get(fig), summary.get(b, {}).get(fig)
    if not sa or not sb or not sb["median"]:
        return "—"
    return f"{sa['median'] / sb['median']:.2f}×"


def table(summary, labels, programs, timeline):
    """The Markdown table of medians (min–max) with the ratios of Quillon."""
    moments = {"memory_at": timeline.memory_at, "idle_from": timeline.idle_from,
               "idle_to": timeline.idle_from + timeline.idle_for}
    head = ["figure"] + [labels[k] for k in programs]
    comparisons = [(b, f"Quillon ÷ {labels[b]}") for b in ("floor", "chromium")
                   if b in programs and "zelt" in programs]
    head += [title for _, title in comparisons]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for fig, label, scale, fmt in FIGURES:
        row = [label.format(**moments)] + [cell(summary[k][fig], scale, fmt) for k in programs]
        row += [ratio(summary, "zelt", b, fig) for b, _ in comparisons]
        lines.append("| " + " | ".join(row) + " |")
    return "\n".join(lines)


def scroll_summary(runs, programs):
    """Per program: the spread of the scrolling CPU and of the frames."""
    out = {}
    for key in programs:
        mine = [r for r in runs if r["program"] == key and "error" not in r]
        out[key] = {"cpu_s": spread([r["scroll_cpu_s"] for r in mine]),
                    "frames": spread([r["frames"] for r in mine]),
                    "errors": [r["error"] for r in runs if r["program"] == key and "error" in r]}
    return out


def typing_summary(runs, programs):
    """Per program: the latencies of every key of every run, pooled, and
    the keys that never got a picture or a character."""
    out = {}
    for key in programs:
        mine = [r for r in runs if r["program"] == key and "latencies_ms" in r]
        latencies = [ms for r in mine for ms in r["latencies_ms"]]
        out[key] = {
            "keys": len(latencies) + sum(r["no_picture"] for r in mine),
            "no_picture": sum(r["no_picture"] for r in mine),
            "median_ms": statistics.median(latencies) if latencies else None,
            "p95_ms": percentile(latencies, 0.95) if latencies else None,
            "max_ms": max(latencies) if latencies else None,
            "typed": [r.get("typed") for r in mine],
            # Each launch's own median and 95th percentile: a launch is
            # what a user gets for as long as the program runs.
            "by_launch": [(statistics.median(r["latencies_ms"]),
                           percentile(r["latencies_ms"], 0.95))
                          for r in mine if r["latencies_ms"]],
            "errors": [r["error"] for r in runs if r["program"] == key and "error" in r],
        }
    return out


def interaction_table(scrolling, typing, labels, programs):
    """One row per program: scrolling CPU and frames, typing latencies."""
    lines = ["| program | scrolling CPU (s) | frames moved | key to picture: median / 95th "
             "percentile / max (ms) | keys without a picture |", "|---|---|---|---|---|"]
    for key in programs:
        s, t = scrolling.get(key, {}), typing.get(key, {})
        keys = (f"{t['median_ms']:.1f} / {t['p95_ms']:.1f} / {t['max_ms']:.1f}"
                if t.get("median_ms") is not None else "—")
        lines.append(f"| {labels[key]} | {cell(s.get('cpu_s'), 1, '{:.2f}')} | "
                     f"{cell(s.get('frames'), 1, '{:.0f}')} | {keys} | "
                     f"{t.get('no_picture', '—')} of {t.get('keys', '—')} |")
    return "\n".join(lines)
