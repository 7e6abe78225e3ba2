#!/usr/bin/env python3
"""A note window moved by someone else than the program (here xdotool, as a
window manager or a display change would) has its new place stored once the
window has rested: the paper's top-left, which is the window's position plus
the margin. After a restart the note's window opens at that place."""

import json
import os
import re
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import XSession, alive, end_pid, wait_until  # noqa: E402

failures = []
TARGET = (400, 260)  # where the window is moved to, well inside the 1280 x 800 screen


def check(condition, message):
    print(("ok    " if condition else "FAIL  ") + message)
    if not condition:
        failures.append(message)


def query(db_path, sql):
    if not os.path.exists(db_path):
        return None
    try:
        with sqlite3.connect("file:%s?mode=ro" % db_path, uri=True) as db:
            return db.execute(sql).fetchall()
    except sqlite3.Error:
        return None  # not created or not migrated yet


def live_notes(db_path):
    return query(db_path, "SELECT id, x, y FROM notes WHERE deleted_at IS NULL") or []


def margin(db_path):
    rows = query(db_path, "SELECT value FROM settings WHERE key = 'settings'") or []
    try:
        effects = json.loads(rows[0][0]).get("effects", True) if rows else True
    except ValueError:
        effects = True
    return 0 if effects is False else 22


def x_output(env, *args):
    result = subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=30)
    return result.stdout if result.returncode == 0 else ""


def window_with_role(env, role):
    clients = re.findall(r"0x[0-9a-fA-F]+", x_output(env, "xprop", "-root", "_NET_CLIENT_LIST").split("#")[-1])
    found = [wid for wid in clients
             if x_output(env, "xprop", "-id", wid, "WM_WINDOW_ROLE").strip().endswith('"%s"' % role)]
    return found[0] if len(found) == 1 else None


def window_place(env, wid):
    """The top-left of the window with its frame, as the program sees its own position."""
    info = x_output(env, "xwininfo", "-id", wid)
    if "IsViewable" not in info:
        return None
    extents = [int(n) for n in re.findall(r"\d+", x_output(env, "xprop", "-id", wid, "_NET_FRAME_EXTENTS")
                                          .split("=")[-1])] or [0, 0, 0, 0]
    x = re.search(r"Absolute upper-left X:\s+(-?\d+)", info)
    y = re.search(r"Absolute upper-left Y:\s+(-?\d+)", info)
    return (int(x.group(1)) - extents[0], int(y.group(1)) - extents[2]) if x and y else None


def shown_window(env, role):
    def shown():
        wid = window_with_role(env, role)
        place = wid and window_place(env, wid)
        return (wid, place) if place else None
    try:
        return wait_until(shown, "the window " + role, limit=60)
    except AssertionError:
        return None, None


def main(program):
    with XSession() as x:
        env = x.env()
        db_path = os.path.join(env["XDG_DATA_HOME"], "com.ravix.wobbin", "wobbin.db")

        _, pid = x.start_app(program, env, log_name="first")
        try:
            notes = wait_until(lambda: live_notes(db_path) or (not alive(pid) and [None]), "the welcome note")
            if not (alive(pid) and len(notes) == 1 and notes[0] is not None):
                check(False, "first start: the program runs with one live note")
                return 1
            note_id = notes[0][0]
            role = "note-" + note_id
            m = margin(db_path)
            wid, before = shown_window(env, role)
            check(wid is not None, "first start: the note's window is shown")
            if wid is None:
                return 1

            subprocess.run(["xdotool", "windowmove", wid, str(TARGET[0]), str(TARGET[1])], env=env, check=True,
                           timeout=30)
            moved = wait_until(lambda: (lambda p: p if p and p != before else None)(window_place(env, wid)),
                               "the window to move", limit=30)
            expected = (moved[0] + m, moved[1] + m)

            def stored_place():
                row = query(db_path, "SELECT x, y FROM notes WHERE id = '%s'" % note_id) or []
                return row and (round(row[0][0]), round(row[0][1])) == expected
            try:
                wait_until(stored_place, "the new place to be stored", limit=30)
            except AssertionError:
                pass
            row = (query(db_path, "SELECT x, y FROM notes WHERE id = '%s'" % note_id) or [(None, None)])[0]
            check(stored_place(), "the moved window's paper place %s is stored (got %s)" % (expected, row))
        finally:
            if failures:
                print(x.log("first"))
            end_pid(pid)

        _, pid = x.start_app(program, env, log_name="second")
        try:
            wid, place = shown_window(env, role)
            check(place == moved, "after a restart the window opens at %s (got %s)" % (moved, place))
        finally:
            if failures:
                print(x.log("second"))
            end_pid(pid)

    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
