#!/usr/bin/env python3
"""A note nobody uses sleeps: its window shows the last picture of its page and
the web process ends. Checked in the real app, with a compositing manager and
without one:
- the sleeping note's pixels are its live page's (anti-aliasing aside);
- the pointer resting on it wakes it once, showing its picture until its page
  has drawn (never a black window), and it does not sleep under the pointer
  (no wake and sleep loop);
- a click into the sleeping note's writing followed at once by typing puts the
  text where the click landed, and it is saved;
- two quick presses on the strip of a sleeping note fold it, and a drag of its
  strip moves it, even one let go before the note's page has come;
- peeking floats the sleeping note as a live one;
- the web process killed while a note wakes loses nothing typed into it, and
  the note comes back;
- a click into a sleeping note that takes over the spare page (loaded and
  waiting, told only which note to show), with typing at once, puts the text
  where the click landed, saved, round after round;
- a sleeping note trashed from the dashboard wakes, and its page hears of its
  exit (the crumple) before its window closes.

    sleeping_check.py PROGRAM [--composited]
"""

import ctypes
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (_canary, app_running, xdotool, start_compositor, check, database, finish, margin,  # noqa: E402
                        paper_drawn, query, shown_window, spare_ready, web_processes, welcome_note_in_hand, window_facts, window_pixels,
                        x_output)
from xsession import XSession, alive, wait_until, waited  # noqa: E402

FIRST_LINE = "Hi! I'm a wobbin note."


def plain_of(db_path, note_id):
    rows = query(db_path, "SELECT plain FROM notes WHERE id = ?", (note_id,)) or [("",)]
    return rows[0][0] or ""


def note_row(db_path, note_id, columns):
    rows = query(db_path, "SELECT %s FROM notes WHERE id = ?" % columns, (note_id,)) or [None]
    return rows[0]


class SleepLog:
    """The program's own account of its windows (QUOVA_SLEEP_LOG=1)."""

    def __init__(self, x, label):
        self.x, self.label = x, label

    def lines(self, what, why=None):
        tail = r"\b.*" if why is None else " " + re.escape(why)
        return re.findall(r"^quova-notes: %s %s%s$" % (what, re.escape(self.label), tail), self.x.log(), re.M)

    def count(self, what, why=None):
        return len(self.lines(what, why))

    def last(self):
        """What the window last said of itself: sleep, wake or ready."""
        said = re.findall(r"^quova-notes: (sleep|wake|ready) %s\b" % re.escape(self.label), self.x.log(), re.M)
        return said[-1] if said else None

    def wait_asleep(self, limit=30):
        return waited(lambda: self.last() == "sleep", "%s to sleep" % self.label, limit=limit)

    def wait(self, what, count, limit=30):
        waited(lambda: self.count(what) >= count, "%s #%d of %s" % (what, count, self.label), limit=limit)
        return self.count(what) >= count


def same_picture(live, asleep, width):
    """(alike, how many pixels differ by more than anti-aliasing explains, the
    largest difference). Glyph edges are smoothed a shade differently when a
    page is drawn for a picture: a pixel counts as different only when its
    value lies outside what the live page shows around it (its 3 x 3
    neighbourhood, give or take a little), which missing, moved or other
    writing, colour or shading would."""
    if len(live) != len(asleep) or not live or width <= 0:
        return False, -1, -1
    count = len(live) // 3
    height = count // width
    differing, largest = 0, 0
    for y in range(height):
        for x in range(width):
            i = (y * width + x) * 3
            d = max(abs(live[i + c] - asleep[i + c]) for c in range(3))
            largest = max(largest, d)
            if d <= 8:
                continue
            around = [((yy * width + xx) * 3) for yy in range(max(0, y - 1), min(height, y + 2))
                      for xx in range(max(0, x - 1), min(width, x + 2))]
            inside = all(min(live[j + c] for j in around) - 8 <= asleep[i + c] <= max(live[j + c] for j in around) + 8
                         for c in range(3))
            if not inside:
                differing += 1
    return differing <= count // 1000, differing, largest


