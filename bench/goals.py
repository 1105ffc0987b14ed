"""Quillon's figures against its goals, in words, from the run's summary."""

MB = 1_000_000


def _median(summary, key, fig):
    s = summary.get(key, {}).get(fig)
    return s["median"] if s else None


def _line(ok, text):
    return f"- [{'met' if ok else 'MISSED'}] {text}"


def _ratio_goal(summary, fig, base, limit, what):
    mine, theirs = _median(summary, "zelt", fig), _median(summary, base, fig)
    if mine is None or not theirs:
        return None
    r = mine / theirs
    return _line(r <= limit, f"{what}: {r:.2f}× {base} (goal ≤ {limit:.2f}×)")


def text(summary, extra, launches, software):
    lines = ["Goals (Quillon, medians of this run):"]
    lines.append(_ratio_goal(summary, "startup_s", "floor", 1.05, "start-up"))
    lines.append(_ratio_goal(summary, "pss_mib", "floor", 1.05, "PSS"))
    lines.append(_ratio_goal(summary, "pss_mib", "chromium", 0.65, "PSS"))
    mine, floor = _median(summary, "zelt", "idle_cpu_share"), _median(summary, "floor", "idle_cpu_share")
    if mine is not None and floor is not None:
        excess = (mine - floor) * 100
        lines.append(_line(excess <= 0.1, f"idle CPU: {mine * 100:.2f} % of a core, floor "
                                          f"{floor * 100:.2f} %: {excess:+.2f} points "
                                          "(goal ≤ +0.10)"))
    burst = _ratio_goal(summary, "burst_cpu_s", "floor", 0.5, "CPU burst after load")
    lines.append(burst and burst + " (read as 'well below': at most half)")
    # Where Quillon draws in software it draws classic scroll bars, and the
    # goal is Chromium's own figure; with a GPU the overlay bars stay.
    lines.append(_ratio_goal(summary, "burst_cpu_s", "chromium", 1.0 if software else 2.0,
                             "CPU from load to settle (load + 5 s, whole tree, "
                             + ("software path)" if software else "GPU path)")))
    bridge = extra.get("bridge")
    if bridge is not None:
        if bridge["measured"]:
            lines.append(_line(bridge["median_ms"] <= 0.5,
                               f"bridge round trip: median {bridge['median_ms']:.3f} ms, "
                               f"99th percentile {bridge['p99_ms']:.3f} ms, mean "
                               f"{bridge['mean_ms']:.3f} ms over {bridge['calls']} calls "
                               f"(page clock step {bridge['clock_step_ms']:.3f} ms; goal: "
                               "median ≤ 0.5 ms)"))
        else:
            lines.append(f"- [not measured] bridge round trip: {bridge['why']}")
    size = extra.get("executable_bytes_stripped", {})
    if "zelt" in size:
        floor_size = f", floor {size['floor']:,} bytes" if "floor" in size else ""
        lines.append(_line(size["zelt"] <= MB, f"executable: {size['zelt']:,} bytes stripped"
                                               f"{floor_size} (goal ≤ 1 MB)"))
    cost = extra.get("evaluation_ms")
    if cost:
        lines.append(f"- web process CPU per evaluation of the integration script (Quillon's idle "
                     f"web process minus the floor's, per second): {cost['median']:.2f} ms "
                     f"({cost['min']:.2f}–{cost['max']:.2f})")
    lines += responsiveness_goals(summary)
    lines += interaction_goals(extra.get("scrolling") or {}, extra.get("typing") or {})
    seen = [l.get("page_saw") for l in launches if l["program"] == "zelt" and "error" not in l]
    if seen:
        installed = sum(1 for s in seen if s and s.get("integration"))
        lines.append(f"- the page had Quillon's integration script installed 4 s after load in "
                     f"{installed} of {len(seen)} launches")
    return "\n".join(line for line in lines if line)


FRAME_MS = 1000 / 60
# The bare window on the lean path, evaluating the integration script once
# a second where that ran: what Quillon is on this machine minus its code.
BARE_LEAN = ("floor-lean-eval", "floor-lean")


