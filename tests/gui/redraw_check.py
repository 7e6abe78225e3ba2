#!/usr/bin/env python3
"""Windows show their pages again, whole, after whatever uncovered them: in the
real app under Xvfb + openbox, without a compositing manager (the default) or
with xcompmgr (--compositor). The welcome note and the dashboard are looked at
before and after each step, with the pointer away from both, and must look as
they did: after a desktop switch with the note's toolbar shown just before,
after the note's own menu (opened on its strip) closed over it, after the dashboard was dragged
across the note by its title bar, and after the note was dragged across the
dashboard by its strip and back. Without a compositor the note is also a
flat, straight sheet: its corners show its paper's shading, not the bare
colour of a window around a tilted sheet. Then, beside a board: the board
after the note was dragged across it (the board showing where the note would
land) and back off it, and the note after the board, unfolded over it, folded
off it again; neither shows a flat block of its window's bare colour.
With a compositor, a note's page draws its frames late on a busy machine
(seconds, while the engine first prepares an effect's drawing): the look to
compare with is the one the note falls asleep with, which is of the page as it
is then, and each look after a step is waited for until it is that look again.
Screenshots of every step go to the artifacts folder (the second argument)."""

import os
import re
import sqlite3
import subprocess
import sys
import time
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (active_window, app_running, xdotool, check, database, finish, open_menu_at, paper_drawn, ppm_pixels, query,  # noqa: E402
                        start_compositor, shown_window, welcome_note_in_hand, window_facts, window_pixels,
                        x_output)
from xsession import XSession, wait_until, waited  # noqa: E402

BARE_CANARY = (0xFD, 0xF3, 0x8A)  # a note window's own colour, under its page
BARE_WOOD = (0x8A, 0x5A, 0x2B)  # a board window's own colour, under its page
BOARD = {"x": 60, "y": 60, "w": 640, "h": 440}  # the screen's top left, clear of the note in its corner
STRIP_HEIGHT = 46
AWAY = (5, 795)  # the pointer, off every window: no toolbar, no hover


def drag(env, start, end, back=False, steps=20):
    """Presses at `start`, moves in steps to `end` (and back to `start`), lets go, and takes the pointer away."""
    path = ["mousemove", start[0], start[1], "mousedown", "1", "sleep", "0.3"]
    stops = list(range(1, steps + 1)) + (list(range(steps - 1, -1, -1)) if back else [])
    for i in stops:
        path += ["mousemove", start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps,
                 "sleep", "0.04"]
    xdotool(env, *(path + ["mouseup", "1", "sleep", "0.3", "mousemove", AWAY[0], AWAY[1]]))


def shot(env, artifacts, name):
    subprocess.run(["import", "-window", "root", os.path.join(artifacts, name + ".png")], env=env, timeout=30)


def shown_pixels(env, wid):
    """The RGB bytes the screen shows where the window is (with a compositor,
    what it composites there)."""
    info = x_output(env, "xwininfo", "-id", wid)
    found = [re.search(r"%s:\s+(-?\d+)" % name, info)
             for name in ("Width", "Height", "Absolute upper-left X", "Absolute upper-left Y")]
    if not all(found):
        return b""
    crop = "%sx%s+%s+%s" % tuple(f.group(1) for f in found)  # the window itself, without its frame
    data = subprocess.run(["import", "-window", "root", "-crop", crop, "-depth", "8", "ppm:-"], env=env,
                          capture_output=True, timeout=30).stdout
    return ppm_pixels(data)


def pixels(env, wid):
    """Waits until what the window shows holds still (an effect or a fade is over); returns it."""
    last = shown_pixels(env, wid)
    for _ in range(20):
        time.sleep(0.4)
        now = shown_pixels(env, wid)
        if now == last:
            return now
        last = now
    return last