def save_shot(env, wid, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["import", "-window", wid, path], env=env, timeout=30)


class MapWatch:
    """Tells in a moment whether a window is shown and whether the screen shows
    anything at a place, on a connection of its own: a subprocess (xwininfo,
    import) can take longer under load than a note's exit plays or a wake
    lasts, and a window that is gone is an answer, not an error."""

    class _Attributes(ctypes.Structure):
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                    ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                    ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                    ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                    ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                    ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                    ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                    ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                    ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]

    _IS_VIEWABLE = 2
    _quiet = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)

    def __init__(self, env):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(self._Attributes)]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.c_void_p
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XGetPixel.restype = ctypes.c_ulong
        self.x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.x.XDestroyImage.argtypes = [ctypes.c_void_p]
        self.x.XSetErrorHandler(self._quiet)  # BadWindow for a window that has gone
        self.display = self.x.XOpenDisplay(env["DISPLAY"].encode())
        assert self.display, "cannot open " + env["DISPLAY"]

    def shown(self, wid):
        attributes = self._Attributes()
        if not self.x.XGetWindowAttributes(self.display, int(wid, 16), ctypes.byref(attributes)):
            return False
        return attributes.map_state == self._IS_VIEWABLE

    def black(self, x, y, width, height):
        """Whether the screen shows nothing but black across the area (read on a 20 px grid)."""
        image = self.x.XGetImage(self.display, self.x.XDefaultRootWindow(self.display), x, y, width, height,
                                 0xFFFFFFFF, 2)  # ZPixmap
        try:
            return all(self.x.XGetPixel(image, i, j) & 0xFFFFFF == 0
                       for i in range(0, width, 20) for j in range(0, height, 20))
        finally:
            self.x.XDestroyImage(image)

    def close(self):
        self.x.XCloseDisplay(self.display)


