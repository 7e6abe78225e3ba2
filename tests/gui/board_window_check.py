#!/usr/bin/env python3
"""A board in the real app, under Xvfb + openbox: a board stored with three
pinned notes and a string between two of them opens as a window of the
board's stored place and size, showing its cork, its notes' papers and the
red string (a screenshot is kept in the artifacts folder, the second
argument). Then the real pointer: a double click on the bare cork adds a
note pinned to the board, and dragging a note by its strip stores its new
place on the board."""

import json
import os
import sqlite3
import subprocess
import sys
import time
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import app_running, xdotool, check, database, finish, first_start, window_pixels, query, shown_window  # noqa: E402
from xsession import XSession, wait_until  # noqa: E402

BOARD = {"x": 60, "y": 50, "w": 760, "h": 500}
NOTES = [  # (colour, x, y, text) in board units; square notes at scale 0.8 are 192 units wide
    ("canary", 60, 90, "Book the ferry"),
    ("sky", 330, 150, "Pack the tent"),
    ("pink", 540, 70, "Call Ana"),
]
SCALE = 0.8


def document(text):
    return json.dumps({"type": "doc", "content": [{"type": "paragraph", "content": [{"type": "text", "text": text}]}]},
                      separators=(",", ":"))


def seed(db_path):
    """Stores the board, its notes and the string; returns (board id, note ids)."""
    now = int(time.time() * 1000)
    board_id = str(uuid.uuid4())
    note_ids = [str(uuid.uuid4()) for _ in NOTES]
    with sqlite3.connect(db_path) as db:
        db.execute("INSERT INTO boards (id, name, emoji, placement, desktop, layer, sort, created_at, updated_at, "
                   "surface, x, y, w, h, zoom, collapsed) VALUES (?, 'Summer trip', '🎯', 'all', NULL, 'normal', 0, "
                   "?, ?, 'cork', ?, ?, ?, ?, 1, 0)",
                   (board_id, now, now, BOARD["x"], BOARD["y"], BOARD["w"], BOARD["h"]))
        for note_id, (color, x, y, text) in zip(note_ids, NOTES):
            db.execute("INSERT INTO notes (id, board_id, desktop, placement, hidden, content, plain, doodle, color, pen, "
                       "ink, text_size, shape, paper, scale, collapsed, x, y, monitor, layer, created_at, updated_at, "
                       "touched_at, deleted_at) VALUES (?, ?, NULL, 'desktop', 0, ?, ?, '', ?, 'handwriting', "
                       "'graphite', 'M', 'square', 'plain', ?, 0, ?, ?, NULL, NULL, ?, ?, ?, NULL)",
                       (note_id, board_id, document(text), text, color, SCALE, x, y, now, now, now))
        db.execute("INSERT INTO links (id, board_id, a, b, color, created_at) VALUES (?, ?, ?, ?, 'red', ?)",
                   (str(uuid.uuid4()), board_id, note_ids[0], note_ids[1], now))
    return board_id, note_ids


def shares(env, wid):
    """The shares of the window's pixels that look like cork, canary, sky and pink paper and red yarn."""
    pixels = window_pixels(env, wid)
    total = len(pixels) // 3
    kinds = {
        "cork": lambda r, g, b: abs(r - 0xc4) < 28 and abs(g - 0x9a) < 28 and abs(b - 0x6c) < 28,
        "canary": lambda r, g, b: r > 200 and g > 195 and b < 170 and r - b > 60,
        "sky": lambda r, g, b: b > 200 and 170 < g < 230 and r < 190 and b - r > 50,
        "pink": lambda r, g, b: r > 220 and g < 190 and b > 170 and r - g > 50,
        "yarn": lambda r, g, b: r > 150 and g < 80 and b < 80,
    }
    counts = dict.fromkeys(kinds, 0)
    for i in range(0, total * 3, 3):
        r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
        for name, test in kinds.items():
            if test(r, g, b):
                counts[name] += 1
    return {name: count / total for name, count in counts.items()} if total else counts


def board_notes(db_path, board_id):
    return query(db_path, "SELECT id, x, y FROM notes WHERE board_id = ? AND deleted_at IS NULL", (board_id,)) or []


def main(program, artifacts):
    with XSession() as x:
        env = x.env()
        db_path = database(env)
        # The first start makes the database; the board is stored while the program is away.
        if first_start(x, program, env, db_path, log_name="first-start", shown=True) is None:
            return finish()
        board_id, note_ids = seed(db_path)

        with app_running(x, program, env) as (_, pid):
            wid, facts = shown_window(env, "board-" + board_id)
            check(bool(wid), "the board has a window of its own")
            if not wid:
                return finish()
            for key, want in (("x", BOARD["x"]), ("y", BOARD["y"]), ("width", BOARD["w"]), ("height", BOARD["h"])):
                check(facts.get(key) == want, "the window's %s is the board's %s (got %s)" % (key, want, facts.get(key)))
            try:
                wait_until(lambda: shares(env, wid)["pink"] > 0.02, "the notes to be drawn", limit=30, step=0.5)
            except AssertionError:
                pass
            time.sleep(1)  # the pushpins' and papers' landing effects
            os.makedirs(artifacts, exist_ok=True)
            path = os.path.join(artifacts, "board-window.png")
            subprocess.run(["import", "-window", wid, path], env=env, timeout=30)
            seen = shares(env, wid)
            check(seen["cork"] > 0.3, "the cork shows (%.0f%% of %s)" % (seen["cork"] * 100, path))
            for colour in ("canary", "sky", "pink"):
                check(seen[colour] > 0.03, "the %s note shows (%.1f%%)" % (colour, seen[colour] * 100))
            check(seen["yarn"] > 0.0004, "the red string shows (%.2f%%)" % (seen["yarn"] * 100))

            # A double click on bare cork, below the notes, pins a new note there.
            xdotool(env, "mousemove", BOARD["x"] + 200, BOARD["y"] + 420,
                    "click", "--repeat", "2", "--delay", "120", "1")
            try:
                wait_until(lambda: len(board_notes(db_path, board_id)) == 4, "a fourth note on the board", limit=15)
            except AssertionError:
                pass
            check(len(board_notes(db_path, board_id)) == 4,
                  "a double click on the cork adds a note to the board (%d notes)" % len(board_notes(db_path, board_id)))

            # Drag the pink note by its strip 100 px left and 150 px down.
            start = {row[0]: (row[1], row[2]) for row in board_notes(db_path, board_id)}[note_ids[2]]
            grab = (BOARD["x"] + start[0] + 20, BOARD["y"] + start[1] + 8)
            xdotool(env, "mousemove", *grab, "mousedown", "1", "sleep", "0.1",
                    "mousemove", grab[0] - 50, grab[1] + 75, "sleep", "0.1",
                    "mousemove", grab[0] - 100, grab[1] + 150, "sleep", "0.1", "mouseup", "1")
            want = (start[0] - 100, start[1] + 150)

            def moved():
                place = {row[0]: (row[1], row[2]) for row in board_notes(db_path, board_id)}.get(note_ids[2])
                return place if place and abs(place[0] - want[0]) < 1.5 and abs(place[1] - want[1]) < 1.5 else None

            try:
                wait_until(moved, "the dragged note's new place", limit=15)
            except AssertionError:
                pass
            place = {row[0]: (row[1], row[2]) for row in board_notes(db_path, board_id)}.get(note_ids[2])
            check(moved() is not None, "dragging a note by its strip stores its new place %s (got %s)" % (want, place))
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
