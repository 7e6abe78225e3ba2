#!/usr/bin/env python3
"""A board in the real app and the real pointer, under Xvfb + openbox (and
xcompmgr with --compositor):

- a note pinned at half size is picked up by the middle of its strip, with
  its toolbar showing, and its new place on the board is stored;
- the board's corner dragged with Shift held adds room: the window and the
  stored size grow, the zoom and the window's place stay (openbox takes Alt
  with a drag to move the window, so Alt never reaches the page);
- folded from its tool, the board's strip is as wide as its name needs: its
  name ends in a tall letter, not in an ellipsis; a name too long for the
  widest strip gets the widest strip and ends in an ellipsis.

Screenshots of each go to the artifacts folder (the second argument)."""

import os
import sqlite3
import subprocess
import sys
import time
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (app_running, xdotool, check, database, finish, first_start, query, shown_window,  # noqa: E402
                        start_compositor, window_facts, window_pixels)
from xsession import XSession, wait_until  # noqa: E402

BOARD = {"name": "Folded board", "x": 60, "y": 60, "w": 640, "h": 440}
LONG = {"name": "A board whose name is far too long for any strip", "x": 700, "y": 660}
NOTE = {"x": 200, "y": 150, "scale": 0.5}  # board units; a square note at half size is 120 units wide
GROWN = (120, 60)  # how far the corner is dragged
ROOM_FOR_THE_NAME = 8 * len(BOARD["name"]) + 136  # the strip's width before its page has measured the name


def seed(db_path):
    """Stores the two boards and the small note; the welcome note goes off the desktop, clear of the boards."""
    now = int(time.time() * 1000)
    board_id, long_id, note_id = str(uuid.uuid4()), str(uuid.uuid4()), str(uuid.uuid4())
    text = '{"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"Small"}]}]}'
    with sqlite3.connect(db_path) as db:
        db.execute("UPDATE notes SET hidden = 1")
        for bid, board, collapsed in ((board_id, BOARD, 0), (long_id, LONG, 1)):
            db.execute("INSERT INTO boards (id, name, emoji, placement, desktop, layer, sort, created_at, updated_at, "
                       "surface, x, y, w, h, zoom, collapsed) VALUES (?, ?, '📌', 'all', NULL, 'normal', 0, ?, ?, "
                       "'cork', ?, ?, 640, 440, 1, ?)", (bid, board["name"], now, now, board["x"], board["y"], collapsed))
        db.execute("INSERT INTO notes (id, board_id, desktop, placement, hidden, content, plain, doodle, color, pen, "
                   "ink, text_size, shape, paper, scale, collapsed, x, y, monitor, layer, created_at, updated_at, "
                   "touched_at, deleted_at) VALUES (?, ?, NULL, 'desktop', 0, ?, 'Small', '', 'canary', "
                   "'handwriting', 'graphite', 'M', 'square', 'plain', ?, 0, ?, ?, NULL, NULL, ?, ?, ?, NULL)",
                   (note_id, board_id, text, NOTE["scale"], NOTE["x"], NOTE["y"], now, now, now))
    return board_id, long_id, note_id


def board_row(db_path, board_id):
    rows = query(db_path, "SELECT w, h, zoom, collapsed FROM boards WHERE id = ?", (board_id,)) or []
    return rows[0] if rows else None


def note_place(db_path, note_id):
    rows = query(db_path, "SELECT x, y FROM notes WHERE id = ?", (note_id,)) or []
    return rows[0] if rows else None


