#!/usr/bin/env python3
"""Ten notes keep their places across many restarts of the real app while the
machine is busy: starting up, the window manager places every window, and
nothing it reports on the way (a window briefly at 0,0, say) may be stored."""

import os
import sqlite3
import subprocess
import sys
import time
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import check, database, finish, first_start, live_notes, shown_window  # noqa: E402
from xsession import XSession, alive, end_pid  # noqa: E402

NOTES = 10
RESTARTS = 6
BUSY = 4  # processes that keep the CPUs busy meanwhile


def add_notes(db_path):
    """Nine copies of the welcome note, each at a place of its own well inside the screen."""
    with sqlite3.connect(db_path) as db:
        db.row_factory = sqlite3.Row
        row = dict(db.execute("SELECT * FROM notes LIMIT 1").fetchone())
        for i in range(1, NOTES):
            row.update(id=str(uuid.uuid4()), x=60.0 + 110 * (i % 5), y=60.0 + 300 * (i // 5), created_at=row["created_at"] + i)
            keys = ", ".join(row)
            db.execute("INSERT INTO notes (%s) VALUES (%s)" % (keys, ", ".join("?" * len(row))), list(row.values()))


def places(db_path):
    return {n[0]: (round(n[1], 3), round(n[2], 3)) for n in live_notes(db_path)}


def main(program):
    busy = []
    with XSession() as x:
        env = x.env()
        db_path = database(env)
        if first_start(x, program, env, db_path) is None:
            return finish()
        add_notes(db_path)
        expected = places(db_path)
        check(len(expected) == NOTES, "%d notes to start with" % NOTES)
        try:
            busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(BUSY)]
            for run in range(RESTARTS):
                name = "run%d" % run
                wrapper, pid = x.start_app(program, env, log_name=name)
                try:
                    for note_id in expected:
                        shown_window(env, "note-" + note_id, limit=60, pid=pid)
                        if not alive(pid):
                            break
                    running = alive(pid)
                    if running:
                        time.sleep(2)  # longer than the wait before a place is stored
                finally:
                    end_pid(pid)
                if not running:
                    check(False, "restart %d: the program runs (it ended with status %s)"
                          % (run + 1, x.exit_status(wrapper)))
                    print(x.log(name))
                    break
                now = places(db_path)
                moved = {k: (expected[k], now.get(k)) for k in expected if now.get(k) != expected[k]}
                check(not moved, "restart %d: every note keeps its place (moved: %s)" % (run + 1, moved))
                if moved:
                    print(x.log(name))
                    break
        finally:
            for process in busy:
                process.kill()
                process.wait()
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
