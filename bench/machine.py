"""What the run was made on: hardware, system, library versions, commit."""
import glob
import os
import platform
import subprocess


def _first(path, prefix):
    try:
        with open(path) as f:
            for line in f:
                if line.startswith(prefix):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return None


def _os_name():
    try:
        with open("/etc/os-release") as f:
            for line in f:
                if line.startswith("PRETTY_NAME="):
                    return line.split("=", 1)[1].strip().strip('"')
    except OSError:
        pass
    return None


def _run(argv, cwd=None):
    try:
        out = subprocess.run(argv, capture_output=True, text=True, timeout=30, cwd=cwd)
        return out.stdout.strip() if out.returncode == 0 else None
    except (OSError, subprocess.SubprocessError):
        return None


def _package(name):
    return _run(["dpkg-query", "-W", "-f=${Version}", name])


def describe(source_dir):
    import programs  # late: only for the browser's version
    commit = _run(["git", "rev-parse", "--short", "HEAD"], source_dir)
    dirty = _run(["git", "status", "--porcelain", "--untracked-files=no"], source_dir)
    return {
        "cpu": _first("/proc/cpuinfo", "model name"),
        "cores": os.cpu_count(),
        "memory": _first("/proc/meminfo", "MemTotal"),
        "kernel": platform.release(),
        "system": _os_name(),
        "gpu_render_nodes": sorted(glob.glob("/dev/dri/renderD*")),
        "gtk": _package("libgtk-4-1"),
        "webkitgtk": _package("libwebkitgtk-6.0-4"),
        "mesa": _package("libgl1-mesa-dri"),
        "chromium": programs.chromium_version(),
        "commit": commit + (" (with local changes)" if dirty else "") if commit else None,
    }
