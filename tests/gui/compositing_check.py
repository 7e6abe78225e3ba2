#!/usr/bin/env python3
"""Note windows with and without a compositing manager, in the real app.

Without one, a see-through margin would show as an opaque frame: the note's
window is its paper alone, painted to its edges. When a compositing manager
starts (xcompmgr here), the window is made again with its margin, and what is
drawn in that margin (the entry slap of a new note, a drag) leaves no old
frames behind: the margin's outer ring shows what is behind the window."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (app_running, bring_note_forward, check, database, finish, live_notes,  # noqa: E402
                        open_menu_at, paper_drawn, ppm_pixels, shown_window, welcome_note_id, window_facts,
                        window_with_role, xdotool)
from xsession import XSession, wait_until  # noqa: E402

RING = 3  # the margin's outer pixels: the paper's tilt and shadow stay further in


def screen(env):
    """(width, rgb bytes) of the whole screen as it is shown."""
    data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=env, capture_output=True,
                          timeout=30).stdout
    return 1280, ppm_pixels(data)


def pixel(shot, x, y):
    width, rgb = shot
    i = (y * width + x) * 3
    return tuple(rgb[i:i + 3])


def near(a, b, tolerance=12):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def ring_changed(shot, facts, before):
    """The pixels of the window's outer ring that differ from what `before` showed there."""
    x0, y0, w, h = facts["x"], facts["y"], facts["width"], facts["height"]
    off = []
    for x in range(x0, x0 + w):
        for y in list(range(y0, y0 + RING)) + list(range(y0 + h - RING, y0 + h)):
            if not near(pixel(shot, x, y), pixel(before, x, y)):
                off.append((x, y))
    for y in range(y0, y0 + h):
        for x in list(range(x0, x0 + RING)) + list(range(x0 + w - RING, x0 + w)):
            if not near(pixel(shot, x, y), pixel(before, x, y)):
                off.append((x, y))
    return off


def canary(rgb):
    r, g, b = rgb
    return r > 180 and g > 170 and b < 170 and r - b > 50


def main(program):
    with XSession() as x:
        env = x.env()
        db_path = database(env)
        with app_running(x, program, env) as (_, pid):
            note_id = welcome_note_id(db_path, pid)
            if note_id is None:
                return finish()
            role = "note-" + note_id
            wid, facts = shown_window(env, role)
            bring_note_forward(env, wid)
            wait_until(lambda: paper_drawn(env, wid, 0.6), "the paper to be painted", limit=60, step=0.5)
            wid, facts = shown_window(env, role)
            check((facts.get("width"), facts.get("height")) == (240, 240),
                  "no compositor: the window is the paper alone (got %sx%s)" % (facts.get("width"), facts.get("height")))
            shot = screen(env)
            corners = [pixel(shot, facts["x"] + dx, facts["y"] + dy)
                       for dx, dy in ((1, 1), (facts["width"] - 2, 1), (1, facts["height"] - 2))]
            check(all(canary(c) for c in corners), "no compositor: paper to the window's corners, no white frame "
                  "(got %s)" % corners)

            x.start(["xcompmgr"], env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

            def remade():
                w = window_with_role(env, role, pid)
                f = w and window_facts(env, w)
                return (w, f) if f and f["viewable"] and (f["width"], f["height"]) == (284, 284) else None
            try:
                wid, facts = wait_until(remade, "the window made again with its margin", limit=60)
            except AssertionError:
                wid, facts = None, {}
            check(wid is not None, "a compositor starts: the window is made again with its 22 px margin")
            if wid is None:
                return finish()
            wait_until(lambda: paper_drawn(env, wid, 0.4), "the paper to be painted again", limit=60, step=0.5)

            # A duplicate comes with the entry slap. The note menu: Open Dashboard, Paper colour, Pen, Ink,
            # Text size, Shape & paper, Keep in Front, Show on Every Desktop, Pin to Board, Move to
            # Desktop, Draw on Note, Fold Up, Duplicate.
            before = {n[0] for n in live_notes(db_path)}
            away = ["mousemove", "5", "5", "sleep", "1.5"]  # no hover: the note's toolbar hides
            subprocess.run(["xdotool"] + away, env=env, check=True, timeout=30)
            reference = screen(env)
            keys = [k for _ in range(13) for k in ("key", "Down", "sleep", "0.3")] + ["key", "Return"]
            # The keys wait for the menu: on a busy machine it can take seconds to show.
            check(open_menu_at(env, facts["x"] + 142, facts["y"] + 142), "the note's menu opens")
            xdotool(env, *keys, *away)
            try:
                fresh = wait_until(lambda: [n[0] for n in live_notes(db_path) if n[0] not in before], "a new note",
                                   limit=30)
            except AssertionError:
                subprocess.run(["import", "-window", "root", os.path.join(x.root, "..", "compositing-menu.png")],
                               env=env, timeout=30)
                raise
            new_wid, new_facts = shown_window(env, "note-" + fresh[0])
            wait_until(lambda: paper_drawn(env, new_wid, 0.4), "the new paper to be painted", limit=60, step=0.5)
            new_facts = window_facts(env, new_wid)
            # The slap's frames come late on a busy machine (seconds, while the engine first prepares its
            # drawing): what counts is that none of them stays in the margin once they have come.
            off = ring_changed(screen(env), new_facts, reference)
            end = time.monotonic() + 30
            while off and time.monotonic() < end:
                time.sleep(0.5)
                off = ring_changed(screen(env), new_facts, reference)
            check(not off, "after the slap the margin's outer ring shows what is behind it (%d pixels do not, e.g. %s)"
                  % (len(off), off[:3]))

            # A drag of the new note by its strip, far enough that it ends clear of where it was.
            reference = screen(env)
            start = (new_facts["x"], new_facts["y"])
            sx, sy = start[0] + 22 + 12, start[1] + 22 + 10
            dx = 20 if start[0] < 640 else -20
            dy = 10 if start[1] < 400 else -10
            path = ["mousemove", str(sx), str(sy), "mousedown", "1", "sleep", "0.3"]
            for step in range(1, 16):
                path += ["mousemove", str(sx + dx * step), str(sy + dy * step), "sleep", "0.05"]
            path += ["mouseup", "1"]
            subprocess.run(["xdotool"] + path, env=env, check=True, timeout=60)
            place = lambda: (lambda f: f and (f["x"], f["y"]))(window_facts(env, new_wid))  # noqa: E731
            try:  # on a busy machine the move can end seconds after the button is let go
                wait_until(lambda: place() not in (None, start), "the note to move", limit=20)
            except AssertionError:
                pass
            time.sleep(2)  # the window's last frames where it was let go
            new_facts = window_facts(env, new_wid)
            moved = new_facts and (new_facts["x"], new_facts["y"]) != start
            off = ring_changed(screen(env), new_facts, reference) if new_facts else ["gone"]
            check(bool(moved) and not off, "after a drag from %s to %s the margin's outer ring shows what is behind "
                  "it (%d pixels do not, e.g. %s)" % (start, new_facts and (new_facts["x"], new_facts["y"]), len(off),
                                                       off[:3]))
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
