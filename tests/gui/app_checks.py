"""What the app checks under X share: a tally of checks, reading the app's
database while it runs, and finding and measuring its windows by their role."""

import contextlib
import json
import os
import re
import sqlite3
import subprocess

failures = []


def check(condition, message):
    print(("ok    " if condition else "FAIL  ") + message)
    if not condition:
        failures.append(message)


def finish():
    print("%d failed" % len(failures))
    return 1 if failures else 0


def database(env):
    return os.path.join(env["XDG_DATA_HOME"], "com.ravix.wobbin", "wobbin.db")


def query(db_path, sql, params=()):
    if not os.path.exists(db_path):
        return None
    try:
        with sqlite3.connect("file:%s?mode=ro" % db_path, uri=True) as db:
            return db.execute(sql, params).fetchall()
    except sqlite3.Error:
        return None  # not created or not migrated yet


def live_notes(db_path):
    return query(db_path, "SELECT id, x, y, shape, scale, collapsed FROM notes WHERE deleted_at IS NULL") or []


def margin(db_path, composited=False):
    """The see-through margin of a note window: 22 with effects on, on a screen
    that a compositing manager draws (the checks run without one unless they
    start it); else none."""
    rows = query(db_path, "SELECT value FROM settings WHERE key = 'settings'") or []
    try:
        effects = json.loads(rows[0][0]).get("effects", True) if rows else True
    except ValueError:
        effects = True
    return 22 if effects is not False and composited else 0


def xdotool(env, *steps):
    """Runs xdotool's `steps` (numbers or words) in the session, as a user's pointer and keys."""
    subprocess.run(["xdotool"] + [str(step) for step in steps], env=env, check=True, timeout=60)


def x_output(env, *args):
    result = subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=30)
    return result.stdout if result.returncode == 0 else ""


def window_with_role(env, role, pid=None):
    """The one managed window whose WM_WINDOW_ROLE is `role`, of the program
    with `pid` when given: a window of an earlier start can stay listed for a
    moment after its program ended, until the X server and the window manager
    have caught up. (xdotool's own role search is missing from older
    releases, so the client list is walked.)"""
    clients = re.findall(r"0x[0-9a-fA-F]+", x_output(env, "xprop", "-root", "_NET_CLIENT_LIST").split("#")[-1])
    found = [wid for wid in clients if _is_window_of(env, wid, role, pid)]
    return found[0] if len(found) == 1 else None


def _is_window_of(env, wid, role, pid):
    lines = x_output(env, "xprop", "-id", wid, "WM_WINDOW_ROLE", "_NET_WM_PID").splitlines()
    if not any(line.startswith("WM_WINDOW_ROLE") and line.strip().endswith('"%s"' % role) for line in lines):
        return False
    return pid is None or any(line.startswith("_NET_WM_PID") and line.split("=")[-1].strip() == str(pid)
                              for line in lines)


def active_window(env):
    """The window the window manager has given the focus (_NET_ACTIVE_WINDOW), as a number."""
    found = re.search(r"0x[0-9a-fA-F]+", x_output(env, "xprop", "-root", "_NET_ACTIVE_WINDOW").split("#")[-1])
    return int(found.group(0), 16) if found else None


def window_facts(env, wid):
    """Where the window is (its frame's top-left: where the program asked it to
    be), its size, whether it is shown, and its window-manager state."""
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
        "x": number("Absolute upper-left X") - extents[0],
        "y": number("Absolute upper-left Y") - extents[2],
        "width": number("Width"),
        "height": number("Height"),
        "skip_taskbar": "_NET_WM_STATE_SKIP_TASKBAR" in state,
        "below": "_NET_WM_STATE_BELOW" in state,
        "above": "_NET_WM_STATE_ABOVE" in state,
        "state": state.split("=")[-1].strip(),
    }


def shown_window(env, role, settled=lambda facts: True, limit=60, pid=None):
    """(window id, facts) once the window with `role` is shown and `settled`
    holds for it; what there is when that does not happen in time. Given the
    program's `pid`, only its own window counts, and the wait ends as soon as
    the program has ended."""
    from xsession import alive, wait_until

    def ready():
        wid = window_with_role(env, role, pid)
        facts = wid and window_facts(env, wid)
        if facts and facts["viewable"] and settled(facts):
            return wid, facts
        return (wid, facts or {}) if pid is not None and not alive(pid) else None

    try:
        return wait_until(ready, "the window " + role, limit=limit)
    except AssertionError:
        wid = window_with_role(env, role, pid)
        return wid, (wid and window_facts(env, wid)) or {}


