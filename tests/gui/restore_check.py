#!/usr/bin/env python3
"""Runs the restore check program in a private X session, once without and
once with a compositing manager, and passes on its result."""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import start_compositor  # noqa: E402
from xsession import XSession  # noqa: E402


def run_once(program, composite):
    with XSession() as x:
        env = x.env()
        if composite and shutil.which("xcompmgr"):
            start_compositor(x, env)
        run = x.run(["dbus-run-session", "--", program], env, timeout=150)
        sys.stdout.write(run.stdout.decode("utf-8", "replace"))
        if run.returncode != 0:
            sys.stdout.write(run.stderr.decode("utf-8", "replace"))
            print("restore check ended with code %d (compositing: %s)" % (run.returncode, composite))
        return run.returncode == 0


def main(program):
    results = [run_once(program, composite) for composite in (False, True)]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
