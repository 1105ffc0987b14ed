#!/usr/bin/python3
"""Runs a command in a private desktop of its own: an X server, a HOME with
its own XDG folders, and a session bus (or, with --no-bus, an address at
which no bus answers, for a program that must run alone). Exits with the
command's status.

    python3 -m desktop.run_in [--size 1280x1024] [--no-bus] -- COMMAND [ARG...]

(with tests/ on PYTHONPATH, as the build's test runner has it)
"""
import argparse
import os
import subprocess
import sys

from .session import Home, SessionBus, clean_env
from .xserver import XServer


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--size", default="1280x1024", help="the screen, WIDTHxHEIGHT")
    p.add_argument("--no-bus", action="store_true", help="no session bus at all")
    p.add_argument("command", nargs="+")
    args = p.parse_args()
    width, height = (int(n) for n in args.size.split("x"))
    # The command is no window manager: it needs none of the X helpers.
    screen, home, bus = XServer({}, width, height), Home(), None
    try:
        env = clean_env()
        env.update(home.env())
        env.update(screen.client_env(home))
        if args.no_bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={os.path.join(home.root, 'no-bus')}"
        else:
            bus = SessionBus(env)
            env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        return subprocess.run(args.command, env=env).returncode
    finally:
        if bus:
            bus.stop()
        home.remove()
        screen.stop()


if __name__ == "__main__":
    sys.exit(main())