def drag(env, start, by, keys=()):
    """Presses at `start`, moves by `by` in ten steps and lets go, with `keys` held throughout."""
    steps = ["mousemove", start[0], start[1]]
    steps += [item for key in keys for item in ("keydown", key)]
    steps += ["mousedown", "1", "sleep", "0.15"]
    for i in range(1, 11):
        steps += ["mousemove", start[0] + by[0] * i // 10, start[1] + by[1] * i // 10, "sleep", "0.03"]
    steps += ["sleep", "0.2", "mouseup", "1"]
    steps += [item for key in keys for item in ("keyup", key)]
    xdotool(env, *steps)


def settled(condition, what, limit=20):
    try:
        return wait_until(condition, what, limit=limit)
    except AssertionError:
        return None


def shot(env, wid, artifacts, name):
    path = os.path.join(artifacts, name)
    subprocess.run(["import", "-window", wid, path], env=env, timeout=30)
    return path


def share_at(env, wid, facts, box, test):
    """The share of the pixels in `box` (x, y, w, h inside the window) that pass `test`."""
    pixels, width = window_pixels(env, wid), facts["width"]
    x0, y0, w, h = box
    hits = 0
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            i = (y * width + x) * 3
            hits += bool(test(*pixels[i:i + 3]))
    return hits / float(w * h)


def canary(r, g, b):
    return r > 200 and g > 195 and b < 170 and r - b > 60


def toolbar_white(r, g, b):
    """The toolbar's translucent white over the paper; the paper itself is far bluer-less."""
    return min(r, g, b) > 215


def name_tail_height(env, wid, facts):
    """How tall the last letters of the strip's name are, in pixels: the dark
    text on the paper tag, its rightmost 6 columns. An ellipsis is a row of
    dots, 2 or 3 pixels high; a letter with an ascender is three times that."""
    pixels, width, height = window_pixels(env, wid), facts["width"], facts["height"]

    def at(x, y):
        i = (y * width + x) * 3
        return pixels[i:i + 3]

    tag = [(x, y) for y in range(height) for x in range(width) if min(at(x, y)) > 235]
    if not tag:
        return 0
    left, right = min(x for x, _ in tag), max(x for x, _ in tag)
    top, bottom = min(y for _, y in tag), max(y for _, y in tag)
    text = [(x, y) for y in range(top, bottom + 1) for x in range(left, right + 1) if max(at(x, y)) < 110]
    if not text:
        return 0
    end = max(x for x, _ in text)
    tail = [y for x, y in text if x > end - 6]
    return max(tail) - min(tail) + 1


def pick_up_small_note(env, db_path, wid, facts, note_id, artifacts):
    left = facts["x"] + NOTE["x"]
    top = facts["y"] + NOTE["y"]
    size = int(240 * NOTE["scale"])
    grab = (left + size // 2, top + int(size * 0.15) // 2)  # the middle of the strip
    settled(lambda: share_at(env, wid, facts, (NOTE["x"], NOTE["y"], size, size), canary) > 0.3,
            "the small note to be drawn")
    top_of_note = (NOTE["x"], NOTE["y"], size, size // 2)
    nudges = iter(range(100000))

    def toolbar_shows():
        # A page that was still loading missed the pointer's coming: it moves a little each time.
        xdotool(env, "mousemove", grab[0], grab[1] + next(nudges) % 2, "sleep", "0.2")
        return share_at(env, wid, facts, top_of_note, toolbar_white) > 0.05

    shows = settled(toolbar_shows, "the note's toolbar to show")
    xdotool(env, "mousemove", grab[0], grab[1], "sleep", "0.3")
    path = shot(env, wid, artifacts, "board-small-note-toolbar.png")
    check(bool(shows), "the pointer over the small note's strip shows its toolbar (%s)" % path)
    drag(env, grab, (80, 60))
    want = (NOTE["x"] + 80, NOTE["y"] + 60)

    def moved():
        place = note_place(db_path, note_id)
        return place if place and abs(place[0] - want[0]) < 1.5 and abs(place[1] - want[1]) < 1.5 else None

    settled(moved, "the small note's new place")
    check(moved() is not None, "a note at half size, dragged by the middle of its strip with its toolbar showing "
          "(%s), moves on the board to %s (stored %s)" % (path, want, note_place(db_path, note_id)))


def add_room(env, db_path, wid, facts, board_id, artifacts):
    corner = (facts["x"] + BOARD["w"] - 8, facts["y"] + BOARD["h"] - 8)
    drag(env, corner, GROWN, keys=("shift",))
    want = (BOARD["w"] + GROWN[0], BOARD["h"] + GROWN[1])
    settled(lambda: (board_row(db_path, board_id) or (0, 0))[:2] == want, "the board's new size")
    row = board_row(db_path, board_id)
    check(row is not None and row[:3] == want + (1.0,),
          "the corner dragged with Shift adds room: %sx%s at zoom 1 stored (got %s)" % (want + (row,)))
    now = settled(lambda: (lambda f: f if f and (f["width"], f["height"]) == want else None)(window_facts(env, wid)),
                  "the window to grow") or window_facts(env, wid) or {}
    check((now.get("width"), now.get("height")) == want and (now.get("x"), now.get("y")) == (facts["x"], facts["y"]),
          "the board's window is %sx%s where it was (got %sx%s at %s, %s)"
          % (want + (now.get("width"), now.get("height"), now.get("x"), now.get("y"))))
    time.sleep(0.3)  # the pinned notes' landing effect
    shot(env, wid, artifacts, "board-room-added.png")
    return now


def fold_from_its_tool(env, db_path, wid, facts, board_id, artifacts):
    # The tools sit at the top right, the fold tool fifth of seven (26 px each, 1 px apart, 2 px padding).
    tool = (facts["x"] + facts["width"] - 14 - 8 - 2 - 2 * 27 - 13, facts["y"] + 14 + 8 + 2 + 13)
    xdotool(env, "mousemove", tool[0] - 40, tool[1] + 40, "sleep", "0.3", "mousemove", tool[0], tool[1], "sleep",
            "0.3", "click", "1", "sleep", "0.2", "mousemove", 1200, 300)
    settled(lambda: (board_row(db_path, board_id) or (0, 0, 0, 0))[3] == 1, "the board to fold")
    strip = settled(lambda: (lambda f: f if f and f["height"] == 46 else None)(window_facts(env, wid)),
                    "the strip") or {}
    time.sleep(1)  # the strip's last frames and its page's look
    strip = window_facts(env, wid) or strip
    path = shot(env, wid, artifacts, "board-folded-strip.png")
    width = strip.get("width") or 0
    check(ROOM_FOR_THE_NAME < width <= 440 and strip.get("height") == 46,
          "the folded strip is as wide as its name needs, more than %d (got %sx%s)"
          % (ROOM_FOR_THE_NAME, width, strip.get("height")))
    tail = name_tail_height(env, wid, strip) if strip else 0
    check(tail >= 7, "the strip shows the whole name, ending in a tall letter, not an ellipsis "
          "(last letters %d px tall in %s)" % (tail, path))


def widest_strip(env, long_id, artifacts):
    wid, facts = shown_window(env, "board-" + long_id, settled=lambda f: f["height"] == 46)
    check(bool(wid) and facts.get("width") == 440, "a name too long for any strip gets the widest, 440 (got %s)"
          % facts.get("width"))
    if not wid:
        return
    time.sleep(1)
    path = shot(env, wid, artifacts, "board-widest-strip.png")
    tail = name_tail_height(env, wid, facts)
    check(0 < tail <= 4, "that name ends in an ellipsis (last marks %d px tall in %s)" % (tail, path))


def main(program, artifacts, composited):
    os.makedirs(artifacts, exist_ok=True)
    with XSession() as x:
        env = x.env()
        db_path = database(env)
        if composited:
            start_compositor(x, env)
        if first_start(x, program, env, db_path, log_name="first-start", shown=True) is None:
            return finish()
        board_id, long_id, note_id = seed(db_path)

        with app_running(x, program, env) as (_, pid):
            wid, facts = shown_window(env, "board-" + board_id)
            check(bool(wid) and (facts.get("width"), facts.get("height")) == (BOARD["w"], BOARD["h"]),
                  "the board's window is shown at its size (got %sx%s)" % (facts.get("width"), facts.get("height")))
            if not wid:
                return finish()
            suffix = "-composited" if composited else ""
            artifacts = os.path.join(artifacts, "board-pointer" + suffix)
            os.makedirs(artifacts, exist_ok=True)
            pick_up_small_note(env, db_path, wid, facts, note_id, artifacts)
            facts = add_room(env, db_path, wid, facts, board_id, artifacts)
            if facts.get("width"):
                fold_from_its_tool(env, db_path, wid, facts, board_id, artifacts)
            widest_strip(env, long_id, artifacts)
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), "--compositor" in sys.argv[3:]))
