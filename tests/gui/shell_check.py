#!/usr/bin/env python3
"""Runs the GTK shell check program in a private X session and passes on its result."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import XSession  # noqa: E402


def main(program):
    with XSession() as x:
        run = x.run(["dbus-run-session", "--", program], x.env(), timeout=150)
        sys.stdout.write(run.stdout.decode("utf-8", "replace"))
        if run.returncode != 0:
            sys.stdout.write(run.stderr.decode("utf-8", "replace"))
            print("shell check ended with code %d" % run.returncode)
        return 0 if run.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
