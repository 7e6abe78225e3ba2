#!/usr/bin/env python3
"""A sleeping note changed from the dashboard shows the change. Checked in the
real app, with a compositing manager and without one: the welcome note falls
asleep, its card is opened on the dashboard and words are typed into it with
real keys; then
- the note's window comes to show the new writing, no longer its old picture;
- once it has, the old picture never shows again: not while its page is live,
  nor once it sleeps again;
- it does fall asleep again, and its new picture is what its live page showed
  with the new writing.

    asleep_change_check.py PROGRAM [--composited]
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (app_running, check, database, finish, start_compositor, welcome_note_in_hand,  # noqa: E402
                        window_pixels, xdotool)
from sleeping_check import Elsewhere, SleepLog, note_card_on_dashboard, plain_of, same_picture, save_shot  # noqa: E402
from xsession import XSession, wait_until, waited  # noqa: E402

TYPED = "ZEBRA CROSSING"


def changed_from(before, width):
    """A test of pixels: they show something other than `before` (more than
    anti-aliasing explains)."""
    return lambda pixels: bool(pixels) and not same_picture(before, pixels, width)[0]


def main(program, composited, artifacts):
    with XSession() as x:
        env = x.env(QUOVA_SLEEP_LOG="1")
        if composited:
            start_compositor(x, env)
        db_path = database(env)
        shots = os.path.join(artifacts, "composited" if composited else "plain")
        with app_running(x, program, env) as (_, pid):
            note_id, wid, facts = welcome_note_in_hand(env, db_path, pid)
            if not wid:
                return finish()
            log = SleepLog(x, "note-" + note_id)
            elsewhere = Elsewhere(x, env)
            width = facts["width"]
            # At the right, clear of the dashboard that opens at the top left and of the other program below.
            xdotool(env, "windowmove", wid, 900, 100)
            elsewhere.turn_to()
            check(log.wait("sleep", 1), "the note nobody uses falls asleep")
            time.sleep(0.5)  # its picture painted in place of the page
            old = window_pixels(env, wid)
            save_shot(env, wid, os.path.join(shots, "asleep-before.png"))

            # --- its card opened on the dashboard, words typed into it
            wakes = log.count("wake")
            board, (left, top, right, bottom) = note_card_on_dashboard(env)
            closed = window_pixels(env, board)
            xdotool(env, "mousemove", "--window", board, (left + right) // 2, (top + bottom) // 2, "click", 1)
            wait_until(lambda: window_pixels(env, board) != closed, "the note's card to open on the dashboard")
            time.sleep(1.0)  # the overlay puts the caret into the writing a moment after it opens
            # At the top of the writing, where the note's window shows it.
            xdotool(env, "key", "ctrl+Home", "type", "--delay", 60, TYPED)
            waited(lambda: TYPED in plain_of(db_path, note_id), "the typing to be saved", limit=30)
            check(TYPED in plain_of(db_path, note_id), "the words typed on the dashboard are saved (%r)"
                  % plain_of(db_path, note_id)[-60:])
            save_shot(env, board, os.path.join(shots, "dashboard-typed.png"))

            # --- the note's window shows the change
            shows_change = changed_from(old, width)
            seen = []
            waited(lambda: shows_change(seen.append(window_pixels(env, wid)) or seen[-1]),
                   "the sleeping note to show the change", limit=40, step=0.1)
            new = seen[-1]
            check(shows_change(new), "the note's window shows the new writing, not its old picture")
            check(log.count("wake") > wakes and "refresh" in log.lines("wake")[-1],
                  "its picture no longer matched, so it took its page to draw anew (%s)" % log.lines("wake")[-1:])

            # --- asleep again, never the old picture meanwhile
            xdotool(env, "key", "Escape")  # the overlay closed, the writing kept
            looks = []
            sleeps = log.count("sleep")
            began = time.monotonic()
            asleep = waited(lambda: looks.append(shows_change(window_pixels(env, wid))) or log.count("sleep") > sleeps,
                            "the note to fall asleep again", limit=60, step=0.2)
            check(asleep, "once nobody uses it, it falls asleep again (after %.1f s)" % (time.monotonic() - began))
            time.sleep(0.5)
            looks.append(shows_change(window_pixels(env, wid)))
            check(all(looks), "from the change on, the old picture never showed again (%d of %d looks showed it)"
                  % (looks.count(False), len(looks)))
            final = window_pixels(env, wid)
            save_shot(env, wid, os.path.join(shots, "asleep-after.png"))
            alike, differing, largest = same_picture(new, final, width)
            check(alike and shows_change(final),
                  "its new picture is its page with the new writing (%d differ, largest %d)" % (differing, largest))
    return finish()


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    sys.exit(main(os.path.abspath(sys.argv[1]), "--composited" in sys.argv[2:],
                  os.environ.get("QUOVA_GUI_ARTIFACTS", os.path.join(here, "..", "..", "build", "gui-artifacts",
                                                                    "asleep_change"))))
