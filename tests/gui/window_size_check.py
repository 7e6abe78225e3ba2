#!/usr/bin/env python3
"""A note window takes the size of its paper plus the margin after every change,
smaller ones included: a fold, an unfold, and a change of shape, all from the
note's own menu with the pointer and keys in the real app. The X window's
size is compared with the size the stored note gives each time."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (app_running, check, database, finish, live_notes, welcome_note_in_hand,  # noqa: E402
                        window_facts)
from xsession import XSession, wait_until  # noqa: E402

BASE = {"wide": (336, 200), "tall": (200, 300)}
# The note menu, from the top: Open Dashboard, Paper colour, Pen, Ink, Text size,
# Shape & paper (in that submenu Square, then Index card), Keep in Front, Show on
# Every Desktop, Pin to Board, Move to Desktop, Draw on Note, Fold Up / Unfold.
TO_INDEX_CARD = ["Down"] * 6 + ["Right", "Down", "Return"]
TO_FOLD = ["Down"] * 12 + ["Return"]


def paper_size(row):
    _, _, _, shape, scale, collapsed = row
    w, h = BASE.get(shape, (240, 240))
    factor = 0.4 if collapsed else scale
    return w * factor, h * factor


def half_up(v):
    return int(v + 0.5)


def note_row(db_path, note_id):
    rows = [r for r in live_notes(db_path) if r[0] == note_id]
    return rows[0] if rows else None


def main(program):
    with XSession() as x:
        env = x.env()
        db_path = database(env)
        with app_running(x, program, env) as (_, pid):
            # The page takes presses once it has drawn its paper.
            note_id, wid, facts = welcome_note_in_hand(env, db_path, pid)
            if not wid:
                return finish()
            w0, _ = paper_size(note_row(db_path, note_id))
            m = int(facts["width"] - w0) // 2
            check(m in (0, 22), "the window is the paper plus a margin of 0 or 22 (got %s)" % m)

            def expected():
                w, h = paper_size(note_row(db_path, note_id))
                return half_up(w + 2 * m), half_up(h + 2 * m)

            def size():
                f = window_facts(env, wid) or {}
                return f.get("width"), f.get("height")

            def act(keys_or_clicks, stored, what, point_at):
                at = [str(int(v)) for v in point_at()]
                subprocess.run(["xdotool", "mousemove", at[0], at[1]] + keys_or_clicks, env=env,
                               check=True, timeout=30)
                try:
                    wait_until(lambda: stored(note_row(db_path, note_id)), what + " stored", limit=30)
                    wait_until(lambda: size() == expected(), what + ": the window's size", limit=10)
                except AssertionError:
                    pass
                check(stored(note_row(db_path, note_id)) and size() == expected(),
                      "%s: the window is %s, the stored note gives %s" % (what, size(), expected()))

            def middle():
                f = window_facts(env, wid)
                return f["x"] + f["width"] // 2, f["y"] + f["height"] // 2

            def menu(keys):
                return ["click", "3", "sleep", "2"] + [k for key in keys for k in ("key", key, "sleep", "0.3")]

            # The page answers a right press once it has fully started: open the menu once and close it.
            at = [str(int(v)) for v in middle()]
            subprocess.run(["xdotool", "mousemove", at[0], at[1], "sleep", "3", "click", "3", "sleep", "2", "key",
                            "Escape", "sleep", "1"], env=env, check=True, timeout=30)
            act(menu(TO_FOLD), lambda r: r[5] == 1, "a fold (smaller)", middle)
            act(menu(TO_FOLD), lambda r: r[5] == 0, "an unfold (larger)", middle)
            act(menu(TO_INDEX_CARD), lambda r: r[3] == "wide", "Index card (wider, lower)", middle)
            act(menu(TO_FOLD), lambda r: r[5] == 1, "a fold of the card", middle)
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
