#!/usr/bin/env python3
"""A note window moved by someone else than the program (here xdotool, as a
window manager or a display change would) has its new place stored once the
window has rested: the paper's top-left, which is the window's position plus
the margin. After a restart the note's window opens at that place."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (app_running, check, database, finish, margin, query, shown_window,  # noqa: E402
                        welcome_note_in_hand, window_facts)
from xsession import XSession, wait_until  # noqa: E402

TARGET = (400, 260)  # where the window is moved to, well inside the 1280 x 800 screen


def place(facts):
    return (facts["x"], facts["y"]) if facts and facts.get("viewable") else None


def main(program):
    with XSession() as x:
        env = x.env()
        db_path = database(env)

        with app_running(x, program, env, log_name="first") as (_, pid):
            # Moved once its page has drawn: the program has taken the window's
            # first place by then, and what comes after is a move.
            note_id, wid, _ = welcome_note_in_hand(env, db_path, pid)
            if note_id is None:
                return 1
            role = "note-" + note_id
            m = margin(db_path)
            before = place(window_facts(env, wid)) if wid else None
            check(wid is not None and before is not None, "first start: the note's window is shown")
            if wid is None:
                return 1

            subprocess.run(["xdotool", "windowmove", wid, str(TARGET[0]), str(TARGET[1])], env=env, check=True,
                           timeout=30)
            moved = wait_until(lambda: (lambda p: p if p and p != before else None)(place(window_facts(env, wid))),
                               "the window to move", limit=30)
            expected = (moved[0] + m, moved[1] + m)

            def stored_place():
                row = query(db_path, "SELECT x, y FROM notes WHERE id = ?", (note_id,)) or []
                return row and (round(row[0][0]), round(row[0][1])) == expected
            try:
                wait_until(stored_place, "the new place to be stored", limit=30)
            except AssertionError:
                pass
            row = (query(db_path, "SELECT x, y FROM notes WHERE id = ?", (note_id,)) or [(None, None)])[0]
            check(stored_place(), "the moved window's paper place %s is stored (got %s)" % (expected, row))

        with app_running(x, program, env, log_name="second") as (_, pid):
            _, facts = shown_window(env, role, pid=pid)
            check(place(facts) == moved, "after a restart the window opens at %s (got %s)" % (moved, place(facts)))

    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
