#!/usr/bin/env python3
"""A note window takes the size of its paper plus the margin after every change,
smaller ones included: a fold, an unfold, and a change of shape, all from the
note's own menu with the pointer and keys in the real app. The X window's
size is compared with the size the stored note gives each time."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (app_running, check, database, finish, live_notes, open_menu_at,  # noqa: E402
                        welcome_note_in_hand, window_facts, xdotool)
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

            def act(keys, stored, what, point_at):
                # The keys wait for the menu: on a busy machine it can take seconds to show.
                if open_menu_at(env, *point_at()):
                    xdotool(env, *[k for key in keys for k in ("key", key, "sleep", "0.3")])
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

            # The page answers a right press once it has fully started: open the menu once and close it.
            xdotool(env, "mousemove", *middle(), "sleep", 3)
            check(open_menu_at(env, *middle()), "the note's menu opens")
            xdotool(env, "key", "Escape", "sleep", "1")
            act(TO_FOLD, lambda r: r[5] == 1, "a fold (smaller)", middle)
            act(TO_FOLD, lambda r: r[5] == 0, "an unfold (larger)", middle)
            act(TO_INDEX_CARD, lambda r: r[3] == "wide", "Index card (wider, lower)", middle)
            act(TO_FOLD, lambda r: r[5] == 1, "a fold of the card", middle)
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
