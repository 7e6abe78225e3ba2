#!/usr/bin/env python3
"""Keys typed into a dashboard that has just opened, in the real app under
Xvfb + openbox: the user presses Ctrl+Alt+D and types "milk" the moment the
window has the focus, while its page is still on its way. Every key reaches
the search field, in order: the search finds the pink "Oat milk" note and not
the sky-blue "Silk scarf", which a search that lost the first letter ("ilk")
would find too, as would the library if every key was lost.

A screenshot is kept in the artifacts folder (the second argument)."""

import os
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (active_window, app_running, check, database, finish, shown_window,  # noqa: E402
                        window_pixels, window_with_role, xdotool)
from dashboard_library_check import document, first_start, in_shade_of  # noqa: E402
from xsession import XSession, wait_until  # noqa: E402

PINK = (0xFF, 0x9E, 0xCF)
SKY = (0x9F, 0xD6, 0xF9)
NOTES = [("typing-milk", "pink", "Oat milk"), ("typing-silk", "sky", "Silk scarf")]
WORD = "milk"
# A card's paper at 170 px shows well over 10000 pixels; a few hundred could
# be anything (the search field's blue focus ring is a few dozen).
LEAST_PIXELS = 2000
STRAY_PIXELS = 500


def seed(db_path):
    """Two notes off the desktop (no window of their own), touched just now so their paper has not aged."""
    now = int(time.time() * 1000)
    with sqlite3.connect(db_path) as db:
        for index, (note_id, color, text) in enumerate(NOTES):
            db.execute("INSERT INTO notes (id, placement, hidden, content, plain, color, pen, ink, text_size, shape, "
                       "paper, x, y, created_at, updated_at, touched_at) "
                       "VALUES (?, 'all', 1, ?, ?, ?, 'handwriting', '', 'M', 'square', 'plain', 60, 80, ?, ?, ?)",
                       (note_id, document(text), text, color, now + index, now + index, now))


def papers(env, wid):
    """How many of the window's pixels show each note's paper."""
    pixels = window_pixels(env, wid)
    counts = {"pink": 0, "sky": 0}
    for i in range(0, len(pixels) - 2, 3):
        pixel = (pixels[i], pixels[i + 1], pixels[i + 2])
        if in_shade_of(pixel, PINK):
            counts["pink"] += 1
        elif in_shade_of(pixel, SKY):
            counts["sky"] += 1
    return counts


def open_and_type(env):
    """Ctrl+Alt+D, then the word typed the moment the dashboard has the focus; answers its window."""
    xdotool(env, "key", "ctrl+alt+d")
    wid = wait_until(lambda: window_with_role(env, "dashboard"), "the dashboard window", limit=60, step=0.02)
    wait_until(lambda: active_window(env) == int(wid, 16), "the dashboard to have the focus", limit=60, step=0.02)
    xdotool(env, "type", "--delay", "40", WORD)
    return wid


def main(program, artifacts):
    with XSession() as x:
        env = x.env()
        db_path = database(env)
        welcome_id = first_start(x, program, env, db_path)
        check(welcome_id is not None, "first start: the program runs with its welcome note")
        if welcome_id is None:
            return finish()
        seed(db_path)
        with app_running(x, program, env, log_name="running") as (_, pid):
            found, _ = shown_window(env, "note-" + welcome_id, limit=60, pid=pid)
            check(bool(found), "the welcome note's window is shown before the dashboard opens")
            wid = open_and_type(env)
            try:
                wait_until(lambda: papers(env, wid)["pink"] >= LEAST_PIXELS and papers(env, wid)["sky"] < STRAY_PIXELS,
                           "the search's one result", limit=30, step=0.5)
            except AssertionError:
                pass
            os.makedirs(artifacts, exist_ok=True)
            path = os.path.join(artifacts, "dashboard-typed-at-once.png")
            subprocess.run(["import", "-window", wid, path], env=env, timeout=30)
            counts = papers(env, wid)
            check(counts["pink"] >= LEAST_PIXELS, "the search shows the “Oat milk” note: %d px of its paper" % counts["pink"])
            check(counts["sky"] < STRAY_PIXELS, "and not the “Silk scarf” note, which “ilk” or the library would show: %d px"
                  % counts["sky"])
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
