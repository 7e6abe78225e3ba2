#!/usr/bin/env python3
"""The dashboard at thousands of notes in the real app: each round and count
runs the program in a private X session (Xvfb, openbox, the xcompmgr
compositing manager as on a user's desktop) on a library seeded beforehand
(build/bench/seed_library --no-windows: every note and board off the desktop,
so the program starts with no window), then opens the dashboard with its
shortcut, Ctrl+Alt+D, pressed as a person presses it.

    bench/dashboard/app_run.py build [--rounds 3] [--counts 1000,10000] [--program PATH]

Figures, each the median of the rounds, printed beside its goal:
- open -> first cards painted: from the key press to the moment the screen
  shows the library's first cards (points in the first board cards, which one
  reload brings with the note groups below them; read from the root window
  every 4 ms by card_watch);
- the dashboard's extra memory: the private memory (Private_Clean and
  Private_Dirty of /proc/<pid>/smaps_rollup) of the program and every process
  under it, 3 s after the first cards, less the same with a library of no
  notes; the web process's own share is printed beside. Private, not PSS: a
  process's PSS shrinks and grows with every other WebKit process that shares
  its libraries, which on a shared machine swings it by tens of MB;
- last key -> search list painted: "milk" typed into the search field with
  real keys, from the last key to the moment the screen shows the results'
  first cards.

`--program` runs another build of quova-notes (an earlier one, say) on the
same libraries, for a before and after.

`--warm` opens the dashboard while a note is awake, so that a web process is
running already: the library's first loose note is on the desktop (a library
of no notes holds that one note), and the pointer rests on it, which keeps its
page, until the key is pressed."""

import argparse
import importlib.util
import os
import sqlite3
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "gui"))
from app_checks import shown_window, start_compositor, web_processes, xdotool  # noqa: E402
from xsession import XSession, wait_until  # noqa: E402

_spec = importlib.util.spec_from_file_location("startup_run", os.path.join(here, "..", "startup", "run.py"))
startup = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(startup)

APP_ID = "com.ravix.wobbin"
MB = 1000 * 1000
SEARCH_WORD = "milk"
SETTLE_S = 3.0
# Where the cards are, inside the 1060 x 700 dashboard: the library's first
# screen shows the board cards (a library with boards lists them above the note
# groups, and one reload brings both), here the cork of the first and the
# chalkboard of the third; in the search view, the first two result cards,
# right under the title. The search field is in the sidebar.
LIBRARY_POINTS = [(330, 290), (889, 270)]
SEARCH_POINTS = [(349, 230), (549, 230)]
SEARCH_FIELD = (119, 66)


class CardWatch:
    """card_watch on the dashboard window; lines are read as they come."""

    def __init__(self, build, env, points):
        argv = [os.path.join(build, "bench", "card_watch"), "--role", "dashboard",
                "--points", ";".join("%d,%d" % p for p in points)]
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if not self.process.stdout.readline().startswith("ready"):
            raise AssertionError("card_watch did not start")
        self.points = len(points)

    def until(self, done, limit):
        """Reads changes (kind, value, time) until `done(change)` holds; answers that change, or None."""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            line = self.process.stdout.readline()
            if not line:
                return None
            fields = line.split()
            if fields[0] == "cards":
                change = ("cards", int(fields[1]), float(fields[2]))
            elif fields[0] == "window":
                change = ("window", (int(fields[1]), int(fields[2])), float(fields[3]))
            else:
                continue
            if done(change):
                return change
        return None

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=10)


def wait_idle(pid, quiet_s=1.5, limit=120):
    """Until the program and its helpers have used under 5 % of a core for `quiet_s`."""
    end = time.monotonic() + limit
    last = startup.cpu_seconds(pid)
    while time.monotonic() < end:
        time.sleep(quiet_s)
        now = startup.cpu_seconds(pid)
        if now - last < 0.05 * quiet_s:
            return True
        last = now
    return False


PRIVATE = "Private_Clean:,Private_Dirty:"


def web_process_pss(memory):
    return sum(size for name, size in memory.values() if name.startswith("WebKitWebProces"))


