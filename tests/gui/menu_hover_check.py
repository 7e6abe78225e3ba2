#!/usr/bin/env python3
"""A note's toolbar shows while the pointer is over the note, in the real app.
The note menu's grab takes the pointer from the page: when the menu closes
with the pointer far away, the toolbar goes; when it closes with the pointer
still over the note, the toolbar stays."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (app_running, check, database, finish, margin, window_pixels,  # noqa: E402
                        welcome_note_in_hand)
from xsession import XSession, wait_until  # noqa: E402

FAR = ("1260", "780")  # a corner of the 1280 x 800 screen, clear of the note and its menu


def band(env, wid, facts, m):
    """The RGB rows of the window's paper strip, where the toolbar shows: the
    top tenth of the paper (the caret blinks below it)."""
    pixels = window_pixels(env, wid)
    width = facts["width"]
    rows = range(m + 2, m + (facts["height"] - 2 * m) // 10)
    return [pixels[(y * width + m) * 3:(y * width + width - m) * 3] for y in rows]


def changed(a, b):
    """How many pixels of two bands differ plainly (the toolbar's white over the paper)."""
    count = 0
    for row_a, row_b in zip(a, b):
        for i in range(0, min(len(row_a), len(row_b)), 3):
            if max(abs(row_a[i + k] - row_b[i + k]) for k in range(3)) > 40:
                count += 1
    return count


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
            middle = (str(facts["x"] + facts["width"] // 2), str(facts["y"] + facts["height"] // 2))

            def pointer(*steps):
                subprocess.run(["xdotool"] + list(steps) + ["sleep", "1"], env=env, check=True, timeout=60)

            def shown(bare):
                return changed(band(env, wid, facts, m), bare) > 200

            pointer("mousemove", *FAR)
            bare = band(env, wid, facts, m)
            pointer("mousemove", *middle)
            # The page answers a right press once it has fully started.
            wait_until(lambda: shown(bare), "the toolbar under the pointer", limit=20, step=0.5)
            check(shown(bare), "the toolbar shows with the pointer over the note")

            pointer("mousemove", *middle, "click", "3", "sleep", "2", "mousemove", *FAR, "sleep", "0.5",
                    "key", "Escape")
            check(not shown(bare), "the menu closed with the pointer away: the toolbar is gone")

            pointer("mousemove", *middle)
            check(shown(bare), "the pointer back over the note: the toolbar shows again")
            pointer("click", "3", "sleep", "2", "key", "Escape")
            check(shown(bare), "the menu closed with the pointer still over the note: the toolbar stays")
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
