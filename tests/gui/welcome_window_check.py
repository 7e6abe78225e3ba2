#!/usr/bin/env python3
"""The first start of quova-notes on a clean profile, under a real X server with
a window manager: the welcome note gets its window, found by its role
"note-{id}", shown at the note's place less the margin, as large as its paper
plus twice the margin, and out of the taskbar. The dashboard's welcome page,
opened last, comes up in front of it and is closed first; once the user turns
to another window the note is held below other windows, on the wallpaper. The second start opens the same
window the same way from the stored note, below other windows at once.

A screenshot of the note page is kept in the artifacts folder (the second
argument) and must show the note's canary paper."""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (app_running, canary_share, paper_drawn, check, close_dashboard, database, finish, live_notes,  # noqa: E402
                        margin, shown_window, window_facts, x_output)
from xsession import XSession, alive, wait_until  # noqa: E402


def paper_size(shape, scale, collapsed):
    base = {"wide": (336, 200), "tall": (200, 300)}.get(shape, (240, 240))
    factor = 0.4 if collapsed else scale
    return base[0] * factor, base[1] * factor


def work_area(env):
    numbers = [int(n) for n in re.findall(r"-?\d+", x_output(env, "xprop", "-root", "_NET_WORKAREA").split("=")[-1])]
    return tuple(numbers[:4]) if len(numbers) >= 4 else None


def on_screen(area, x, y, w, h):
    """Where a paper of size (w, h) at (x, y) lands when it is kept on the work area."""
    ax, ay, aw, ah = area
    if ax <= x + min(w, 40) < ax + aw and ay <= y + 10 < ay + ah:
        return max(min(x, ax + aw - w), ax), max(min(y, ay + ah - h), ay)
    return max(min(ax + (aw - w) / 2, ax + aw - w), ax), max(min(ay + (ah - h) / 3, ay + ah - h), ay)


def expected_geometry(env, db_path, note):
    _, nx, ny, shape, scale, collapsed = note
    m = margin(db_path)
    w, h = paper_size(shape, scale, collapsed)
    px, py = on_screen(work_area(env) or (0, 0, 1280, 800), nx, ny, w, h)
    return {"x": round(px - m), "y": round(py - m), "width": round(w + 2 * m), "height": round(h + 2 * m)}


def check_place(start, facts, role, expected):
    check(bool(facts), "%s: one window has the role %s" % (start, role))
    check(facts.get("viewable", False), "%s: it is shown" % start)
    for key in ("x", "y", "width", "height"):
        check(facts.get(key) == expected[key],
              "%s: its %s is %s (got %s)" % (start, key, expected[key], facts.get(key)))
    check(facts.get("skip_taskbar", False), "%s: it has no taskbar entry (_NET_WM_STATE_SKIP_TASKBAR)" % start)


def screenshot(env, wid, artifacts):
    os.makedirs(artifacts, exist_ok=True)
    path = os.path.join(artifacts, "note-page.png")
    subprocess.run(["import", "-window", wid, path], env=env, timeout=30)
    return path


def first_start(x, env, db_path, note, artifacts):
    role = "note-" + note[0]
    close_dashboard(env)
    wid, facts = shown_window(env, role)
    check_place("first start", facts, role, expected_geometry(env, db_path, note))
    if not wid:
        return
    # The page paints its paper a moment after the window shows.
    try:
        wait_until(lambda: paper_drawn(env, wid, 0.4), "the paper to be painted", limit=30, step=0.5)
    except AssertionError:
        pass
    share = canary_share(env, wid)
    path = screenshot(env, wid, artifacts)
    check(share > 0.4, "first start: the note page shows its canary paper (%.0f%% of %s)" % (share * 100, path))
    # Another program's window takes the focus: the note goes back to the wallpaper.
    other = subprocess.Popen(["xmessage", "-center", "another program"], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    x.processes.append(other)
    try:
        wait_until(lambda: (window_facts(env, wid) or {}).get("below"), "the note to go below", limit=30)
    except AssertionError:
        pass
    facts = window_facts(env, wid) or {}
    check(facts.get("below", False) and not facts.get("above", False),
          "first start: once another window has the focus it is held below other windows (got %s)"
          % facts.get("state"))
    x.stop(other)


def second_start(env, db_path, note):
    role = "note-" + note[0]
    _, facts = shown_window(env, role, settled=lambda f: f["below"])
    check_place("second start", facts, role, expected_geometry(env, db_path, note))
    check(facts.get("below", False), "second start: it is held below other windows (got %s)" % facts.get("state"))


def main(program, artifacts):
    with XSession() as x:
        env = x.env()
        db_path = database(env)
        for start in ("first start", "second start"):
            log_name = start.replace(" ", "-")
            with app_running(x, program, env, log_name=log_name) as (_, pid):
                notes = wait_until(lambda: live_notes(db_path) or (not alive(pid) and [None]), "the welcome note")
                running = alive(pid)
                check(running, "%s: the program keeps running after set-up" % start)
                one_note = len(notes) == 1 and notes[0] is not None
                check(one_note, "%s: one live note, the welcome note" % start)
                if not (running and one_note):
                    break
                if start == "first start":
                    first_start(x, env, db_path, notes[0], artifacts)
                else:
                    second_start(env, db_path, notes[0])
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