def search(x, env, build, origin):
    """ms from the last key of the search word to its results' first cards on screen; None if not seen."""
    xdotool(env, "mousemove", origin[0] + SEARCH_FIELD[0], origin[1] + SEARCH_FIELD[1], "click", "1")
    time.sleep(1.0)
    watch = CardWatch(build, env, SEARCH_POINTS)
    try:
        # The word's first key shows the search view with no result yet; the cards
        # that fill it next are the results, unless a prefix's came first.
        xdotool(env, "type", "--delay", "20", SEARCH_WORD)
        last_key = time.monotonic()
        emptied = watch.until(lambda c: c[0] == "cards" and c[1] == 0, limit=120)
        shown = emptied and watch.until(lambda c: c[0] == "cards" and c[1] == len(SEARCH_POINTS), limit=120)
        if not shown:
            return None
        # A prefix's own results painted before the last key: this round cannot tell.
        return "prefix" if shown[2] < last_key else shown[2] - last_key
    finally:
        watch.stop()


def show_one_note(folder):
    """Puts the library's first loose note back on every desktop, so the start opens its window."""
    with sqlite3.connect(os.path.join(folder, "wobbin.db")) as db:
        db.execute("UPDATE notes SET hidden = 0, placement = 'all' WHERE id = (SELECT id FROM notes WHERE "
                   "deleted_at IS NULL AND board_id IS NULL ORDER BY created_at LIMIT 1)")
        return db.execute("SELECT id FROM notes WHERE hidden = 0 AND deleted_at IS NULL").fetchone()[0]