def responsiveness_goals(summary):
    """Start-up against the bare window on the lean path and Chromium; idle
    CPU against the bare window evaluating the same script."""
    lines = []
    for base in [b for b in BARE_LEAN if b in summary][:1] + ["chromium"]:
        lines.append(_ratio_goal(summary, "startup_s", base, 1.0, "start-up"))
    mine = _median(summary, "zelt", "idle_cpu_share")
    bare = _median(summary, "floor-lean-eval", "idle_cpu_share")
    if mine is not None and bare is not None:
        excess = (mine - bare) * 100
        lines.append(_line(excess <= 0.1, f"idle CPU: {mine * 100:.2f} % of a core, the bare "
                                          f"window evaluating the same script {bare * 100:.2f} %: "
                                          f"{excess:+.2f} points (goal ≤ +0.10)"))
    return lines


def typing_against_chromium(mine, theirs):
    """Every launch of Quillon no slower than Chromium's keys of the run, at
    the median and at the 95th percentile."""
    if not (mine and theirs and mine.get("by_launch") and theirs["median_ms"] is not None):
        return None
    worst_median = max(m for m, _ in mine["by_launch"])
    worst_p95 = max(p for _, p in mine["by_launch"])
    ok = worst_median <= theirs["median_ms"] and worst_p95 <= theirs["p95_ms"]
    return _line(ok, f"typing against Chromium: Quillon's slowest launch {worst_median:.1f} ms "
                     f"median, {worst_p95:.1f} ms 95th percentile; Chromium "
                     f"{theirs['median_ms']:.1f} / {theirs['p95_ms']:.1f} ms (goal: no worse, "
                     "in every launch)")


def interaction_goals(scrolling, typing):
    """Scrolling against Chromium, typing against the bare window."""
    lines = []
    mine, theirs = scrolling.get("zelt"), scrolling.get("chromium")
    if mine and theirs and mine["cpu_s"] and theirs["cpu_s"] and mine["frames"] and theirs["frames"]:
        r = mine["cpu_s"]["median"] / theirs["cpu_s"]["median"]
        frames_ok = mine["frames"]["median"] >= theirs["frames"]["median"]
        lines.append(_line(r <= 1.5 and frames_ok,
                           f"scrolling CPU: {r:.2f}× Chromium (goal ≤ 1.50×), frames moved "
                           f"{mine['frames']['median']:.0f} against {theirs['frames']['median']:.0f} "
                           "(goal: no fewer)"))
    lines.append(typing_against_chromium(typing.get("zelt"), typing.get("chromium")))
    mine, bare, evaluating = typing.get("zelt"), typing.get("floor-lean"), typing.get("floor-lean-eval")
    if mine and bare and mine["median_ms"] is not None and bare["median_ms"] is not None:
        ok = mine["median_ms"] <= bare["median_ms"] + 1 and mine["p95_ms"] <= bare["p95_ms"] + 1
        lines.append(_line(ok, f"typing: key to picture median {mine['median_ms']:.1f} ms, 95th "
                               f"percentile {mine['p95_ms']:.1f} ms; the bare window "
                               f"{bare['median_ms']:.1f} / {bare['p95_ms']:.1f} ms (goal: no worse, "
                               "within a millisecond of noise)"))
        late = mine["max_ms"] - bare["max_ms"]
        lines.append(_line(late <= FRAME_MS and mine["no_picture"] == 0,
                           f"no key delayed by more than a frame: Quillon's slowest key "
                           f"{mine['max_ms']:.1f} ms, the bare window's {bare['max_ms']:.1f} ms "
                           f"({late:+.1f} ms; goal ≤ +{FRAME_MS:.1f}); keys without a picture: "
                           f"{mine['no_picture']}"))
        if evaluating and evaluating["median_ms"] is not None:
            lines.append(f"- (for reference) the bare window evaluating the script once a second: "
                         f"{evaluating['median_ms']:.1f} / {evaluating['p95_ms']:.1f} / "
                         f"{evaluating['max_ms']:.1f} ms")
    return lines
