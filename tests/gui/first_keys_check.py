#!/usr/bin/env python3
"""Keys typed into a new note before its page has drawn reach its writing, in
order, where the click landed, in the real app under Xvfb + openbox (with
xcompmgr given --compositor):
- on a first start, the welcome note clicked into as soon as its window shows
  and typed into at once: the welcome page, which opens on the same start,
  does not take those keys, and the note keeps the keyboard;
- a duplicate of a note (a new note with writing, come in front and focused)
  clicked into and typed into before its page has drawn (its web process held
  stopped meanwhile).
The click goes into the writing's first lines; every key typed must be saved
there, in order, all in one place (a key that overtook the click was written at
the end of the writing, and scrolled the rest elsewhere). Screenshots go to the artifacts folder.

    first_keys_check.py PROGRAM ARTIFACTS [--compositor]"""

import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (active_window, app_running, check, close_dashboard_if_open, database, finish,  # noqa: E402
                        live_notes, margin, open_menu_at, start_compositor, web_processes, window_facts,
                        window_with_role, written_notes, xdotool)
from typist import Typist, stored_plain  # noqa: E402
from xsession import XSession, wait_until, waited  # noqa: E402

# Into the first line, well past its start: the paper's top strip is about 46 px high.
CLICK = (200, 56)


def readies(x, label):
    """How often the window's page has said it has drawn (QUOVA_SLEEP_LOG)."""
    return len(re.findall(r"^quova-notes: ready %s$" % re.escape(label), x.log(), re.M))


def as_soon_as_shown(env, role, pid):
    """The window with `role` and its facts the moment it shows."""
    def shown():
        wid = window_with_role(env, role, pid)
        facts = wid and window_facts(env, wid)
        return (wid, facts) if facts and facts["viewable"] else None

    return wait_until(shown, "the window " + role, limit=60, step=0.005)


def click_and_type(env, facts, m, text):
    """Clicks into the first line and types `text` at once, key by key, as a
    quick user would; returns the windows that had the keyboard meanwhile."""
    xdotool(env, "mousemove", facts["x"] + m + CLICK[0], facts["y"] + m + CLICK[1], "click", 1)
    typist = Typist(env, text, every=0.05).start()
    actives = []
    while typist._thread.is_alive():
        actives.append(active_window(env))
        time.sleep(0.05)
    typist.wait()
    return actives


def check_landed(db_path, note_id, writing, text, what):
    """Every key of `text` saved, in order, all in one place inside `writing`
    (the note's text before the typing), where the click went: not at its end."""
    waited(lambda: text in (stored_plain(db_path, note_id) or ""), "the typing to be saved", limit=40)
    plain = stored_plain(db_path, note_id) or ""
    lines = lambda text: [line for line in text.split("\n") if line]  # noqa: E731 (the page's own line breaks)
    check(text in plain and lines(plain.replace(text, "", 1)) == lines(writing) and not plain.endswith(text),
          "%s: every key typed landed where the click did, in order, and was saved (%r)" % (what, plain))


def shot(env, artifacts, name):
    subprocess.run(["import", "-window", "root", os.path.join(artifacts, name + ".png")], env=env, timeout=30)


def welcome_note_at_once(x, env, db_path, pid, m, artifacts):
    """A first start: the welcome note clicked and typed into the moment it shows."""
    note_id = wait_until(lambda: (written_notes(db_path) or [None])[0], "the welcome note", step=0.005)
    writing = stored_plain(db_path, note_id)
    label = "note-" + note_id
    wid, facts = as_soon_as_shown(env, label, pid)
    early = readies(x, label) == 0
    actives = click_and_type(env, facts, m, "abcdefghijklmnopqrstuvwxyz")
    shot(env, artifacts, "welcome-typed")
    check(early, "first start: the welcome note was clicked into before its page had drawn")
    check_landed(db_path, note_id, writing, "abcdefghijklmnopqrstuvwxyz", "first start, the welcome note")
    waited(lambda: window_with_role(env, "dashboard", pid), "the welcome page", limit=30)
    check(bool(window_with_role(env, "dashboard", pid)), "first start: the welcome page opened")
    others = sorted({hex(a) for a in actives[len(actives) // 2:] if a not in (None, int(wid, 16))})
    check(not others and active_window(env) == int(wid, 16),
          "first start: the welcome note kept the keyboard while it was typed into (also had it: %s)" % others)
    return note_id, wid


def duplicate_at_once(x, env, db_path, pid, note_id, note_wid, m, artifacts, attempts=3):
    """A duplicate of the note, clicked and typed into before its page has
    drawn. Its web process is stopped as soon as the copy is stored; a page
    that drew even so (a quick machine) makes the step try again with
    another copy."""
    for attempt in range(attempts):
        before = {row[0] for row in live_notes(db_path)}
        writing = stored_plain(db_path, note_id)
        facts = window_facts(env, note_wid)
        # The note menu: Open Dashboard, Paper colour, Pen, Ink, Text size, Shape & paper, Keep in Front,
        # Show on Every Desktop, Pin to Board, Move to Desktop, Draw on Note, Fold Up, Duplicate.
        if not open_menu_at(env, facts["x"] + facts["width"] // 2, facts["y"] + facts["height"] // 2):
            return check(False, "the note's menu opens")
        webs = web_processes(pid)
        xdotool(env, *[k for _ in range(13) for k in ("key", "Down", "sleep", "0.3")], "key", "Return")
        new = wait_until(lambda: [row[0] for row in live_notes(db_path) if row[0] not in before], "the duplicate",
                         limit=30, step=0.002)[0]
        for web in webs:
            os.kill(web, signal.SIGSTOP)
        label = "note-" + new
        try:
            wid, facts = as_soon_as_shown(env, label, pid)
            early = readies(x, label) == 0
            if early:
                click_and_type(env, facts, m, "duplicatekeys")
        finally:
            for web in webs:
                os.kill(web, signal.SIGCONT)
        if early:
            break
        xdotool(env, "windowactivate", "--sync", note_wid)
    shot(env, artifacts, "duplicate-typed")
    check(early, "a duplicate: it was clicked into before its page had drawn (attempt %d)" % (attempt + 1))
    if early:
        check_landed(db_path, new, writing, "duplicatekeys", "a duplicate")


def main(program, artifacts, composited):
    artifacts = os.path.join(artifacts, "first_keys", "composited" if composited else "plain")
    os.makedirs(artifacts, exist_ok=True)
    with XSession() as x:
        env = x.env(QUOVA_SLEEP_LOG="1")
        if composited:
            start_compositor(x, env)
        db_path = database(env)
        with app_running(x, program, env) as (_, pid):
            m = margin(db_path, composited)
            note_id, wid = welcome_note_at_once(x, env, db_path, pid, m, artifacts)
            close_dashboard_if_open(env)
            xdotool(env, "windowactivate", "--sync", wid)
            duplicate_at_once(x, env, db_path, pid, note_id, wid, m, artifacts)
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), "--compositor" in sys.argv[3:]))
