#!/usr/bin/env python3
"""Windows keep their places through desktop switches after their size
changed: in the real app under Xvfb + openbox, without a compositing manager
(the default) or with xcompmgr (--compositor). The welcome note is folded and
unfolded from its menu, resized by its corner and turned into an index card; a
folded board is unfolded from its strip and resized by its corner. After each
change, three switches to the second desktop and back: every time, each
window is where it was, on the X server and in its stored row. Then the
board is sent to the second desktop from its menu: there it stands where it
stood, through three more switches. Screenshots go to the artifacts folder
(the second argument)."""

import os
import sqlite3
import subprocess
import sys
import time
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (app_running, xdotool, check, database, finish, first_start, live_notes, open_menu_at, query,  # noqa: E402
                        shown_window, start_compositor, welcome_note_in_hand, window_facts)
from xsession import XSession, wait_until, waited  # noqa: E402

AWAY = (5, 795)
# The note menu, from the top: Open Dashboard, Paper colour, Pen, Ink, Text size,
# Shape & paper (in that submenu Square, then Index card), Keep in Front, Show on
# Every Desktop, Pin to Board, Move to Desktop, Draw on Note, Fold Up / Unfold.
TO_INDEX_CARD = ["Down"] * 6 + ["Right", "Down", "Return"]
TO_FOLD = ["Down"] * 12 + ["Return"]
BOARD = {"x": 40, "y": 60, "w": 400, "h": 300}


def seed_folded_board(db_path):
    """A folded board on the welcome note's desktop (the first), stored while the program is away; returns its id."""
    now = int(time.time() * 1000)
    board_id = str(uuid.uuid4())
    with sqlite3.connect(db_path) as db:
        desktop = db.execute("SELECT desktop FROM notes LIMIT 1").fetchone()[0]
        db.execute("INSERT INTO boards (id, name, emoji, placement, desktop, layer, sort, created_at, updated_at, "
                   "surface, x, y, w, h, zoom, collapsed) VALUES (?, 'Errands', '📌', 'desktop', ?, 'normal', 1, ?, "
                   "?, 'cork', ?, ?, ?, ?, 1, 1)",
                   (board_id, desktop, now, now, BOARD["x"], BOARD["y"], BOARD["w"], BOARD["h"]))
    return board_id


def field(row, index):
    return row[index] if row else None


def note_row(db_path, note_id):
    rows = [r for r in live_notes(db_path) if r[0] == note_id]
    return rows[0] if rows else None


def board_row(db_path, board_id):
    rows = query(db_path, "SELECT x, y, w, h, collapsed FROM boards WHERE id = ?", (board_id,)) or []
    return rows[0] if rows else None


def switch(env, index):
    subprocess.run(["wmctrl", "-s", str(index)], env=env, check=True, timeout=30)
    def shown():
        desktops = subprocess.run(["wmctrl", "-d"], env=env, capture_output=True, text=True).stdout.splitlines()
        return "*" in next((line for line in desktops if line.startswith(str(index) + " ")), "")

    wait_until(shown, "desktop %d is shown" % index, limit=10)


def main(program, artifacts, composited):
    os.makedirs(artifacts, exist_ok=True)
    tag = "composited" if composited else "plain"
    with XSession() as x:
        env = x.env()
        if composited:
            start_compositor(x, env)
        db_path = database(env)
        if first_start(x, program, env, db_path, log_name="first-start", shown=True) is None:
            return finish()
        board_id = seed_folded_board(db_path)

        with app_running(x, program, env) as (_, pid):
            drive(env, db_path, pid, board_id, artifacts, tag)
    return finish()


