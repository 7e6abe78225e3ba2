#!/usr/bin/env python3
"""The first start of quova-notes on a clean profile, under a real X server with
a window manager: the welcome note gets its window, found by its role
"note-{id}", shown at the note's place less the margin, as large as its paper
plus twice the margin, out of the taskbar and held below other windows. The
second start opens the same window the same way from the stored note."""

import json
import os
import re
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import XSession, alive, end_pid, wait_until  # noqa: E402

failures = []


def check(condition, message):
    print(("ok    " if condition else "FAIL  ") + message)
    if not condition:
        failures.append(message)


def query(db_path, sql):
    if not os.path.exists(db_path):
        return None
    try:
        with sqlite3.connect("file:%s?mode=ro" % db_path, uri=True) as db:
            return db.execute(sql).fetchall()
    except sqlite3.Error:
        return None  # not created or not migrated yet


def live_notes(db_path):
    return query(db_path, "SELECT id, x, y, shape, scale, collapsed FROM notes WHERE deleted_at IS NULL") or []


def effects_on(db_path):
    rows = query(db_path, "SELECT value FROM settings WHERE key = 'settings'") or []
    if not rows:
        return True
    try:
        return json.loads(rows[0][0]).get("effects", True) is not False
    except ValueError:
        return True


def paper_size(shape, scale, collapsed):
    base = {"wide": (336, 200), "tall": (200, 300)}.get(shape, (240, 240))
    factor = 0.4 if collapsed else scale
    return base[0] * factor, base[1] * factor


def x_output(env, *args):
    result = subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=30)
    return result.stdout if result.returncode == 0 else ""


def work_area(env):
    numbers = [int(n) for n in re.findall(r"-?\d+", x_output(env, "xprop", "-root", "_NET_WORKAREA").split("=")[-1])]
    return tuple(numbers[:4]) if len(numbers) >= 4 else None


def on_screen(area, x, y, w, h):
    """Where a paper of size (w, h) at (x, y) lands when it is kept on the work area."""
    ax, ay, aw, ah = area
    if ax <= x + min(w, 40) < ax + aw and ay <= y + 10 < ay + ah:
        return max(min(x, ax + aw - w), ax), max(min(y, ay + ah - h), ay)
    return max(min(ax + (aw - w) / 2, ax + aw - w), ax), max(min(ay + (ah - h) / 3, ay + ah - h), ay)


def window_with_role(env, role):
    """The one managed window whose WM_WINDOW_ROLE is `role` (xdotool's own role
    search is missing from older releases, so the client list is walked)."""
    clients = re.findall(r"0x[0-9a-fA-F]+", x_output(env, "xprop", "-root", "_NET_CLIENT_LIST").split("#")[-1])
    found = [wid for wid in clients
             if x_output(env, "xprop", "-id", wid, "WM_WINDOW_ROLE").strip().endswith('"%s"' % role)]
    return found[0] if len(found) == 1 else None


def window_facts(env, wid):
    info = x_output(env, "xwininfo", "-id", wid)
    if not info:
        return None

    def number(name):
        found = re.search(r"%s:\s+(-?\d+)" % name, info)
        return int(found.group(1)) if found else None

    if None in (number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")):
        return None
    extents = [int(n) for n in re.findall(r"\d+", x_output(env, "xprop", "-id", wid, "_NET_FRAME_EXTENTS")
                                          .split("=")[-1])] or [0, 0, 0, 0]
    state = x_output(env, "xprop", "-id", wid, "_NET_WM_STATE")
    return {
        "viewable": "IsViewable" in info,
        # The frame's top-left: where the program asked the window to be.
        "x": number("Absolute upper-left X") - extents[0],
        "y": number("Absolute upper-left Y") - extents[2],
        "width": number("Width"),
        "height": number("Height"),
        "skip_taskbar": "_NET_WM_STATE_SKIP_TASKBAR" in state,
        "below": "_NET_WM_STATE_BELOW" in state,
        "state": state.split("=")[-1].strip(),
    }


def settled_window(env, role):
    """The facts of the window once it is up and held in its layer; what there is
    when that does not happen (the window is made hidden and shown and layered
    by the layer code a moment later)."""
    def settled():
        wid = window_with_role(env, role)
        facts = wid and window_facts(env, wid)
        return facts if facts and facts["viewable"] and facts["below"] else None

    try:
        return wait_until(settled, "the window " + role, limit=60)
    except AssertionError:
        wid = window_with_role(env, role)
        return (wid and window_facts(env, wid)) or {}


def check_window(start, facts, role, expected):
    check(bool(facts), "%s: one window has the role %s" % (start, role))
    check(facts.get("viewable", False), "%s: it is shown" % start)
    for key in ("x", "y", "width", "height"):
        check(facts.get(key) == expected[key],
              "%s: its %s is %s (got %s)" % (start, key, expected[key], facts.get(key)))
    check(facts.get("skip_taskbar", False), "%s: it has no taskbar entry (_NET_WM_STATE_SKIP_TASKBAR)" % start)
    check(facts.get("below", False), "%s: it is held below other windows (_NET_WM_STATE_BELOW; got %s)"
          % (start, facts.get("state")))


def expected_geometry(env, db_path, note):
    _, nx, ny, shape, scale, collapsed = note
    margin = 22 if effects_on(db_path) else 0
    w, h = paper_size(shape, scale, collapsed)
    px, py = on_screen(work_area(env) or (0, 0, 1280, 800), nx, ny, w, h)
    return {"x": round(px - margin), "y": round(py - margin),
            "width": round(w + 2 * margin), "height": round(h + 2 * margin)}


def main(program):
    with XSession() as x:
        env = x.env()
        db_path = os.path.join(env["XDG_DATA_HOME"], "com.ravix.wobbin", "wobbin.db")
        for start in ("first start", "second start"):
            _, pid = x.start_app(program, env, log_name=start.replace(" ", "-"))
            try:
                notes = wait_until(lambda: live_notes(db_path) or (not alive(pid) and [None]), "the welcome note")
                running = alive(pid)
                check(running, "%s: the program keeps running after set-up" % start)
                one_note = len(notes) == 1 and notes[0] is not None
                check(one_note, "%s: one live note, the welcome note" % start)
                if not (running and one_note):
                    break
                role = "note-" + notes[0][0]
                check_window(start, settled_window(env, role), role, expected_geometry(env, db_path, notes[0]))
            finally:
                if failures:
                    print(x.log(start.replace(" ", "-")))
                end_pid(pid)

    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
