#!/usr/bin/env python3
"""A note's toolbar shows while the pointer is over the note, in the real app.
The note menu's grab takes the pointer from the page: when the menu closes
with the pointer far away, the toolbar goes; when it closes with the pointer
still over the note, the toolbar stays. A menu opens where the right click
was, even when the page answers the click after the pointer went elsewhere
(its web process held still meanwhile)."""

import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (app_running, check, database, finish, margin, viewable_children, web_processes,  # noqa: E402
                        window_facts, window_pixels, welcome_note_in_hand)
from xsession import XSession, wait_until, waited  # noqa: E402

FAR = ("1260", "780")  # a corner of the 1280 x 800 screen, clear of the note and its menu


def band(env, wid, facts, m):
    """The RGB rows of the window's paper strip, where the toolbar shows: the
    top tenth of the paper (the caret blinks below it)."""
    pixels = window_pixels(env, wid)
    width = facts["width"]
    rows = range(m + 2, m + (facts["height"] - 2 * m) // 10)
    return [pixels[(y * width + m) * 3:(y * width + width - m) * 3] for y in rows]


def changed(a, b):
    """How many pixels of two bands differ plainly (the toolbar's white over the paper)."""
    count = 0
    for row_a, row_b in zip(a, b):
        for i in range(0, min(len(row_a), len(row_b)), 3):
            if max(abs(row_a[i + k] - row_b[i + k]) for k in range(3)) > 40:
                count += 1
    return count


def menu_after(env, steps, before=None):
    """Runs xdotool's `steps` and waits for a menu window to show (a busy
    machine may take seconds); its facts, or None when none showed."""
    before = viewable_children(env) if before is None else before
    if steps:
        subprocess.run(["xdotool"] + list(steps), env=env, check=True, timeout=60)
    def menus():
        # GTK's own helper windows (10 x 10, off the screen) show up beside a menu.
        shown = [window_facts(env, wid) for wid in viewable_children(env) - before]
        return [facts for facts in shown if facts and facts["width"] > 20 and facts["height"] > 20]

    return (waited(menus, "a menu", limit=30, step=0.2) and menus() or [None])[0]


def main(program):
    with XSession() as x:
        env = x.env()
        db_path = database(env)
        with app_running(x, program, env) as (_, pid):
            # The page takes presses once it has drawn its paper.
            note_id, wid, facts = welcome_note_in_hand(env, db_path, pid)
            if not wid:
                return finish()
            m = margin(db_path)
            middle = (str(facts["x"] + facts["width"] // 2), str(facts["y"] + facts["height"] // 2))

            def pointer(*steps):
                subprocess.run(["xdotool"] + list(steps) + ["sleep", "1"], env=env, check=True, timeout=60)

            def shown(bare):
                return changed(band(env, wid, facts, m), bare) > 200

            pointer("mousemove", *FAR)
            bare = band(env, wid, facts, m)
            pointer("mousemove", *middle)
            # The page answers a right press once it has fully started.
            wait_until(lambda: shown(bare), "the toolbar under the pointer", limit=20, step=0.5)
            check(shown(bare), "the toolbar shows with the pointer over the note")

            check(menu_after(env, ["mousemove", *middle, "click", "3"]) is not None, "the note's menu opens")
            pointer("mousemove", *FAR, "sleep", "0.5", "key", "Escape")
            check(not shown(bare), "the menu closed with the pointer away: the toolbar is gone")

            pointer("mousemove", *middle)
            check(shown(bare), "the pointer back over the note: the toolbar shows again")
            check(menu_after(env, ["click", "3"]) is not None, "the note's menu opens again")
            pointer("key", "Escape")
            check(shown(bare), "the menu closed with the pointer still over the note: the toolbar stays")

            # The page hears the click only after the pointer went far away.
            webs = web_processes(pid)
            check(bool(webs), "the program's web process runs")
            if not webs:
                return finish()
            web = webs[0]
            before = viewable_children(env)
            os.kill(web, signal.SIGSTOP)
            try:
                subprocess.run(["xdotool", "mousemove", *middle, "click", "3", "sleep", "0.3", "mousemove", *FAR,
                                "sleep", "0.3"], env=env, check=True, timeout=60)
            finally:
                os.kill(web, signal.SIGCONT)
            menu = menu_after(env, [], before) or {}
            click = (int(middle[0]), int(middle[1]))
            near = ("x" in menu and menu["x"] - 30 <= click[0] <= menu["x"] + menu["width"] + 30
                    and menu["y"] - 30 <= click[1] <= menu["y"] + menu["height"] + 30)
            check(near, "a menu the page answers late opens where the click was %s, not where the pointer went "
                  "(the menu %s)" % (click, menu))
            pointer("key", "Escape")
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
