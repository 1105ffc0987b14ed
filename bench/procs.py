"""What a program costs the machine, read from /proc: the process tree it
started (every helper process of its engine included), the tree's
proportional memory, and the CPU time its threads used."""
import os

from tests.desktop.procs import process_tree, stat_fields



def _read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def program_name(pid):
    """The file name of the process's program (argv[0] without its folder),
    with its --type= for the helpers of a browser that starts itself again
    in other roles (renderer, gpu-process, utility, zygote)."""
    raw = _read(f"/proc/{pid}/cmdline")
    if not raw:
        return "?"
    args = raw.decode("utf-8", "replace").rstrip("\0").split("\0")
    if len(args) == 1 and " " in args[0] and not os.path.exists(args[0]):
        args = args[0].split(" ")  # a program that rewrote its command line as one text
    name = os.path.basename(args[0])
    role = next((a[len("--type="):] for a in args[1:] if a.startswith("--type=")), None)
    return f"{name} ({role})" if role else name


def _kib_field(path, key):
    """The value in KiB of the line starting with `key` in a /proc file (0
    when the process has gone or the file has no such line)."""
    raw = _read(path)
    if raw is None:
        return 0
    for line in raw.decode().splitlines():
        if line.startswith(key):
            return int(line.split()[1])
    return 0


def pss_kib(pid):
    """Proportional set size of one process, in KiB (0 when it has gone)."""
    return _kib_field(f"/proc/{pid}/smaps_rollup", "Pss:")


def rss_kib(pid):
    """Resident set size of one process, in KiB (0 when it has gone)."""
    return _kib_field(f"/proc/{pid}/status", "VmRSS:")


def tree_pss(pids):
    """PSS of each process and the total, in KiB: {pid: (name, kib)}, total."""
    each = {pid: (program_name(pid), pss_kib(pid)) for pid in pids}
    return each, sum(kib for _, kib in each.values())


class CpuMeter:
    """CPU time of a process tree in nanoseconds, from each thread's
    scheduler statistics (exact, unlike the 10 ms ticks of /proc/<pid>/stat).

    `poll()` records every live thread's running time; a thread that ends
    keeps the last value seen, so poll often (twice a second loses at most
    half a second of a thread that ends, and idle engines rarely end any)."""

    def __init__(self, root, session=None):
        self.root, self.session = root, session
        self.threads = {}  # (pid, tid, start time) -> (program name, ns)

    def poll(self):
        for pid in process_tree(self.root, self.session):
            name = program_name(pid)
            try:
                tids = os.listdir(f"/proc/{pid}/task")
            except OSError:
                continue
            for tid in tids:
                start = stat_fields(f"{pid}/task/{tid}")
                sched = _read(f"/proc/{pid}/task/{tid}/schedstat")
                if start is None or sched is None:
                    continue
                key = (pid, int(tid), int(start[19]))
                self.threads[key] = (name, int(sched.split()[0]))

    def snapshot(self):
        """Running time so far, in ns, in total and by program name."""
        by_name = {}
        for name, ns in self.threads.values():
            by_name[name] = by_name.get(name, 0) + ns
        return sum(by_name.values()), by_name


def cpu_between(before, after):
    """CPU seconds between two snapshots: total and by program name."""
    total = (after[0] - before[0]) / 1e9
    names = set(before[1]) | set(after[1])
    by_name = {n: (after[1].get(n, 0) - before[1].get(n, 0)) / 1e9 for n in names}
    return total, by_name


def identity(pid):
    """(pid, start time) of a live process, or None: a pid alone may be
    reused once its process has gone."""
    fields = stat_fields(pid)
    if fields is None or fields[0] == b"Z":
        return None
    return pid, int(fields[19])