class Elsewhere:
    """Another program's window, far from the note, where the user turns."""

    def __init__(self, x, env):
        self.env = env
        # Without buttons: xmessage ends when its "okay" is pressed, so a click of the
        # check that strayed onto it would take the window the check turns to away (the
        # check would stop on a BadWindow later); without one, that click is only lost
        # to the note, which the step's own checks then report.
        self.process = subprocess.Popen(["xmessage", "-buttons", "", "-geometry", "+1000+700", "another program"],
                                        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        x.processes.append(self.process)
        self.wid = wait_until(lambda: x_output(env, "xdotool", "search", "--onlyvisible", "--class", "Xmessage").split(),
                              "the other program's window")[-1]

    def turn_to(self):
        """The pointer off the note, the focus to the other program."""
        assert self.process.poll() is None, "the other program ended (status %s)" % self.process.returncode
        xdotool(self.env, "mousemove", 1270, 790)
        xdotool(self.env, "windowactivate", "--sync", self.wid)


def note_card_on_dashboard(env):
    """Opens the dashboard at the top left and finds its only note card by its
    canary paper right of the sidebar: (dashboard window, (left, top, right,
    bottom) of the card in it)."""
    xdotool(env, "key", "ctrl+alt+d")
    board = shown_window(env, "dashboard")[0]
    # At the top left, clear of the note, which waits at the lower right.
    xdotool(env, "windowsize", board, 780, 520, "windowmove", board, 0, 0)
    wait_until(lambda: (window_facts(env, board) or {}).get("width") == 780 and
               window_facts(env, board).get("height") == 520, "the dashboard to take its size")

    def card():
        width = (window_facts(env, board) or {}).get("width", 0)
        pixels = window_pixels(env, board)
        rows = {}
        for i in range(0, len(pixels) if width else 0, 3):
            if i // 3 % width > 260 and _canary(*pixels[i:i + 3]):
                rows.setdefault(i // 3 // width, []).append(i // 3 % width)
        # Rows of the sheet are mostly canary; the yellow button's are not.
        sheet = {y: xs for y, xs in rows.items() if len(xs) > 120}
        if len(sheet) < 60:
            return None
        top, left, right = min(sheet), min(map(min, sheet.values())), max(map(max, sheet.values()))
        # The sheet darkens towards its foot, past what counts as canary: the card is square.
        return left, top, right, top + right - left

    found = [None]

    def settled_card():
        # The page lays its cards out anew at the window's new size a few frames later:
        # a card seen at one place in two looks in a row has settled there.
        last, found[0] = found[0], card()
        return found[0] if found[0] and found[0] == last else None

    return board, wait_until(settled_card, "the note's card to settle on the dashboard")


# Where a live note's chips sit on its card, in hundredths of the card's width
# and height: "Hide" and "Find" above, "Pin" and the trash below them.
CARD_CHIPS = {"find": (65, 72), "trash": (65, 88)}


def chip_on_dashboard(env, shot, chip):
    """Opens the dashboard, finds its only note card and hovers it: gives what
    presses the card's `chip` (a key of CARD_CHIPS)."""
    board, (left, top, right, bottom) = note_card_on_dashboard(env)
    unhovered = window_pixels(env, board)
    xdotool(env, "mousemove", "--window", board, (left + right) // 2, (top + bottom) // 2)
    wait_until(lambda: window_pixels(env, board) != unhovered, "the card's chips to show on hover")
    save_shot(env, board, shot)
    across, down = CARD_CHIPS[chip]
    return lambda: xdotool(env, "mousemove", "--window", board, left + (right - left) * across // 100,
                           top + (bottom - top) * down // 100, "click", 1)


SHORT_WRITING = ("Taken over line one", "and line two")


def typing_into_a_taken_spare(x, env, db_path, note_id, wid, log, let_go, m, rounds=3):
    """The fast wake: once a spare page is loaded and the note asleep, a click
    into its first line with quick typing at once. The note must take the spare
    over (not load a page of its own), and every word must land in that line
    past its start (where the click did, not at the end of the writing), and be
    saved. The writing is first made two short lines, so that none of it
    scrolls out of the picture (an earlier step's focus scrolled it to its end)."""
    geometry = window_facts(env, wid)
    paper = (geometry["x"] + m, geometry["y"] + m)
    check(log.wait_asleep(), "the note sleeps before its writing is made short")
    xdotool(env, "mousemove", paper[0] + 100, paper[1] + 56, "click", 1)
    waited(lambda: log.last() == "ready", "the page", limit=30)
    xdotool(env, "key", "ctrl+a", "type", "--delay", 20, SHORT_WRITING[0])  # type takes every word after it
    xdotool(env, "key", "Return", "type", "--delay", 20, SHORT_WRITING[1])
    lines = lambda: [line for line in plain_of(db_path, note_id).split("\n") if line]  # noqa: E731
    waited(lambda: lines() == list(SHORT_WRITING), "the short writing to be saved", limit=30)
    check(lines() == list(SHORT_WRITING), "the writing is two short lines (%r)" % plain_of(db_path, note_id))
    let_go(env)
    for round_number in range(rounds):
        check(log.wait_asleep(), "the note sleeps before round %d" % round_number)
        waited(lambda: spare_ready(x.log()), "a spare page to be loaded", limit=30)
        taken = log.count("view", "spare")
        word = "Kq%dZ" % round_number
        xdotool(env, "mousemove", paper[0] + 200, paper[1] + 56, "click", 1, "type", "--delay", 10, word)
        waited(lambda: word in plain_of(db_path, note_id), "the typing to be saved", limit=30)
        text = plain_of(db_path, note_id)
        first = text.split("\n")[0]
        check(log.count("view", "spare") == taken + 1, "round %d: the note took the spare page over" % round_number)
        check(word in first and first.startswith(SHORT_WRITING[0][:5]),
              "round %d: the text typed right after the click landed where the click did, and was saved (%r)"
              % (round_number, text))
        let_go(env)


def left_on_another_desktop(env, wid, log, let_go, width, shots):
    """A note still awake when the user turns to another desktop has no frame
    to keep there: it must not fall asleep on an empty picture (a black or
    see-through window, and at the next start too), but once it is back."""
    sleeps = log.count("sleep")
    let_go(env)
    xdotool(env, "set_desktop", 1)
    waited(lambda: not (window_facts(env, wid) or {}).get("viewable"), "the note to go with its desktop", limit=20)
    time.sleep(6)  # twice the idle time
    check(log.count("sleep") == sleeps, "it does not fall asleep while its desktop is out of sight")
    xdotool(env, "set_desktop", 0)
    waited(lambda: (window_facts(env, wid) or {}).get("viewable"), "the note to come back", limit=20)
    waited(lambda: paper_drawn(env, wid), "its page to draw again", limit=30)
    time.sleep(1.0)  # the toolbar fades
    live = window_pixels(env, wid)
    check(log.wait("sleep", sleeps + 1), "back in sight, it falls asleep")
    asleep = window_pixels(env, wid)
    save_shot(env, wid, os.path.join(shots, "asleep-after-desktop.png"))
    alike, differing, largest = same_picture(live, asleep, width)
    check(alike, "and shows its page's pixels, not an empty picture (%d differ, largest %d)" % (differing, largest))


def main(program, composited, artifacts):
    with XSession() as x:
        env = x.env(QUOVA_SLEEP_LOG="1")
        if composited:
            start_compositor(x, env)
        db_path = database(env)
        with app_running(x, program, env) as (_, pid):
            note_id, wid, facts = welcome_note_in_hand(env, db_path, pid)
            if not wid:
                return finish()
            log = SleepLog(x, "note-" + note_id)
            elsewhere = Elsewhere(x, env)
            let_go = lambda _env: elsewhere.turn_to()  # noqa: E731
            m = margin(db_path, composited)
            paper = (facts["x"] + m, facts["y"] + m)

            # --- the picture is the page
            let_go(env)
            time.sleep(1.0)  # the toolbar fades, the caret goes with the focus
            live = window_pixels(env, wid)
            shots = os.path.join(artifacts, "composited" if composited else "plain")
            save_shot(env, wid, os.path.join(shots, "live.png"))
            check(log.wait("sleep", 1), "a note nobody uses falls asleep")
            asleep = window_pixels(env, wid)
            save_shot(env, wid, os.path.join(shots, "asleep.png"))
            alike, differing, largest = same_picture(live, asleep, facts["width"])
            check(alike, "the sleeping note shows its live page's pixels (%d differ, largest %d)" % (differing, largest))
            waited(lambda: not web_processes(pid), "the web process to end", limit=40)
            check(not web_processes(pid), "no web process runs while every note sleeps")

            # --- under the pointer: awake, once
            watch = MapWatch(env)
            looks = []
            xdotool(env, "mousemove", paper[0] + 120, paper[1] + 200)
            check(waited(lambda: looks.append(watch.black(paper[0] + 10, paper[1] + 40, 200, 180)) or
                         log.count("ready") >= 2, "the wake", limit=30, step=0.005),
                  "the pointer on it wakes it")
            watch.close()
            check(not any(looks), "it shows its picture while it wakes, never a black window (%d of %d looks black)"
                  % (sum(looks), len(looks)))
            time.sleep(6)  # twice the idle time: a loop would show
            check(log.count("wake") == 1 and log.count("sleep") == 1,
                  "it stays awake under the pointer (%d wakes, %d sleeps)" % (log.count("wake"), log.count("sleep")))
            let_go(env)
            check(log.wait("sleep", 2), "it sleeps again once the pointer has left")

            # --- a click into the writing and typing at once
            xdotool(env, "mousemove", paper[0] + 200, paper[1] + 56, "click", 1, "type", "--delay", 40, "XYZ")
            waited(lambda: "XYZ" in plain_of(db_path, note_id), "the typing to be saved", limit=30)
            text = plain_of(db_path, note_id)
            first = text.split("\n")[0]
            check("XYZ" in first and not first.startswith("XYZ") and FIRST_LINE[:4] in first,
                  "the text typed right after the click landed where the click did (%r)" % text[:60])

            # --- left awake on a desktop the user turns away from
            left_on_another_desktop(env, wid, log, let_go, facts["width"], shots)

            # --- two quick presses on the strip fold it; a drag moves it
            strip = (paper[0] + 12, paper[1] + 10)
            xdotool(env, "mousemove", strip[0], strip[1], "click", 1, "sleep", 0.15, "click", 1)
            waited(lambda: note_row(db_path, note_id, "collapsed")[0] == 1, "the fold", limit=20)
            check(note_row(db_path, note_id, "collapsed")[0] == 1, "two quick presses on its strip fold it")
            xdotool(env, "click", 1, "sleep", 0.15, "click", 1)
            waited(lambda: note_row(db_path, note_id, "collapsed")[0] == 0, "the unfold", limit=20)
            let_go(env)
            check(log.wait("sleep", 4), "it sleeps again")
            before = note_row(db_path, note_id, "x, y")
            readies = log.count("ready")
            xdotool(env, "mousemove", strip[0], strip[1], "mousedown", 1)
            for step in range(1, 6):
                xdotool(env, "mousemove", strip[0] + 10 * step, strip[1] + 8 * step)
                time.sleep(0.05)
            # A hand holds the button through the move: the page comes meanwhile.
            log.wait("ready", readies + 1)
            for step in range(6, 11):
                xdotool(env, "mousemove", strip[0] + 10 * step, strip[1] + 8 * step)
                time.sleep(0.05)
            xdotool(env, "mouseup", 1)
            waited(lambda: note_row(db_path, note_id, "x, y") != before, "the drag to be stored", limit=20)
            after = note_row(db_path, note_id, "x, y")
            check(after != before and after[0] > before[0] and after[1] > before[1],
                  "a drag of its strip moves it (%s -> %s)" % (before, after))
            let_go(env)
            check(log.wait("sleep", 5), "it sleeps again")

            # --- a quick drag of its strip, over before its page has come, carries it all the same
            geometry = window_facts(env, wid)
            strip = (geometry["x"] + m + 12, geometry["y"] + m + 10)
            readies = log.count("ready")
            xdotool(env, "mousemove", strip[0], strip[1], "mousedown", 1, "mousemove", strip[0] + 30, strip[1] + 20,
                    "mousemove", strip[0] + 60, strip[1] + 40, "mouseup", 1)
            page_late = log.count("ready") == readies
            moved_to = (geometry["x"] + 60, geometry["y"] + 40)
            place = lambda: (lambda f: (f.get("x"), f.get("y")))(window_facts(env, wid) or {})  # noqa: E731
            waited(lambda: place() == moved_to, "the quick drag", limit=20)
            check(place() == moved_to, "a drag let go before the page came (%s) carries the note to where it was let "
                  "go (%s, then %s)" % (page_late, (geometry["x"], geometry["y"]), place()))
            let_go(env)
            check(log.wait("sleep", 6), "it sleeps again")

            # --- peek floats it, awake
            xdotool(env, "key", "ctrl+alt+s")
            waited(lambda: "ABOVE" in (window_facts(env, wid) or {}).get("state", ""), "the peek", limit=20)
            check("ABOVE" in (window_facts(env, wid) or {}).get("state", ""), "a peek floats the sleeping note")
            check(log.wait("ready", 6), "and wakes it, as it takes the focus")
            xdotool(env, "key", "ctrl+alt+s")
            let_go(env)
            check(log.wait("sleep", 7), "it sleeps again")

            # --- the web process killed while the note wakes (from nothing: once
            # no note has needed a page for a while, no web process runs)
            waited(lambda: not web_processes(pid), "the web process to end", limit=40)
            check(not web_processes(pid), "the web process ends a while after the last note fell asleep")
            readies = log.count("ready")
            loads = log.count("loading")
            geometry = window_facts(env, wid)
            paper = (geometry["x"] + m, geometry["y"] + m)
            xdotool(env, "mousemove", paper[0] + 200, paper[1] + 56, "click", 1, "type", "--delay", 40, "QRS")
            killed, readies_then = [], []

            def kill_new_one():
                # Once its page is on its way (WebKit gives up the whole program
                # when a web process dies as it starts), and before the page draws:
                # stopped first, so that it cannot draw in between.
                if log.count("loading") <= loads:
                    return None
                for web in web_processes(pid):
                    os.kill(web, 19)
                    readies_then.append(log.count("ready"))
                    os.kill(web, 9)
                    killed.append(web)
                return killed

            waited(kill_new_one, "the web process of the wake", limit=20, step=0.01)
            check(bool(killed) and readies_then[0] == readies and alive(pid),
                  "the web process was killed while the note woke (before its page drew), and the program lives")
            waited(lambda: "QRS" in plain_of(db_path, note_id), "the typing to be saved", limit=40)
            check("QRS" in plain_of(db_path, note_id), "nothing typed while it woke is lost (%r)"
                  % plain_of(db_path, note_id)[:60])
            check(bool(window_facts(env, wid)) and window_facts(env, wid)["viewable"], "the note is back")

            # --- the fast wake: the spare page taken over
            let_go(env)
            typing_into_a_taken_spare(x, env, db_path, note_id, wid, log, let_go, m)

            # --- found from the dashboard while it sleeps: it floats in front a while, awake to play its wiggle
            xdotool(env, "windowmove", wid, 960, 480)
            let_go(env)
            check(log.wait_asleep(), "it sleeps again")
            woken, readies = log.count("wake", "event"), log.count("ready")
            press_find = chip_on_dashboard(env, os.path.join(shots, "dashboard-find.png"), "find")
            press_find()
            floats = lambda: "ABOVE" in (window_facts(env, wid) or {}).get("state", "")  # noqa: E731
            check(waited(floats, "the found note to float", limit=30, step=0.02), "Find floats the sleeping note in front")
            check(waited(lambda: log.count("wake", "event") > woken, "the found note to wake", limit=30),
                  "and wakes it for the page's wiggle")
            check(log.wait("ready", readies + 1), "its page comes")
            check(waited(lambda: not floats(), "the found note to settle back", limit=30),
                  "then it goes back to its layer")
            check(log.wait_asleep(), "and sleeps again")

            # --- trashed from the dashboard while it sleeps: it wakes, crumples, and only then goes
            readies = log.count("ready")
            press_trash = chip_on_dashboard(env, os.path.join(shots, "dashboard-hover.png"), "trash")
            watch = MapWatch(env)
            press_trash()
            heard_while_shown = []

            def gone():
                # The log first: a window shown after that line was shown when its page heard.
                heard = log.count("ready") > readies
                if not watch.shown(wid):
                    return True
                heard_while_shown.append(heard)
                return False

            waited(gone, "the trashed note's window to close", limit=30, step=0.02)
            check(not watch.shown(wid), "the trashed note's window closes")
            watch.close()
            check(any(heard_while_shown), "it woke and its page heard of its exit while it was still shown "
                  "(%d looks while shown, %d after)" % (len(heard_while_shown), sum(heard_while_shown)))
    return finish()


if __name__ == "__main__":
    # Screenshots of the live and the sleeping note are kept for a look.
    here = os.path.dirname(os.path.abspath(__file__))
    sys.exit(main(os.path.abspath(sys.argv[1]), "--composited" in sys.argv[2:],
                  os.environ.get("QUOVA_GUI_ARTIFACTS", os.path.join(here, "..", "..", "build", "gui-artifacts",
                                                                    "sleeping"))))