def ppm_pixels(data):
    """The RGB bytes of a binary PPM (P6, 8 bits)."""
    fields, at = [], 0
    while len(fields) < 4 and at < len(data):
        while at < len(data) and data[at:at + 1].isspace():
            at += 1
        start = at
        while at < len(data) and not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if len(fields) < 4 or fields[0] != b"P6" or fields[3] != b"255":
        return b""
    return data[at + 1:]  # one white-space byte ends the header


def window_pixels(env, wid):
    """The RGB bytes of what the window shows."""
    data = subprocess.run(["import", "-window", wid, "-depth", "8", "ppm:-"], env=env, capture_output=True, timeout=30).stdout
    return ppm_pixels(data)


def _share(pixels, test):
    total = len(pixels) // 3
    hits = sum(1 for i in range(0, total * 3, 3) if test(pixels[i], pixels[i + 1], pixels[i + 2]))
    return hits / total if total else 0.0


def _canary(r, g, b):
    return r > 180 and g > 170 and b < 170 and r - b > 50


def canary_share(env, wid):
    """The share of the window's pixels that are canary paper (#FDF38A, with
    room for the paper's shading and aging)."""
    return _share(window_pixels(env, wid), _canary)


def paper_drawn(env, wid, share=0.4):
    """Whether the note's page has drawn: canary paper with writing on it. A
    window without a compositor shows its bare paper colour before its page
    comes, and takes no presses until the page is there."""
    pixels = window_pixels(env, wid)
    return _share(pixels, _canary) > share and _share(pixels, lambda r, g, b: max(r, g, b) < 110) > 0.005


def _close(env, wid, limit):
    from xsession import wait_until

    subprocess.run(["wmctrl", "-i", "-c", wid], env=env, timeout=30)
    wait_until(lambda: window_with_role(env, "dashboard") is None, "the dashboard to close", limit=limit)


def close_dashboard(env, limit=60):
    """A first start opens the dashboard on its welcome page, in front of the
    welcome note: the user closes it, as checks of the note do first."""
    from xsession import wait_until

    _close(env, wait_until(lambda: window_with_role(env, "dashboard"), "the dashboard's welcome page", limit=limit),
           limit)


def close_dashboard_if_open(env):
    """Closes the welcome page's dashboard when set-up opened one (a start that
    did not get to record that the welcome page was shown opens it again)."""
    wid = window_with_role(env, "dashboard")
    if wid:
        _close(env, wid, 60)
    return bool(wid)


def bring_note_forward(env, wid):
    """The note in front again, as it was before the welcome page took the focus."""
    if close_dashboard_if_open(env):
        subprocess.run(["xdotool", "windowactivate", "--sync", wid], env=env, timeout=30)


def written_notes(db_path):
    """The ids of the live notes whose text is stored: a new note's row can be
    there a moment before its text."""
    return [row[0] for row in query(db_path, "SELECT id FROM notes WHERE deleted_at IS NULL AND plain <> ''") or []]


def welcome_note_id(db_path, pid):
    """The welcome note's id once the program has written it, text and all;
    None (and a failed check) when the program ended first."""
    from xsession import alive, wait_until

    notes = wait_until(lambda: written_notes(db_path) or (not alive(pid) and [None]), "the welcome note")
    if not (alive(pid) and notes[0] is not None):
        check(False, "the program runs with its welcome note")
        return None
    return notes[0]


@contextlib.contextmanager
def app_running(x, program, env, log_name="app"):
    """The program started in the session `x` for the `with` block, which gets
    (its session wrapper, its pid); ended (and reaped) when the block ends,
    however it ends, so that the next start finds none of its windows. What it
    said is printed when any check has failed by then."""
    from xsession import end_pid

    wrapper, pid = x.start_app(program, env, log_name=log_name)
    try:
        yield wrapper, pid
    finally:
        if failures:
            print(x.log(log_name))
        end_pid(pid)


