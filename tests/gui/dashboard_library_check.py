#!/usr/bin/env python3
"""The dashboard's library in the real app under Xvfb + openbox. A first start
makes the database (its welcome page is closed); with the program away, three
notes in colours of their own and a board holding a fourth are written into
it. The next start runs without the dashboard; a second start of the program
ends at once and brings the dashboard up: a decorated 1060 x 700 window,
shown, whose library draws every seeded note in its paper colour.

A screenshot of the library is kept in the artifacts folder (the second
argument)."""

import json
import os
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (app_running, check, close_dashboard, database, finish, welcome_note_id,  # noqa: E402
                        window_pixels, query, shown_window, window_with_role)
from xsession import XSession, alive, end_pid, wait_until  # noqa: E402

# Paper colours of the seeded notes, none of them the welcome note's canary.
SEEDED = [
    ("gui-note-pink", "pink", (0xFF, 0x9E, 0xCF), "Call the plumber", None),
    ("gui-note-sky", "sky", (0x9F, 0xD6, 0xF9), "Oat milk, honey, lemons", None),
    ("gui-note-mint", "mint", (0xB6, 0xF0, 0xB1), "Water the basil", None),
    ("gui-note-lavender", "lavender", (0xD5, 0xBD, 0xF5), "Passports and tickets", "gui-board"),
]
BOARD = ("gui-board", "Trip plans")
# Pixels of a card's paper: at 170 px wide the smallest card shows well over
# 10000 of them; a few hundred could come from anything else.
LEAST_PIXELS = 2000


def document(text):
    return json.dumps({"type": "doc", "content": [{"type": "paragraph", "content": [{"type": "text", "text": text}]}]})


def seed(db_path, welcome_id):
    """Writes the board and the notes beside the welcome note, in its desktop, pen and shape."""
    rows = query(db_path, "SELECT desktop, placement, pen, ink, text_size, shape, paper FROM notes WHERE id = ?",
                 (welcome_id,)) or []
    if not rows:
        return False
    desktop, placement, pen, ink, text_size, shape, paper = rows[0]
    now = int(time.time() * 1000)
    with sqlite3.connect(db_path) as db:
        db.execute("INSERT INTO boards (id, name, emoji, placement, desktop, layer, sort, created_at, updated_at, "
                   "surface, x, y, w, h, zoom, collapsed) VALUES (?, ?, '📌', ?, ?, 'wallpaper', 1, ?, ?, 'cork', "
                   "40, 60, 420, 380, 1, 0)", (BOARD[0], BOARD[1], placement, desktop, now, now))
        for index, (note_id, color, _, text, board_id) in enumerate(SEEDED):
            # Touched just now, so the paper has not aged into another colour.
            db.execute("INSERT INTO notes (id, board_id, desktop, placement, hidden, content, plain, color, pen, ink, "
                       "text_size, shape, paper, x, y, created_at, updated_at, touched_at) "
                       "VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       (note_id, board_id, desktop, placement, document(text), text, color, pen, ink, text_size,
                        shape, paper, 60 + 40 * index, 80 + 30 * index, now + index, now + index, now))
    return True


def first_start(x, program, env, db_path):
    """The welcome note and the welcome page, which is closed; then the program is ended. Answers the note's id."""
    _, pid = x.start_app(program, env, log_name="first")
    try:
        note_id = welcome_note_id(db_path, pid)
        if note_id is not None:
            close_dashboard(env)
        return note_id
    finally:
        end_pid(pid)


def colour_counts(env, wid):
    """(how many of the window's pixels are near each seeded colour, the pixels, their number)."""
    pixels = window_pixels(env, wid)
    total = len(pixels) // 3
    counts = {color: 0 for _, color, _, _, _ in SEEDED}
    targets = [(color, rgb) for _, color, rgb, _, _ in SEEDED]
    for i in range(0, total * 3, 3):
        r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
        for color, target in targets:
            if in_shade_of((r, g, b), target):
                counts[color] += 1
                break
    return counts, pixels, total


def in_shade_of(pixel, target):
    """Whether the pixel is the target colour in the light or shade the card's
    paper is drawn with (every channel scaled alike, within a few steps)."""
    k = sum(pixel) / sum(target)
    return 0.8 <= k <= 1.05 and all(abs(p - k * t) <= 8 for p, t in zip(pixel, target))


def check_library(env, wid, artifacts):
    try:
        wait_until(lambda: min(colour_counts(env, wid)[0].values()) >= LEAST_PIXELS, "the library to be painted",
                   limit=30, step=0.5)
    except AssertionError:
        pass
    os.makedirs(artifacts, exist_ok=True)
    path = os.path.join(artifacts, "dashboard-library.png")
    subprocess.run(["import", "-window", wid, path], env=env, timeout=30)
    check(os.path.getsize(path) > 0 if os.path.exists(path) else False, "the screenshot is written to %s" % path)
    counts, pixels, total = colour_counts(env, wid)
    for _, color, _, text, board_id in SEEDED:
        where = "pinned to the board" if board_id else "loose"
        check(counts[color] >= LEAST_PIXELS, "the library shows the %s note (%s, %s) in its paper colour: %d px"
              % (color, text, where, counts[color]))
    shades = len({pixels[i:i + 3] for i in range(0, total * 3, 3 * 7)})
    check(shades > 50, "the window is drawn, not blank (%d shades in a sample of its pixels)" % shades)


def second_start(program, env, artifacts):
    """With the program running and no dashboard open, another start brings it up."""
    check(window_with_role(env, "dashboard") is None, "a start after the first one opens no dashboard by itself")
    second = XSession.run([program], env, timeout=60)
    check(second.returncode == 0, "a second start ends with code 0 (got %d)" % second.returncode)
    wid, facts = shown_window(env, "dashboard", limit=30)
    check(bool(wid) and facts.get("viewable", False), "the second start brings the dashboard up, shown")
    if not wid:
        return
    check((facts.get("width"), facts.get("height")) == (1060, 700),
          "it is 1060 x 700 inside (got %s x %s)" % (facts.get("width"), facts.get("height")))
    check(not facts.get("skip_taskbar", True), "it is in the taskbar")
    check_library(env, wid, artifacts)


def main(program, artifacts):
    with XSession() as x:
        env = x.env()
        db_path = database(env)
        welcome_id = first_start(x, program, env, db_path)
        check(welcome_id is not None, "first start: the program runs with its welcome note")
        if welcome_id is None or not seed(db_path, welcome_id):
            check(False, "the notes and the board are written into the database")
            return finish()
        with app_running(x, program, env, log_name="running") as (_, pid):
            # Running once the seeded notes have their windows.
            for note_id, _, _, _, board_id in SEEDED:
                if board_id is None:
                    found, _ = shown_window(env, "note-" + note_id, limit=60, pid=pid)
                    check(bool(found), "the %s note's window is shown" % note_id)
            found, _ = shown_window(env, "board-" + BOARD[0], limit=60, pid=pid)
            check(bool(found), "the board's window is shown")
            check(alive(pid), "the program keeps running")
            if alive(pid):
                second_start(program, env, artifacts)
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
