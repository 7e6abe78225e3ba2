#!/usr/bin/env python3
"""Smoke test of quova-notes under a real X server: the first start creates the
database at schema version 4 and keeps running; a second start hands over and
ends with code 0 at once; a start whose set-up fails ends with code 101 and says
why on standard error."""

import os
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import XSession, alive, end_pid, wait_until  # noqa: E402

failures = []


def check(condition, message):
    print(("ok    " if condition else "FAIL  ") + message)
    if not condition:
        failures.append(message)


def user_version(db_path):
    if not os.path.exists(db_path):
        return None
    try:
        with sqlite3.connect("file:%s?mode=ro" % db_path, uri=True) as db:
            return db.execute("PRAGMA user_version").fetchone()[0]
    except sqlite3.Error:
        return None


def main(program):
    with XSession() as x:
        env = x.env()
        db_path = os.path.join(env["XDG_DATA_HOME"], "com.ravix.wobbin", "wobbin.db")
        _, pid = x.start_app(program, env)
        try:
            wait_until(lambda: user_version(db_path) == 4 or not alive(pid), "the database")
            check(user_version(db_path) == 4, "wobbin.db exists with user_version 4")
            check(alive(pid), "the first instance keeps running after set-up")

            second = x.run([program], env, timeout=60)
            check(second.returncode == 0, "a second start ends with code 0 (got %d)" % second.returncode)
            check(alive(pid), "the first instance is still running after the second start")
        finally:
            if failures:
                print(x.log())
            end_pid(pid)

        # A data folder that cannot be made stops the start: code 101 and the reason on stderr.
        blocker = os.path.join(x.root, "not-a-folder")
        open(blocker, "w").close()
        failing_env = x.env(XDG_DATA_HOME=blocker, XDG_RUNTIME_DIR=os.path.join(x.root, "run2"))
        failed = x.run(["dbus-run-session", "--", program], failing_env, timeout=120)
        stderr = failed.stderr.decode("utf-8", "replace")
        check(failed.returncode == 101, "a start whose set-up fails ends with code 101 (got %d)" % failed.returncode)
        check("creating data folder" in stderr, "its reason is on standard error")
        if failed.returncode != 101:
            print(stderr)

    print("%d passed, %d failed" % (6 - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
