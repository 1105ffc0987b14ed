#!/usr/bin/python3
"""Stands in for the user's default application in the bridge tests.

Started as `url_recorder.py RECORD_DIR ARG...`, it writes one JSON file into
RECORD_DIR saying what it was given and how it was started (its parent, its
session, its standard streams, whether it has a controlling terminal, the
toolkit's, the web engine's and Mesa's settings it inherited)."""
import json
import os
import sys


def link(fd):
    try:
        return os.readlink(f"/proc/self/fd/{fd}")
    except OSError:
        return None


def has_terminal():
    try:
        os.close(os.open("/dev/tty", os.O_RDONLY | os.O_NOCTTY))
        return True
    except OSError:
        return False


folder, args = sys.argv[1], sys.argv[2:]
record = {"args": args, "pid": os.getpid(), "ppid": os.getppid(), "sid": os.getsid(0),
          "stdio": [link(0), link(1), link(2)], "terminal": has_terminal(),
          "tuning_env": {k: v for k, v in os.environ.items()
                         if k.startswith(("JSC_", "GSK_", "GDK_", "WEBKIT_", "LIBGL_"))}}
path = os.path.join(folder, f"{os.getpid()}.json")
with open(path + ".part", "w", encoding="utf-8") as out:
    json.dump(record, out)
os.rename(path + ".part", path)
