#!/usr/bin/env python3
"""A double press on a note's top strip folds the note in the real app, and a
second one unfolds it: the first press of each pair starts the window
manager's move, which keeps the button's release from the page, and a click
can even end before the page asks for the move. Both must leave the next
press to the page."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (app_running, check, database, finish, margin, query, welcome_note_in_hand)  # noqa: E402
from xsession import XSession, wait_until  # noqa: E402

# A quick click (press and release at once), and a press held as a hand holds it.
QUICK = ["click", "1", "sleep", "0.15", "click", "1"]
HELD = ["mousedown", "1", "sleep", "0.08", "mouseup", "1", "sleep", "0.1", "mousedown", "1", "sleep", "0.08",
        "mouseup", "1"]


def folded(db_path, note_id):
    rows = query(db_path, "SELECT collapsed FROM notes WHERE id = ?", (note_id,)) or [(None,)]
    return rows[0][0]


def main(program):
    with XSession() as x:
        env = x.env()
        db_path = database(env)
        with app_running(x, program, env) as (_, pid):
            # The page takes presses once it has drawn its paper.
            note_id, wid, facts = welcome_note_in_hand(env, db_path, pid)
            if not wid:
                return finish()
            m = margin(db_path)
            strip = (facts["x"] + m + 12, facts["y"] + m + 10)  # the strip's left end, clear of the toolbar
            for presses, want, what in ((QUICK, 1, "two quick clicks fold the note"),
                                        (HELD, 0, "two held presses unfold it")):
                subprocess.run(["xdotool", "mousemove", str(strip[0]), str(strip[1])] + presses, env=env,
                               check=True, timeout=30)
                try:
                    wait_until(lambda: folded(db_path, note_id) == want, what, limit=10)
                except AssertionError:
                    pass
                check(folded(db_path, note_id) == want, "%s (collapsed %s)" % (what, folded(db_path, note_id)))
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
