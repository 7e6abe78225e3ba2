#!/usr/bin/env python3
"""Runs the window memory benchmark in a private X session with a compositing
manager (xcompmgr: the windows are see-through, as on a user's desktop), once
for each drawing mode, and prints its figures. With --no-compositor nothing
composites the screen, so the windows are opaque.

    bench/window_memory/run.py build/bench/window_memory [--extra N] [--rounds R] [--modes software,gl,skia-cpu]
                               [--no-compositor]
"""

import argparse
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "gui"))
from app_checks import start_compositor  # noqa: E402
from xsession import XSession  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--extra", default="5")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--modes", default="software,gl,skia-cpu")
    parser.add_argument("--no-compositor", action="store_true")
    args = parser.parse_args()
    for mode in args.modes.split(","):
        for _ in range(args.rounds):
            with XSession() as x:
                if not args.no_compositor:
                    start_compositor(x, x.env())
                run = x.run(["dbus-run-session", "--", os.path.abspath(args.program), "--mode", mode,
                             "--extra", args.extra], x.env(), timeout=300)
                sys.stdout.write(run.stdout.decode("utf-8", "replace"))
                if run.returncode != 0:
                    sys.stdout.write(run.stderr.decode("utf-8", "replace")[-3000:])
            print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
