#!/usr/bin/env python3
"""A stored board opens in the real app as an undecorated window of its stored
size, off the taskbar. The welcome note's window, dragged by its strip with
the pointer and let go over the board, is pinned there: its row names the
board, its place is in board units, and its own window is gone. The board
keeps its place, size and fold across restarts."""

import os
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (app_running, check, database, finish, first_start, query, shown_window,  # noqa: E402
                        welcome_note_in_hand, window_with_role, x_output)
from xsession import XSession, wait_until  # noqa: E402

# Clear of the welcome note, which opens in the middle of the 1280 x 800 screen.
BOARD = {"id": "gui-board", "name": "Desk", "x": 820, "y": 100, "w": 420, "h": 380}
MOVED_TO = (420, 210)


def write(db_path, sql, params=()):
    with sqlite3.connect(db_path) as db:
        db.execute(sql, params)


def board_row(db_path):
    rows = query(db_path, "SELECT x, y, w, h, collapsed FROM boards WHERE id = ?", (BOARD["id"],)) or []
    return rows[0] if rows else None


def note_row(db_path, note_id):
    rows = query(db_path, "SELECT board_id, x, y, scale FROM notes WHERE id = ?", (note_id,)) or []
    return rows[0] if rows else None


def add_board(db_path):
    write(db_path, "INSERT INTO boards (id, name, emoji, placement, layer, sort, created_at, updated_at, surface, "
                   "x, y, w, h, zoom, collapsed) VALUES (?, ?, '📌', 'all', 'wallpaper', 1, 1, 1, 'cork', "
                   "?, ?, ?, ?, 1, 0)",
          (BOARD["id"], BOARD["name"], BOARD["x"], BOARD["y"], BOARD["w"], BOARD["h"]))


def drag_note_onto_board(env, db_path, pid):
    note_id, wid, facts = welcome_note_in_hand(env, db_path, pid)
    if not wid:
        return note_id
    # The margin round the paper, as the window was made (the settings may have changed since).
    shape, scale = (query(db_path, "SELECT shape, scale FROM notes WHERE id = ?", (note_id,)) or [("square", 1)])[0]
    paper_width = {"wide": 336, "tall": 200}.get(shape, 240) * scale
    m = max(0, round((facts["width"] - paper_width) / 2))
    grab = (facts["x"] + m + 12, facts["y"] + m + 10)
    drop = (BOARD["x"] + 100, BOARD["y"] + 100)  # the note's centre lands well inside the board
    steps = ["mousemove", str(grab[0]), str(grab[1]), "mousedown", "1", "sleep", "0.2"]
    for i in range(1, 11):
        steps += ["mousemove", str(grab[0] + (drop[0] - grab[0]) * i // 10),
                  str(grab[1] + (drop[1] - grab[1]) * i // 10), "sleep", "0.05"]
    steps += ["sleep", "1.0", "mouseup", "1"]  # the pointer rests, as a hand does before letting go
    subprocess.run(["xdotool"] + steps, env=env, check=True, timeout=30)
    try:
        wait_until(lambda: (note_row(db_path, note_id) or [None])[0] == BOARD["id"], "the note to be pinned",
                   limit=15)
    except AssertionError:
        pass
    row = note_row(db_path, note_id)
    check(row is not None and row[0] == BOARD["id"], "the dropped note is pinned to the board (%s)" % (row,))
    if row and row[0] == BOARD["id"]:
        inside = 14 <= row[1] <= BOARD["w"] - 14 and 14 <= row[2] <= BOARD["h"] - 14
        check(inside, "its place (%s, %s) is in board units, inside the board" % (row[1], row[2]))
    try:
        wait_until(lambda: window_with_role(env, "note-" + note_id, pid) is None, "the note's window to close",
                   limit=10)
    except AssertionError:
        pass
    check(window_with_role(env, "note-" + note_id, pid) is None, "the pinned note's own window is gone")
    return note_id


def main(program):
    with XSession() as x:
        env = x.env()
        db_path = database(env)
        # The board is added while the program is away.
        if first_start(x, program, env, db_path) is None:
            return finish()
        add_board(db_path)

        with app_running(x, program, env, log_name="second") as (_, pid):
            wid, facts = shown_window(env, "board-" + BOARD["id"], pid=pid)
            check(bool(wid), "the board's window is shown")
            if wid:
                extents = x_output(env, "xprop", "-id", wid, "_NET_FRAME_EXTENTS")
                check("= 0, 0, 0, 0" in extents or "not found" in extents,
                      "the board's window has no frame (%s)" % extents.strip())
                check((facts["width"], facts["height"]) == (BOARD["w"], BOARD["h"]),
                      "the window has the stored size (got %sx%s)" % (facts["width"], facts["height"]))
                check((facts["x"], facts["y"]) == (BOARD["x"], BOARD["y"]),
                      "the window has the stored place (got %s, %s)" % (facts["x"], facts["y"]))
                check(facts["skip_taskbar"], "the board's window is off the taskbar")
                check(facts["below"], "the board's window is held on the wallpaper layer")
            note_id = drag_note_onto_board(env, db_path, pid)
            if wid:
                subprocess.run(["xdotool", "windowmove", wid, str(MOVED_TO[0]), str(MOVED_TO[1])], env=env,
                               check=True, timeout=30)
                try:
                    wait_until(lambda: (board_row(db_path) or (0, 0))[:2] == MOVED_TO, "the board's place to be stored",
                               limit=15)
                except AssertionError:
                    pass
                check(board_row(db_path)[:4] == MOVED_TO + (BOARD["w"], BOARD["h"]),
                      "the moved board's place is stored, its size kept (%s)" % (board_row(db_path),))

        # Folded while the program is away: the next start opens the strip.
        write(db_path, "UPDATE boards SET collapsed = 1 WHERE id = ?", (BOARD["id"],))
        with app_running(x, program, env, log_name="third") as (_, pid):
            wid, facts = shown_window(env, "board-" + BOARD["id"], pid=pid)
            check((facts.get("x"), facts.get("y")) == MOVED_TO,
                  "after a restart the board opens where it was moved (got %s, %s)" % (facts.get("x"), facts.get("y")))
            check((facts.get("width"), facts.get("height")) == (200, 46),
                  "a folded board opens as its strip (got %sx%s)" % (facts.get("width"), facts.get("height")))
            check(note_id is not None and window_with_role(env, "note-%s" % note_id, pid) is None,
                  "the pinned note gets no window of its own")
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