def keep_a_page_running(env, note_id, pid):
    """Rests the pointer on the note, which keeps its page; True once its web process runs and the program rests."""
    _, facts = shown_window(env, "note-" + note_id, pid=pid)
    if not facts.get("viewable"):
        return False
    xdotool(env, "mousemove", facts["x"] + facts["width"] // 2, facts["y"] + facts["height"] // 2)
    end = time.monotonic() + 120
    while time.monotonic() < end and not web_processes(pid):
        time.sleep(0.2)
    return bool(web_processes(pid)) and wait_idle(pid)


def run_one(args, program, count, compositor):
    with XSession() as x:
        env = x.env()
        if os.environ.get("QUOVA_PAGE_CONSOLE"):
            env["QUOVA_PAGE_CONSOLE"] = os.environ["QUOVA_PAGE_CONSOLE"]
        if compositor:
            start_compositor(x, env)
        env["DBUS_SESSION_BUS_ADDRESS"] = x.start_session_bus()
        # A panel that shows tray icons, as on most desktops: without one the
        # dashboard grows a menu bar, which moves every point below. The
        # stand-in needs the system's python3, with its gi module.
        x.start_on_bus(["/usr/bin/python3", os.path.join(here, "..", "..", "tests", "gui", "sni_watcher.py")], env, "watcher")
        wait_until(lambda: "ready" in x.log("watcher"), "the tray watcher stand-in")
        folder = os.path.join(env["XDG_DATA_HOME"], APP_ID)
        # Warm, the one note shown makes a library of "no notes" one of a single note.
        seeded = max(count, 1) if args.warm else count
        subprocess.run([os.path.join(args.build, "bench", "seed_library"), folder, str(seeded), "--no-windows"],
                       check=True)
        awake = show_one_note(folder) if args.warm else None
        xdotool(env, "mousemove", 1279, 799)
        app = x.start_on_bus([program], env, "app")
        result = {}
        if not wait_idle(app.pid):
            print("  (the program never came to rest before the dashboard opened)")
        if awake and not keep_a_page_running(env, awake, app.pid):
            print("  (no note page was running before the dashboard opened)")
        result["before"] = startup.tree_pss(app.pid, PRIVATE)
        watch = CardWatch(args.build, env, LIBRARY_POINTS)
        try:
            start = time.monotonic()
            xdotool(env, "key", "ctrl+alt+d")
            # The window shows whatever its memory held until the page first draws its
            # background; the cards count from the first look that shows that background.
            state = {"origin": None, "blank": False}

            def painted(change):
                if change[0] == "window":
                    state["origin"] = change[1]
                elif change[1] == 0:
                    state["blank"] = True
                return state["blank"] and change[0] == "cards" and change[1] == len(LIBRARY_POINTS)

            shown = watch.until(painted, limit=300)
            if shown is None:
                sys.stdout.write(x.log("app")[-2000:])
                return result
            origin = state["origin"]
            result["first_cards"] = shown[2] - start
        finally:
            watch.stop()
        time.sleep(SETTLE_S)
        result["memory"] = startup.tree_pss(app.pid, PRIVATE)
        if args.screenshots:
            os.makedirs(args.screenshots, exist_ok=True)
            shot = os.path.join(args.screenshots, "dashboard-app-%d.png" % count)
            subprocess.run(["import", "-window", "root", shot], env=env, timeout=60)
        if count > 0:
            result["search"] = search(x, env, args.build, origin)
            if args.screenshots:
                shot = os.path.join(args.screenshots, "dashboard-app-%d-search.png" % count)
                subprocess.run(["import", "-window", "root", shot], env=env, timeout=60)
        if args.logs:
            os.makedirs(args.logs, exist_ok=True)
            with open(os.path.join(args.logs, "app-%d.log" % count), "a") as kept:
                kept.write(x.log("app"))
        return result


def ms(value):
    return "%.0f ms" % (value * 1000) if isinstance(value, float) else str(value)


def report(name, values, goal, unit):
    numbers = [v for v in values if isinstance(v, float)]
    if not numbers:
        print("%s: - (goal <= %s) - not measured   [rounds: %s]" % (name, goal, ", ".join(map(str, values))))
        return
    value = statistics.median(numbers)
    shown = (lambda v: "+%.0f MB" % (v / MB)) if unit == "MB" else ms
    limit = goal * MB if unit == "MB" else goal / 1000
    print("%s: %s (goal <= %s) - %s   [rounds: %s]" % (
        name, shown(value), "+%d MB" % goal if unit == "MB" else "%d ms" % goal,
        "met" if value <= limit else "not met", ", ".join(shown(v) if isinstance(v, float) else str(v) for v in values)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--counts", default="1000,10000")
    parser.add_argument("--program", help="the quova-notes to run (default: the build's)")
    parser.add_argument("--no-compositor", action="store_true", help="run without xcompmgr")
    parser.add_argument("--warm", action="store_true", help="open the dashboard while a note's page runs")
    parser.add_argument("--screenshots", help="a folder for a screenshot of each library and search")
    parser.add_argument("--logs", help="a folder for the program's output of each count (QUOVA_PAGE_CONSOLE=1 adds the pages')")
    args = parser.parse_args()
    program = os.path.abspath(args.program or os.path.join(args.build, "quova-notes"))
    counts = [int(c) for c in args.counts.split(",")]
    results = {c: [] for c in [0] + counts}
    for round_number in range(args.rounds):
        for count in [0] + counts:
            load = os.getloadavg()[0]
            result = run_one(args, program, count, not args.no_compositor)
            result["load"] = load
            results[count].append(result)
            memory = result.get("memory")
            print("round %d, %d notes (load %.0f): first cards %s, private memory %s (web process %s)%s" % (
                round_number + 1, count, load, ms(result.get("first_cards", "-")),
                "%.0f MB" % (sum(s for _, s in memory.values()) / MB) if memory else "-",
                "%.0f MB" % (web_process_pss(memory) / MB) if memory else "-",
                ", search %s" % ms(result["search"]) if "search" in result else ""), flush=True)
    print()
    total = lambda r: sum(s for _, s in r["memory"].values())  # noqa: E731
    empty = [total(r) for r in results[0] if r.get("memory")]
    empty_web = [web_process_pss(r["memory"]) for r in results[0] if r.get("memory")]
    base = statistics.median(empty) if empty else 0
    base_web = statistics.median(empty_web) if empty_web else 0
    floor = [r["first_cards"] for r in results[0] if isinstance(r.get("first_cards"), float)]
    if floor:
        print("open -> first cards painted, no notes (the window's own start, boards only): %s   [rounds: %s]" % (
            ms(statistics.median(floor)), ", ".join(ms(v) for v in floor)))
    for count in counts:
        runs = results[count]
        label = "{:,}".format(count)
        report("open -> first cards painted, %s notes" % label, [r.get("first_cards", "-") for r in runs],
               500 if count >= 10000 else 300, "ms")
        report("dashboard's extra memory, %s notes" % label,
               [float(total(r) - base) if r.get("memory") else "-" for r in runs], 60, "MB")
        webs = [(web_process_pss(r["memory"]) - base_web) / MB for r in runs if r.get("memory")]
        print("  (of which the web process: %s)" % ", ".join("+%.0f MB" % w for w in webs))
        report("last key -> search list painted, %s notes" % label, [r.get("search", "-") for r in runs], 250, "ms")
    print("(whole program's private memory with no notes: %.0f MB, its web process %.0f MB; load averages %s)" % (
        base / MB, base_web / MB, ", ".join("%.0f" % r["load"] for c in results for r in results[c])))


if __name__ == "__main__":
    main()
