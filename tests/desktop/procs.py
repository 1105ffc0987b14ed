"""A program's processes, read from /proc: who started whom, and which
session each is in (the engine's helpers are a program's children, or keep
its session when they detach)."""
import os


def _stat_fields(pid):
    """Fields of /proc/<pid>/stat after the command name, and the name; None
    when the process has gone."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            raw = f.read()
    except OSError:
        return None
    # The name is in parentheses and may itself hold spaces and parentheses.
    name = raw[raw.index(b"(") + 1:raw.rindex(b")")].decode("utf-8", "replace")
    return raw[raw.rindex(b")") + 2:].split(), name


def stat_fields(pid):
    """Fields of /proc/<pid>/stat after the command name (the state first),
    or None when the process has gone."""
    found = _stat_fields(pid)
    return found[0] if found else None


def live_processes():
    """Every live process: {pid: (parent pid, session id, name)}; zombies
    are left out, as they hold nothing but their exit status."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        found = _stat_fields(entry)
        if found is None or found[0][0] == b"Z":
            continue
        fields, name = found
        table[int(entry)] = (int(fields[1]), int(fields[3]), name)
    return table


def descendants(root, table):
    """The pids below `root` in `table` (as live_processes gives it)."""
    children = {}
    for pid, (parent, _, _) in table.items():
        children.setdefault(parent, []).append(pid)
    found, stack = [], [root]
    while stack:
        for child in children.get(stack.pop(), []):
            found.append(child)
            stack.append(child)
    return found


def children_named(pid, prefix):
    """Processes below `pid` whose name starts with `prefix`."""
    table = live_processes()
    return [child for child in descendants(pid, table) if table[child][2].startswith(prefix)]


def process_tree(root, session=None):
    """The live processes started from `root`: itself, its descendants, and
    every process of `session` with theirs (helpers that detached from their
    parent but kept the session the program was started in)."""
    table = live_processes()
    tops = {root} if root in table else set()
    if session is not None:
        tops |= {pid for pid, (_, sid, _) in table.items() if sid == session}
    tree = set(tops)
    for top in tops:
        tree.update(descendants(top, table))
    return sorted(tree)