def first_start(x, program, env, db_path, log_name="first", shown=False):
    """A first start on a clean profile, ended once the welcome note is written
    whole, so that checks can change the database while the program is away;
    with `shown`, only once the note's window shows too (set-up is over by
    then). Answers the note's id; None (a failed check, the program's log
    printed) when the program ended first."""
    from xsession import end_pid

    _, pid = x.start_app(program, env, log_name=log_name)
    try:
        note_id = welcome_note_id(db_path, pid)
        if note_id is not None and shown:
            shown_window(env, "note-" + note_id, pid=pid)
    finally:
        end_pid(pid)
    if note_id is None:
        print(x.log(log_name))
    return note_id


def welcome_page_shown(db_path):
    """Whether the program has recorded that its welcome page was shown (it
    does once the dashboard showing it has been made)."""
    return bool(query(db_path, "SELECT 1 FROM settings WHERE key = 'welcome-v2'"))


def welcome_note_in_hand(env, db_path, pid, share=0.4):
    """On a first start, the welcome note as a user takes it in hand: the
    welcome page closed, the note's window shown, in front and focused, its
    page drawn.
    Returns (note id, window id, window facts); the window id is None where a
    step failed (already reported)."""
    from xsession import wait_until

    note_id = welcome_note_id(db_path, pid)
    if note_id is None:
        return None, None, {}
    welcome_to_come = not welcome_page_shown(db_path)
    wid, facts = shown_window(env, "note-" + note_id, pid=pid)
    check(bool(wid), "the note's window is shown")
    if not wid:
        return note_id, None, facts
    if welcome_to_come:
        # It opens once the notes have drawn, over the note: a note taken in
        # hand before that would lose the keys typed into it to the welcome.
        wait_until(lambda: welcome_page_shown(db_path), "the welcome page to open")
        close_dashboard(env)
    else:
        close_dashboard_if_open(env)
    subprocess.run(["xdotool", "windowactivate", "--sync", wid], env=env, timeout=30)
    wait_until(lambda: paper_drawn(env, wid, share), "the paper to be painted", limit=60, step=0.5)
    return note_id, wid, facts


def web_processes(pid):
    """The WebKit web processes under the program (none while every note sleeps)."""
    from xsession import _children

    found, todo = [], [pid]
    while todo:
        for child in _children(todo.pop()):
            todo.append(child)
            try:
                with open("/proc/%d/comm" % child) as f:
                    if f.read().startswith("WebKitWebProces"):
                        found.append(child)
            except OSError:
                pass
    return found


def spare_ready(log):
    """Whether the program's log (QUOVA_SLEEP_LOG) says a spare note page is
    loaded and not yet taken over by a waking note."""
    def count(line):
        return len(re.findall(r"^quova-notes: %s$" % line, log, re.M))

    return count("loaded spare") > count("dropped spare") + count(r"view \S+ spare")


def viewable_children(env):
    found = set()
    for line in x_output(env, "xwininfo", "-root", "-children").splitlines():
        wid = re.match(r"\s+(0x[0-9a-fA-F]+)", line)
        if wid:
            found.add(wid.group(1))
    return {wid for wid in found if "IsViewable" in x_output(env, "xwininfo", "-id", wid)}


def open_menu_at(env, x, y, button=3, limit=30):
    """Clicks at (x, y), with the right button unless told otherwise, and waits
    until a menu window shows (a busy machine may take seconds); the keys for
    the menu can follow. Returns whether it showed."""
    from xsession import wait_until

    before = viewable_children(env)
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)], env=env, check=True, timeout=30)
    try:
        wait_until(lambda: viewable_children(env) - before, "a menu", limit=limit, step=0.2)
    except AssertionError:
        return False
    return True


def start_compositor(session, env):
    """Starts xcompmgr in the session and waits until it composites the screen
    (its selection window is there), so that a program started next sees a
    composited screen from its first window on. Returns its process."""
    from xsession import wait_until

    process = session.start(["xcompmgr"], env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: '"xcompmgr"' in x_output(env, "xwininfo", "-root", "-children"), "xcompmgr", limit=30)
    return process