def comes_back(env, wid, before, limit=60):
    """What the window shows once it shows `before` again, or after `limit`
    seconds: a composited page's frames can come seconds late, and a look
    taken meanwhile is an older frame's, not a fault of the step."""
    now = shown_pixels(env, wid)
    end = time.monotonic() + limit
    while changed_share(before, now) >= 0.002 and time.monotonic() < end:
        time.sleep(0.4)
        now = shown_pixels(env, wid)
    return now


def asleep(x, label, log_name="app"):
    """Whether the window shows its picture now, as the program's log (QUOVA_SLEEP_LOG) tells."""
    said = re.findall(r"^quova-notes: (sleep|asleep|wake) %s\b" % re.escape(label), x.log(log_name), re.M)
    return bool(said) and said[-1] != "wake"


def changed_share(before, after, tolerance=24):
    """The share of pixels that differ from what the window showed before."""
    if len(before) != len(after) or not before:
        return 1.0
    n = len(before) // 3
    off = sum(1 for i in range(0, n * 3, 3)
              if max(abs(before[i + k] - after[i + k]) for k in range(3)) > tolerance)
    return off / n


def bare_corner_pixels(rgb, width, height, size=3):
    """The pixels of the window's four corners (size x size each) that show the
    bare window colour: a sheet drawn to the edges shows its paper's shading
    there (lighter at the top, darker at the bottom), never the plain colour."""
    found = []
    for x0, y0 in ((0, 0), (width - size, 0), (0, height - size), (width - size, height - size)):
        for y in range(y0, y0 + size):
            for x in range(x0, x0 + size):
                i = (y * width + x) * 3
                if all(abs(rgb[i + k] - BARE_CANARY[k]) <= 5 for k in range(3)):
                    found.append((x, y))
    return found