def drive(env, db_path, pid, board_id, artifacts, tag):
    note_id, note, facts = welcome_note_in_hand(env, db_path, pid)
    board, _ = shown_window(env, "board-" + board_id)
    check(bool(note) and bool(board), "the note and the folded board show")
    if not (note and board):
        return
    margin = (facts["width"] - 240) // 2

    def facts_of(wid, what):
        # A window gone stops the run, as a wait given up does (the session prints every log).
        found = window_facts(env, wid)
        assert found, "%s is there" % what
        return found

    def places():
        n, b = window_facts(env, note) or {}, window_facts(env, board) or {}
        row, board_stored = note_row(db_path, note_id), board_row(db_path, board_id)
        return {"note window": (n.get("x"), n.get("y")),
                "note row": row and (row[1], row[2]),
                "board window": (b.get("x"), b.get("y")),
                "board row": board_stored and (board_stored[0], board_stored[1])}

    def viewable(wid):
        return (window_facts(env, wid) or {}).get("viewable")

    def after(what, change, settled):
        if callable(change):
            change()
        else:
            xdotool(env, *change)
        if not waited(settled, what + " done", limit=30):
            name = "places-%s-%s.png" % (tag, what.replace(" ", "-"))
            subprocess.run(["import", "-window", "root", os.path.join(artifacts, name)], env=env, timeout=30)
            check(False, "%s happens (%s)" % (what, name))
            return
        xdotool(env, "mousemove", *AWAY, "sleep", "1")  # the 400 ms place save of any move is over
        before = places()
        for turn in range(1, 4):
            switch(env, 1)
            wait_until(lambda: not viewable(note) and not viewable(board),
                       "%s, switch %d: the windows leave the first desktop" % (what, turn), limit=10)
            switch(env, 0)
            wait_until(lambda: viewable(note) and viewable(board),
                       "%s, switch %d: the windows come back to the first desktop" % (what, turn), limit=10)
            time.sleep(1)  # a place the window manager chose would be saved 400 ms after the move
            now = places()
            check(now == before, "%s, switch %d: every window and row where it was (%s, then %s)"
                  % (what, turn, before, now))

    def on_note(dx, dy):
        f = facts_of(note, "the note's window")
        return f["x"] + margin + dx, f["y"] + margin + dy

    def menu(keys, at):
        def choose():
            if open_menu_at(env, *at()):
                xdotool(env, *[k for key in keys for k in ("key", key, "sleep", "0.3")])
            else:
                check(False, "the note's menu opens")
        return choose

    def note_field(index):
        return field(note_row(db_path, note_id), index)

    after("a fold", menu(TO_FOLD, lambda: on_note(120, 120)), lambda: note_field(5) == 1)
    after("an unfold", menu(TO_FOLD, lambda: on_note(48, 48)), lambda: note_field(5) == 0)
    corner = on_note(240 - 8, 240 - 8)
    steps = ["mousemove", corner[0], corner[1], "sleep", "0.5", "mousedown", "1"]
    for i in range(1, 9):
        steps += ["mousemove", corner[0] + 6 * i, corner[1] + 6 * i, "sleep", "0.1"]
    after("a corner resize", steps + ["mouseup", "1"], lambda: (note_field(4) or 0) > 1.05)
    after("a shape change", menu(TO_INDEX_CARD, lambda: on_note(100, 100)), lambda: note_field(3) == "wide")

    b = facts_of(board, "the board's window")
    # The folded board's strip: its name, then the buttons "Open the board" and "More".
    after("a board unfolded", ["mousemove", b["x"] + b["width"] - 53, b["y"] + 23, "click", "1"],
          lambda: field(board_row(db_path, board_id), 4) == 0
          and (window_facts(env, board) or {}).get("height") == BOARD["h"])
    b = facts_of(board, "the board's window")
    grab = (b["x"] + b["width"] - 6, b["y"] + b["height"] - 6)
    steps = ["mousemove", grab[0], grab[1], "sleep", "0.5", "mousedown", "1"]
    for i in range(1, 9):
        steps += ["mousemove", grab[0] + 10 * i, grab[1] + 8 * i, "sleep", "0.1"]
    after("a board resized by its corner", steps + ["mouseup", "1"],
          lambda: (field(board_row(db_path, board_id), 2) or 0) > BOARD["w"] + 20)
    subprocess.run(["import", "-window", "root", os.path.join(artifacts, "places-%s.png" % tag)], env=env,
                   timeout=30)

    # The board sent to the second desktop from its "More" menu (the last of its tools, top right):
    # Open Dashboard, New Note on Board, Tie Notes with String, Rename…, Tidy Up, Collapse Board,
    # Keep in Front, Show on Every Desktop, Move to Desktop (its own desktop's item is disabled).
    before = places()
    b = facts_of(board, "the board's window")
    if open_menu_at(env, b["x"] + b["width"] - 37, b["y"] + 37, button=1):
        xdotool(env, *[k for key in ["Down"] * 9 + ["Right", "Return"] for k in ("key", key, "sleep", "0.3")])
    wait_until(lambda: not viewable(board), "the board leaves for the second desktop", limit=30)
    for turn in range(1, 4):
        switch(env, 1)
        wait_until(lambda: viewable(board), "the board on the second desktop, switch %d: it shows there" % turn,
                   limit=10)
        time.sleep(1)
        now = places()
        check((now["board window"], now["board row"]) == (before["board window"], before["board row"]),
              "the board on the second desktop, switch %d: where it was (%s, then %s)"
              % (turn, before, now))
        switch(env, 0)
        wait_until(lambda: not viewable(board), "the board on the second desktop, switch %d: it leaves the first"
                   % turn, limit=10)
    switch(env, 1)
    subprocess.run(["import", "-window", "root", os.path.join(artifacts, "places-%s-board-moved.png" % tag)],
                   env=env, timeout=30)


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), "--compositor" in sys.argv[3:]))
