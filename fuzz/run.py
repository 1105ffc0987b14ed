#!/usr/bin/env python3
"""Runs every fuzz target of a fuzz build for a bounded time each and reports
what it did: executions, edges covered (of those instrumented) and features.

  fuzz/run.py BUILD_DIR SECONDS [--report FILE] [--markdown FILE] [--only NAME ...]

--report writes the figures as JSON, --markdown as a table for the docs.

Each target starts from its seed corpus in fuzz/corpus/<name>/ (never written
to) plus a working corpus in BUILD_DIR/corpus/<name>/ that grows from run to
run. A crash or a broken property leaves its input in BUILD_DIR/crashes/ and
makes the run fail; that input then belongs in a unit test and in the seeds."""
import argparse
import glob
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def targets(build):
    found = sorted(glob.glob(os.path.join(build, "fuzz_*")))
    return [p for p in found if os.access(p, os.X_OK) and os.path.isfile(p)]


def last(pattern, text, cast=int):
    hits = re.findall(pattern, text)
    return cast(hits[-1]) if hits else None


def run_one(binary, build, seconds):
    name = os.path.basename(binary)[len("fuzz_"):]
    work = os.path.join(build, "corpus", name)
    crashes = os.path.join(build, "crashes")
    os.makedirs(work, exist_ok=True)
    os.makedirs(crashes, exist_ok=True)
    seeds = os.path.join(HERE, "corpus", name)
    command = [binary, f"-max_total_time={seconds}", "-print_final_stats=1", "-timeout=10",
               "-rss_limit_mb=2048", "-max_len=65536",
               f"-artifact_prefix={os.path.join(crashes, name)}-", work]
    if os.path.isdir(seeds):
        command.append(seeds)
    proc = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace", timeout=seconds + 120)
    out = proc.stdout
    result = {
        "target": name,
        "seconds": seconds,
        "exit": proc.returncode,
        "runs": last(r"stat::number_of_executed_units:\s+(\d+)", out),
        "edges_covered": last(r"cov: (\d+)", out),
        "edges_instrumented": last(r"\((\d+) inline 8-bit counters\)", out),
        "features": last(r"ft: (\d+)", out),
        "corpus_units": last(r"corp: (\d+)/", out),
        "seed_units": len(os.listdir(seeds)) if os.path.isdir(seeds) else 0,
        "peak_rss_mb": last(r"stat::peak_rss_mb:\s+(\d+)", out),
    }
    if proc.returncode != 0:
        result["artifact"] = last(r"Test unit written to (\S+)", out, str)
        result["log_tail"] = out[-4000:]
    return result


def line(r):
    share = ""
    if r["edges_covered"] and r["edges_instrumented"]:
        share = f" ({100.0 * r['edges_covered'] / r['edges_instrumented']:.1f}%)"
    status = "ok" if r["exit"] == 0 else f"FAILED (exit {r['exit']}, input {r.get('artifact')})"
    return (f"fuzz {r['target']}: {r['runs']} runs in {r['seconds']} s, "
            f"{r['edges_covered']} of {r['edges_instrumented']} edges{share}, "
            f"{r['features']} features, corpus {r['corpus_units']} units "
            f"from {r['seed_units']} seeds, peak {r['peak_rss_mb']} MB: {status}")


def markdown(results):
    rows = ["| Target | Seconds | Executions | Executions/s | Edges covered | Features "
            "| Corpus (seeds) | Peak RSS MB | Result |",
            "|---|---|---|---|---|---|---|---|---|"]
    for r in results:
        rate = r["runs"] // r["seconds"] if r["runs"] and r["seconds"] else None
        edges = f"{r['edges_covered']} of {r['edges_instrumented']}"
        if r["edges_covered"] and r["edges_instrumented"]:
            edges += f" ({100.0 * r['edges_covered'] / r['edges_instrumented']:.1f}%)"
        result = "ok" if r["exit"] == 0 else f"failed (exit {r['exit']})"
        rows.append(f"| {r['target']} | {r['seconds']} | {r['runs']} | {rate} | {edges} "
                    f"| {r['features']} | {r['corpus_units']} ({r['seed_units']}) "
                    f"| {r['peak_rss_mb']} | {result} |")
    return "\n".join(rows) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("seconds", type=int)
    parser.add_argument("--report")
    parser.add_argument("--markdown")
    parser.add_argument("--only", nargs="*")
    args = parser.parse_args()
    binaries = targets(args.build)
    if args.only:
        binaries = [b for b in binaries if os.path.basename(b)[len("fuzz_"):] in args.only]
    if not binaries:
        print(f"no fuzz targets in {args.build}", file=sys.stderr)
        return 1
    results = []
    for binary in binaries:
        result = run_one(binary, args.build, args.seconds)
        results.append(result)
        print(line(result), flush=True)
        if result["exit"] != 0:
            print(result["log_tail"], file=sys.stderr)
    if args.report:
        with open(args.report, "w") as f:
            json.dump(results, f, indent=2)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(markdown(results))
    failed = [r["target"] for r in results if r["exit"] != 0]
    if failed:
        print("fuzz targets that failed: " + ", ".join(failed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