def changed_box(before, after, width, tolerance=24):
    """The smallest box (x, y, w, h) holding every pixel that differs, to tell where a fault is; None if none."""
    xs, ys = [], []
    for i in range(0, min(len(before), len(after)) - 2, 3):
        if max(abs(before[i + k] - after[i + k]) for k in range(3)) > tolerance:
            xs.append((i // 3) % width)
            ys.append((i // 3) // width)
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1) if xs else None


def bare_blocks(rgb, width, height, bare, size=8):
    """How many size x size tiles of the window are all of its bare colour: a
    patch its page never drew over. Paper and cork are shaded and grained, so
    a drawn page has no such tile."""
    found = 0
    for y0 in range(0, height - size + 1, size):
        for x0 in range(0, width - size + 1, size):
            if all(all(abs(rgb[((y0 + y) * width + x0 + x) * 3 + k] - bare[k]) <= 3 for k in range(3))
                   for y in range(size) for x in range(size)):
                found += 1
    return found


def seed_board(db_path):
    """An open board on every desktop, stored while the program is not running."""
    now = int(time.time() * 1000)
    board_id = str(uuid.uuid4())
    with sqlite3.connect(db_path) as db:
        db.execute("INSERT INTO boards (id, name, emoji, placement, desktop, layer, sort, created_at, updated_at, "
                   "surface, x, y, w, h, zoom, collapsed) VALUES (?, 'Redraw board', '📌', 'all', NULL, 'normal', 0, "
                   "?, ?, 'cork', ?, ?, ?, ?, 1, 0)", (board_id, now, now, BOARD["x"], BOARD["y"], BOARD["w"], BOARD["h"]))
    return board_id


def board_steps(x, program, env, db_path, note_id, artifacts, tag):
    """The board after the note was dragged across it and back; the note after the board folded off it."""
    board_id = seed_board(db_path)
    with app_running(x, program, env, log_name="with-board") as (_, pid):
        board, b = shown_window(env, "board-" + board_id, settled=lambda f: f["height"] == BOARD["h"])
        note, n = shown_window(env, "note-" + note_id)
        check(bool(board) and bool(note), "the board and the note are shown (%s, %s)" % (b, n))
        if not board or not note:
            return
        wait_until(lambda: paper_drawn(env, note), "the note's page", limit=60, step=0.5)
        wait_until(lambda: bare_blocks(window_pixels(env, board), b["width"], b["height"], BARE_WOOD) == 0,
                   "the board's page", limit=60, step=0.5)
        margin = (n["width"] - 240) // 2
        at = lambda wid: (lambda f: (f.get("x"), f.get("y")))(window_facts(env, wid) or {})  # noqa: E731

        def looks(what, name, wid, before, bare):
            f = window_facts(env, wid) or {}
            after = comes_back(env, wid, before) if tag == "composited" else pixels(env, wid)
            shot(env, artifacts, "redraw-%s-%s" % (tag, name))
            share = changed_share(before, after)
            blocks = bare_blocks(after, f.get("width", 0), f.get("height", 0), bare) if f else -1
            check(share < 0.002 and blocks == 0, "%s: the window shows what it showed before (%.1f%% differs, in %s), "
                  "no flat block of its bare colour (%d 8x8 blocks; %s)"
                  % (what, share * 100, changed_box(before, after, f.get("width", 1)), blocks,
                     "redraw-%s-%s.png" % (tag, name)))

        # The note picked up by its strip and carried over the board, which shows where it would land; then
        # back to its place and let go there, off the board.
        xdotool(env, "mousemove", *AWAY)
        board_reference = pixels(env, board)
        shot(env, artifacts, "redraw-%s-board-before" % tag)
        grab = (n["x"] + margin + 30, n["y"] + margin + 8)
        over = (BOARD["x"] + BOARD["w"] // 2 - 120 + 30, BOARD["y"] + BOARD["h"] // 2 - 120 + 8)  # its middle
        path = ["mousemove", grab[0], grab[1], "mousedown", "1", "sleep", "0.3"]
        for i in range(1, 21):
            path += ["mousemove", grab[0] + (over[0] - grab[0]) * i // 20, grab[1] + (over[1] - grab[1]) * i // 20,
                     "sleep", "0.04"]
        xdotool(env, *(path + ["sleep", "1"]))
        shot(env, artifacts, "redraw-%s-note-over-board" % tag)
        path = []
        for i in range(19, -1, -1):
            path += ["mousemove", grab[0] + (over[0] - grab[0]) * i // 20, grab[1] + (over[1] - grab[1]) * i // 20,
                     "sleep", "0.04"]
        xdotool(env, *(path + ["mouseup", "1", "sleep", "0.3", "mousemove", AWAY[0], AWAY[1], "click", "1"]))
        wait_until(lambda: at(note) == (n["x"], n["y"]), "the note back", limit=10)
        # The board's page never hears the pointer leave while a note is carried over it, and shows its tools
        # as hovered until the pointer crosses it again: it crosses its bottom edge, away from the drag's path.
        xdotool(env, "mousemove", BOARD["x"] + 40, BOARD["y"] + BOARD["h"] - 20, "sleep", "0.3", "mousemove", *AWAY)
        pinned = query(db_path, "SELECT board_id FROM notes WHERE id = ?", (note_id,)) or [(None,)]
        check(pinned[0][0] is None, "let go off the board, the note stays loose (board %s)" % pinned[0][0])
        looks("the board after the note was dragged across it", "note-across-board", board, board_reference,
              BARE_WOOD)

        # The board folded, the note under where its cork was, then the board unfolded over it and folded again.
        def tool(index_from_right):
            f = window_facts(env, board)
            return f["x"] + f["width"] - 14 - 8 - 2 - index_from_right * 27 - 13, f["y"] + 14 + 8 + 2 + 13

        def fold_to(height, where):
            xdotool(env, "mousemove", where[0] - 40, where[1] + 40, "sleep", "0.3", "mousemove", where[0], where[1],
                    "sleep", "0.3", "click", "1", "sleep", "0.2", "mousemove", *AWAY)
            wait_until(lambda: (window_facts(env, board) or {}).get("height") == height, "the board %d high" % height,
                       limit=20)

        fold_to(STRIP_HEIGHT, tool(2))  # the fold tool, fifth of seven
        under = (BOARD["x"] + 300, BOARD["y"] + 150)  # the note's paper, under the cork's right half
        start = (n["x"] + margin + 30, n["y"] + margin + 8)
        drag(env, start, (under[0] + 30, under[1] + 8))
        wait_until(lambda: at(note) == (under[0] - margin, under[1] - margin), "the note under the folded board",
                   limit=10)
        xdotool(env, "click", "1")  # on the bare desktop: the note settles
        if tag == "composited":
            check(waited(lambda: asleep(x, "note-" + note_id, "with-board"), "the note to sleep", limit=60),
                  "left alone under the folded board, the note falls asleep")
        note_reference = pixels(env, note)
        strip = window_facts(env, board)
        fold_to(BOARD["h"], (strip["x"] + strip["width"] - 46, strip["y"] + STRIP_HEIGHT // 2))  # its unfold button
        covered = changed_share(note_reference, pixels(env, note))
        shot(env, artifacts, "redraw-%s-board-over-note" % tag)
        check(covered > 0.2, "the unfolded board lies over the note (%.0f%% of it looks different)" % (covered * 100))
        fold_to(STRIP_HEIGHT, tool(2))
        looks("the note after the board folded off it", "board-folded-off-note", note, note_reference, BARE_CANARY)


def main(program, artifacts, composited):
    os.makedirs(artifacts, exist_ok=True)
    tag = "composited" if composited else "plain"
    with XSession() as x:
        env = x.env(QUOVA_SLEEP_LOG="1")
        if composited:
            start_compositor(x, env)
        db_path = database(env)
        with app_running(x, program, env) as (_, pid):
            note_id, note, facts = welcome_note_in_hand(env, db_path, pid)
            if not note:
                return finish()
            xdotool(env, "mousemove", *AWAY)
            if not composited:
                at_start = pixels(env, note)
                bare = bare_corner_pixels(at_start, facts["width"], facts["height"])
                check(not bare, "a flat, straight sheet: no bare window colour at the note's corners (%d pixels, "
                      "e.g. %s)" % (len(bare), bare[:3]))
            # The note to the bottom right, where the dashboard will not cover it.
            margin = (facts["width"] - 240) // 2
            drag(env, (facts["x"] + margin + 30, facts["y"] + margin + 8), (990 + 30, 500 + 8))
            try:
                wait_until(lambda: (window_facts(env, note) or {}).get("x") == 990 - margin, "the note in its corner",
                           limit=10)
            except AssertionError:
                shot(env, artifacts, "redraw-%s-move" % tag)
                check(False, "the note moves to the bottom right by its strip (%s, then %s)"
                      % (facts, window_facts(env, note)))
                return finish()
            facts = window_facts(env, note)
            # The end of the writing in view, where the focus coming back after a switch puts it too; then
            # the focus on the bare desktop, as for most notes most of the time: no caret blinks on the
            # note, which would have its page drawn anew every half second.
            xdotool(env, "mousemove", facts["x"] + margin + 120, facts["y"] + margin + 150, "click", "1")
            # Keys go where the window manager has put the focus, which a busy one does late.
            wait_until(lambda: active_window(env) == int(note, 16), "the note to take the focus", limit=30)
            xdotool(env, "key", "ctrl+End", "sleep", "0.3", "mousemove", *AWAY, "click", "1")
            if composited:
                # Left alone, the note falls asleep with a picture of its page as it is now: the look to
                # compare with, whatever frame the window showed a moment ago.
                check(waited(lambda: asleep(x, "note-" + note_id), "the note to sleep", limit=60),
                      "left alone, the note falls asleep")
            reference = pixels(env, note)
            shot(env, artifacts, "redraw-%s-start" % tag)

            def looks_as_before(what, name, wid=note, before=None):
                after = comes_back(env, wid, before or reference) if composited else pixels(env, wid)
                shot(env, artifacts, "redraw-%s-%s" % (tag, name))
                share = changed_share(before or reference, after)
                check(share < 0.002, "%s: the window shows what it showed before (%.1f%% differs; %s)"
                      % (what, share * 100, "redraw-%s-%s.png" % (tag, name)))

            # The pointer over the note, its toolbar showing, through a switch away and back.
            xdotool(env, "mousemove", facts["x"] + facts["width"] // 2, facts["y"] + facts["height"] // 2,
                    "sleep", "1.5")
            # A sleeping note shows its picture, unchanged, until its page has come back under the pointer: the
            # look to compare with is the one with the toolbar.
            try:
                wait_until(lambda: changed_share(reference, shown_pixels(env, note)) > 0.02, "the note's toolbar",
                           limit=30, step=0.2)
            except AssertionError:
                pass
            hovered = pixels(env, note)
            subprocess.run(["wmctrl", "-s", "1"], env=env, timeout=30)
            wait_until(lambda: not (window_facts(env, note) or {}).get("viewable"), "the note to leave", limit=10)
            subprocess.run(["wmctrl", "-s", "0"], env=env, timeout=30)
            wait_until(lambda: (window_facts(env, note) or {}).get("viewable"), "the note to come back", limit=10)
            looks_as_before("after a desktop switch, the pointer on it", "switch", before=hovered)
            xdotool(env, "mousemove", *AWAY)

            check(open_menu_at(env, facts["x"] + margin + 20, facts["y"] + margin + 8), "the note's menu opens")
            xdotool(env, "key", "Escape", "sleep", "0.5", "mousemove", *AWAY)
            looks_as_before("after its menu closed over it", "menu")

            # The dashboard, small and beside the note, then dragged across it by its title bar and back.
            xdotool(env, "key", "ctrl+alt+d")
            dash, _ = shown_window(env, "dashboard")
            check(bool(dash), "the dashboard opens")
            if not dash:
                return finish()
            xdotool(env, "windowsize", dash, 400, 300, "windowmove", dash, 20, 40)  # its smallest size
            wait_until(lambda: (window_facts(env, dash) or {}).get("x") == 20, "the dashboard beside the note",
                       limit=10)
            d = window_facts(env, dash)
            check(d["x"] + d["width"] < facts["x"] and d["y"] + d["height"] < facts["y"] + facts["height"],
                  "the dashboard %s stands clear of the note %s" % (d, facts))
            # The focus on the bare desktop, where the drags below leave it: the dashboard opens with its
            # search field focused, ringed, and would look different for that alone.
            xdotool(env, "mousemove", *AWAY, "click", "1")
            dash_reference = pixels(env, dash)
            shot(env, artifacts, "redraw-%s-dashboard-before" % tag)
            grab = (d["x"] + 200, d["y"] - 10)  # on the title bar
            drag(env, grab, (grab[0] + facts["x"] - d["x"], grab[1] + facts["y"] - d["y"]), back=True)
            at = lambda wid: (lambda f: (f.get("x"), f.get("y")))(window_facts(env, wid) or {})  # noqa: E731
            wait_until(lambda: at(dash) == (d["x"], d["y"]), "the dashboard back", limit=10)
            looks_as_before("after the dashboard was dragged across it", "dashboard-across-note")

            # The note picked up by its strip, across the dashboard and back.
            grab = (facts["x"] + margin + 30, facts["y"] + margin + 8)
            drag(env, grab, (grab[0] - 800, grab[1] - 420), back=True)
            wait_until(lambda: at(note) == (facts["x"], facts["y"]), "the note back", limit=10)
            check(at(dash) == (d["x"], d["y"]), "the dashboard stays where it was (%s, then %s)"
                  % ((d["x"], d["y"]), at(dash)))
            looks_as_before("the dashboard after the note was dragged across it", "note-across-dashboard",
                            wid=dash, before=dash_reference)
        board_steps(x, program, env, db_path, note_id, artifacts, tag)
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), "--compositor" in sys.argv[3:]))
