"""What the soak reads of a running program: the resident size of every
process of its tree over time, and the figures made of it (size at the
baseline, peak after it, growth per hour)."""
import math
import os

from . import launch, procs

MB = 1_000_000
KIB = 1024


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


class Soaked:
    """One program of the soak, running, with its samples. A process is
    known by its role in the tree: "program" for the program itself (its
    executable's name differs by program), the engine's helpers by their
    name, and the sandbox's processes together as "sandbox"."""

    def __init__(self, key, label, program, surroundings, url):
        self.key, self.label, self.surroundings = key, label, surroundings
        self.running = launch.Running(program, surroundings, url)
        self.shown_at = None  # monotonic time the page was on screen
        self.roles = {}  # pid -> role
        self.samples = {}  # role -> [(t, pid, rss KiB)]

    def _role(self, pid, name):
        if pid == self.running.proc.pid:
            return "program"
        if name in ("WebKitWebProcess", "WebKitNetworkProcess"):
            return name  # one at a time; a new one after a crash takes its place
        # The engine's sandbox (bwrap, xdg-dbus-proxy): counted together.
        return "sandbox"

    def sample(self, t):
        sizes = {}  # role -> [pid, KiB]
        for pid in self.running.tree():
            name = procs.program_name(pid)
            if name == "dbus-daemon":
                continue
            rss = procs.rss_kib(pid)
            if rss == 0:
                continue
            if pid not in self.roles:
                # Every program's web processes carry the same name: each is
                # checked to run with its own launch's HOME, so that a figure
                # is never put down to the wrong program.
                home = home_of(pid)
                if home is not None and home != self.surroundings.root:
                    raise RuntimeError(f"{self.label}: process {pid} ({name}) has HOME {home}")
                self.roles[pid] = self._role(pid, name)
            role = self.roles[pid]
            entry = sizes.setdefault(role, [pid, 0])
            entry[1] += rss
        for role, (pid, kib) in sizes.items():
            self.samples.setdefault(role, []).append((t, pid, kib))

    def web_process(self):
        """The pid of the program's web process now, or None."""
        for pid in self.running.tree():
            if procs.program_name(pid) == "WebKitWebProcess":
                return pid
        return None

    def figures(self, baseline_at):
        """Per role: size at the baseline (the first sample at or after
        `baseline_at`, seconds on the soak's clock), the peak after it, the
        last size, and the growth per hour of a line through the samples
        after it; sizes in MB."""
        out = {}
        for role, samples in sorted(self.samples.items()):
            after = [(t, kib) for t, _, kib in samples if t >= baseline_at]
            if not after:
                continue
            fit = line_fit([(t, kib) for t, kib in after])
            base, peak = after[0][1], max(kib for _, kib in after)
            out[role] = {
                "base_mb": base * KIB / MB, "peak_mb": peak * KIB / MB,
                "rise_mb": (peak - base) * KIB / MB, "end_mb": after[-1][1] * KIB / MB,
                "mb_per_h": fit[0] * 3600 * KIB / MB if fit else None,
                "se_mb_per_h": fit[1] * 3600 * KIB / MB if fit else None,
                "processes": len({pid for _, pid, _ in samples}),
            }
        return out

    def size_at(self, role, t):
        """The role's resident MB at the first sample from `t` on (the last
        one when the run ended before `t`)."""
        samples = self.samples.get(role, [])
        later = [kib for s, _, kib in samples if s >= t]
        kib = later[0] if later else (samples[-1][2] if samples else None)
        return kib * KIB / MB if kib else None

    def raw(self):
        return {role: [[round(t, 1), pid, kib] for t, pid, kib in s]
                for role, s in self.samples.items()}
