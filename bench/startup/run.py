#!/usr/bin/env python3
"""Start-up and memory benchmark: how soon the program shows its notes and
what each note costs, beside xpad (when it is installed), each run in a
private X session (Xvfb, openbox, the xcompmgr compositing manager
as on a user's desktop) with a fresh data folder.

    bench/startup/run.py build [--rounds 5] [--counts 1,10,50] [--settle 4] [--peers xpad] [--env NAME=VALUE]

Figures, each the median of the rounds, printed beside its goal:
- start -> first note window mapped: from the moment the program is started
  to the moment the window manager's client list holds a viewable window;
- start -> first note painted: to the moment the composited screen shows the
  paper colour at a point of the paper (the lower middle, clear of the text),
  read from the root window by screen_watch every 4 ms;
- the same for every note of 10, and the first of 50;
- PSS (proportional set size, /proc/<pid>/smaps_rollup) of the program and
  every process under it (the WebKit web and network processes), read when
  every note has painted and `--settle` seconds more have passed, with 1 and
  with 10 notes: per extra note = (10 notes - 1 note) / 9.
xpad is seeded with the same number of 240 x 240 notes in ~/.config/xpad and
timed to its windows mapped (it paints as it maps: plain GTK).

Our program runs twice per round and count: a first start in the same X
session draws every note once and keeps its picture (the notes fall asleep;
the program is ended once all have), and the measured start shows them from
those pictures, as every start after the first does. With 10 notes it also
measures:
- pointer enter -> live page drawn: the pointer moved onto a sleeping note
  until the program says its page has drawn (QUOVA_SLEEP_LOG), twice: cold
  (no web process running) and warm (three more notes one after another,
  each once the spare note page the program loads after a wake is ready, as
  it is about a second later; a build that says nothing of a spare is given
  2 s; the round's median);
- idle CPU over --idle-seconds (user + system of the program and every
  process under it), after the memory is read.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "gui"))
sys.path.insert(0, os.path.join(here, "..", "support"))
from app_checks import spare_ready, start_compositor, xdotool  # noqa: E402
from processes import cpu_ticks, process_table, process_tree  # noqa: E402
from xsession import XSession, wait_until  # noqa: E402

APP_ID = "com.ravix.wobbin"
MIB = 1024 * 1024
MB = 1000 * 1000


# --- the process tree and its memory

def tree_pss(root_pid, field="Pss:"):
    """{pid: (name, bytes)} of root_pid and everything under it: PSS, or the
    sum of the fields named (Private_Clean: and Private_Dirty: give the memory
    no other process shares, which other programs on the machine cannot move)."""
    fields = field.split(",")
    table = process_table()
    found = {}
    for pid in sorted(process_tree(root_pid, table)):
        try:
            with open("/proc/%d/smaps_rollup" % pid) as f:
                total = sum(int(line.split()[1]) * 1024 for line in f if line.split()[0] in fields)
            found[pid] = (table.get(pid, (0, "?"))[1], total)
        except OSError:
            pass
    return found


def describe(memory):
    total = sum(size for _, size in memory.values())
    parts = ", ".join("%s %.1f" % (name, size / MIB) for name, size in memory.values())
    return total, "%.1f MiB (%s)" % (total / MIB, parts)


# --- watching the screen

class Watch:
    """screen_watch in the session: started before the program, read after."""

    def __init__(self, build, env, points=(), windows=0, limit_ms=60000):
        argv = [os.path.join(build, "bench", "screen_watch"), "--windows", str(windows), "--limit-ms", str(limit_ms)]
        if points:
            # The canary paper as the page draws it (texture and shading over #FDF38A),
            # far from the grey root window.
            argv += ["--points", ";".join("%d,%d" % p for p in points), "--colour", "E6DA9F", "--tolerance", "28"]
        self.process = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, text=True)
        ready = self.process.stdout.readline()
        if not ready.startswith("ready"):
            raise AssertionError("screen_watch did not start")
        self.events = {}

    def read(self, start):
        """{("mapped"|"painted", n): seconds after start}, once the watch has ended."""
        for line in self.process.stdout:
            fields = line.split()
            if len(fields) == 3:
                self.events[(fields[0], int(fields[1]))] = float(fields[2]) - start
        self.process.wait()
        return self.events


def sample_point(x, y, w, h):
    return int(x + w / 2), int(y + h * 0.8)


# --- the programs

def seed_ours(build, env, count):
    folder = os.path.join(env["XDG_DATA_HOME"], APP_ID)
    out = subprocess.run([os.path.join(build, "bench", "seed_notes"), folder, str(count)],
                         capture_output=True, text=True, check=True).stdout
    papers = [tuple(float(v) for v in line.split()) for line in out.splitlines() if line.strip()]
    return sorted({sample_point(*paper) for paper in papers})


XPAD_STYLE = """decorations 0
height 240
width 240
confirm_destroy 1
edit_lock 0
sticky_on_start 0
tray_enabled 0
tray_click_configuration 1
back rgb(253,243,138)
use_back 1
text rgb(0,0,0)
use_text 1
fontname Sans 9
toolbar 1
auto_hide_toolbar 1
scrollbar 1
buttons New, Delete, Separator, Cut, Copy, Paste, Separator, Undo, Redo, Separator, Find
autostart_wait_systray 0
autostart_delay 0
autostart_new_pad 0
autostart_display_pads 2
hide_from_taskbar 0
hide_from_task_switcher 0
line_numbering 0
"""


def seed_xpad(env, count):
    folder = os.path.join(env["XDG_CONFIG_HOME"], "xpad")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "default-style"), "w") as f:
        f.write(XPAD_STYLE)
    for i in range(count):
        key = "B%05d" % i
        with open(os.path.join(folder, "info-" + key), "w") as f:
            f.write("width 240\nheight 240\nx %d\ny %d\nfollow_font 1\nfollow_color 1\nsticky 0\nhidden 0\n"
                    "back rgb(253,243,138)\ntext rgb(0,0,0)\nfontname Sans 9\ncontent content-%s\n"
                    % (30 + (i % 5) * 252, 30 + ((i // 5) % 3) * 252, key))
        with open(os.path.join(folder, "content-" + key), "w") as f:
            f.write("Milk, eggs\n")


def session(x):
    env = x.env()
    start_compositor(x, env)
    env["DBUS_SESSION_BUS_ADDRESS"] = x.start_session_bus()
    return env


def start_tray_host(x, env):
    """A panel that shows tray icons, as on most desktops: without one the
    program opens its dashboard once to say how to reach it, and that window's
    web process would be counted as the notes' memory. The stand-in needs the
    system's python3, with its gi module."""
    watcher = os.path.join(here, "..", "..", "tests", "gui", "sni_watcher.py")
    x.start_on_bus(["/usr/bin/python3", watcher], env, "watcher")
    wait_until(lambda: "ready" in x.log("watcher"), "the tray watcher stand-in")


def cpu_seconds(root_pid):
    """User + system CPU time of root_pid and every process under it."""
    ticks = (cpu_ticks(pid) for pid in process_tree(root_pid))
    return sum(t for t in ticks if t is not None) / os.sysconf("SC_CLK_TCK")


def sleep_lines(x, what, log_name="app"):
    return [line for line in x.log(log_name).splitlines() if line.startswith("quova-notes: %s " % what)]


def wait_for(condition, limit, step=0.005):
    """What wait_until answers; None when the limit passes first."""
    try:
        return wait_until(condition, "the benchmark's condition", limit=limit, step=step)
    except AssertionError:
        return None


def first_start(x, build, env, count):
    """Draws every note once, so that each keeps its picture; ends once all sleep."""
    app = x.start_on_bus([os.path.abspath(os.path.join(build, "quova-notes"))], env, "first")
    asleep = lambda: len({line.split()[2] for line in sleep_lines(x, "sleep", "first")})  # noqa: E731
    # An earlier build keeps no pictures: it says nothing of sleeping.
    slept = wait_for(lambda: asleep() > 0, limit=30, step=0.2) and \
        wait_for(lambda: asleep() >= count, limit=60 + count * 3, step=0.2)
    x.stop(app)
    return bool(slept)


def pointer_wake(x, env, points):
    """ms from the pointer entering a sleeping note until its page has drawn; None when it does not."""
    readies = len(sleep_lines(x, "ready"))
    xdotool(env, "mousemove", points[0], points[1])
    start = time.monotonic()
    drawn = wait_for(lambda: len(sleep_lines(x, "ready")) > readies, limit=20)
    took = time.monotonic() - start if drawn else None
    xdotool(env, "mousemove", 1279, 799)
    return took


def run_ours(args, build, count, measure_memory):
    with XSession() as x:
        env = session(x)
        env.update(kv.split("=", 1) for kv in args.env)
        env["QUOVA_SLEEP_LOG"] = "1"
        start_tray_host(x, env)
        points = seed_ours(args.build, env, count)
        xdotool(env, "mousemove", 1279, 799)
        pictures = first_start(x, build, env, count)
        # With more notes than the grid holds, the first paper painted anywhere is what counts.
        watch = Watch(args.build, env, points, windows=1 if count > 15 else count)
        start = time.monotonic()
        app = x.start_on_bus([os.path.abspath(os.path.join(build, "quova-notes"))], env, "app")
        events = watch.read(start)
        result = {"mapped": events.get(("mapped", 1)), "painted": events.get(("painted", 1)),
                  "all_painted": events.get(("painted", len(points))) if count <= 15 else None}
        if not pictures:
            print("  (the first start did not put every note to sleep: this start drew pages)")
        if measure_memory and result["painted"] is not None:
            time.sleep(args.settle)
            result["memory"] = tree_pss(app.pid)
            result["private"] = tree_pss(app.pid, "Private_Clean:,Private_Dirty:")
            if count == 10 and args.idle_seconds > 0:
                before = cpu_seconds(app.pid)
                time.sleep(args.idle_seconds)
                result["idle_cpu"] = cpu_seconds(app.pid) - before
            if count == 10:
                # Cold: no web process runs. Warm: each later wake, once the spare page is
                # ready (the round's median of three).
                result["wake_cold"] = pointer_wake(x, env, points[0])
                warm, patience = [], 10
                for point in points[1:4]:
                    # A build that says nothing of its spare has one ready long before 2 s, and its
                    # web process ends a while after the last note sleeps: it is not kept waiting.
                    if not wait_for(lambda: spare_ready(x.log("app")), limit=patience, step=0.05):
                        patience = 2
                    warm.append(pointer_wake(x, env, point))
                result["wake_warm"] = median(warm)
        if result["painted"] is None:
            sys.stdout.write(x.log("app")[-2000:])
        return result


def run_xpad(args, count):
    with XSession() as x:
        env = session(x)
        seed_xpad(env, count)
        watch = Watch(args.build, env, windows=count, limit_ms=30000)
        start = time.monotonic()
        app = x.start_on_bus(["xpad"], env, "xpad")
        events = watch.read(start)
        result = {"mapped": events.get(("mapped", 1)), "all_mapped": events.get(("mapped", count))}
        time.sleep(args.settle)
        result["memory"] = tree_pss(app.pid)
        return result


# --- figures

def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def ms(value):
    return "%.0f ms" % (value * 1000) if value is not None else "-"


def spread(values):
    values = sorted(v for v in values if v is not None)
    return "%s-%s" % (ms(values[0]), ms(values[-1])) if values else "-"


def verdict(ok):
    return "met" if ok else "NOT met"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--counts", default="1,10,50")
    parser.add_argument("--settle", type=float, default=8.0)
    parser.add_argument("--idle-seconds", type=float, default=60.0)
    parser.add_argument("--peers", default="xpad", help="xpad, or none")
    parser.add_argument("--before", metavar="FOLDER",
                        help="a folder holding an earlier quova-notes, run in the same rounds and shown beside")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="set in our program's environment (and so its web process's); for trials")
    args = parser.parse_args()
    counts = [int(c) for c in args.counts.split(",")]
    peers = [p for p in args.peers.split(",") if p and shutil.which(p)]
    programs = [("ours", args.build)] + ([("before", args.before)] if args.before else [])
    runs = {name: {c: [] for c in counts} for name, _ in programs}
    ours = runs["ours"]
    xpad = {c: [] for c in (1, 10)}
    for round_number in range(args.rounds):
        for count in counts:
            for name, build in programs:
                runs[name][count].append(run_ours(args, build, count, count in (1, 10, 50)))
                print("round %d, %s, %d notes: %s" % (round_number + 1, name, count, ", ".join(
                    "%s %s" % (k, "%.2f CPU-s" % v if k == "idle_cpu" else
                               ms(v) if not isinstance(v, dict) else "%.1f MiB" % (describe(v)[0] / MIB))
                    for k, v in runs[name][count][-1].items())), flush=True)
        if "xpad" in peers:
            for count in (1, 10):
                xpad[count].append(run_xpad(args, count))
                print("round %d, xpad, %d notes: mapped %s, all mapped %s, %.1f MiB" % (
                    round_number + 1, count, ms(xpad[count][-1]["mapped"]), ms(xpad[count][-1]["all_mapped"]),
                    describe(xpad[count][-1]["memory"])[0] / MIB), flush=True)

    print()
    print("median of %d rounds (range in brackets)" % args.rounds)
    pick = lambda runs, key: [r.get(key) for r in runs]  # noqa: E731
    rows = []
    for name, _ in programs:
        mine = runs[name]
        if 1 in mine:
            rows.append((name + ", start -> first note window mapped (1 note)", pick(mine[1], "mapped")))
            rows.append((name + ", start -> first note painted (1 note)", pick(mine[1], "painted")))
        if 10 in mine:
            rows.append((name + ", 10 notes: first painted", pick(mine[10], "painted")))
            rows.append((name + ", 10 notes: all painted", pick(mine[10], "all_painted")))
        if 50 in mine:
            rows.append((name + ", 50 notes: first painted", pick(mine[50], "painted")))
        if 10 in mine:
            rows.append((name + ", pointer enter -> page drawn, cold", pick(mine[10], "wake_cold")))
            rows.append((name + ", pointer enter -> page drawn, warm", pick(mine[10], "wake_warm")))
        if 1 in mine and 10 in mine:
            one = [describe(r["memory"])[0] for r in mine[1] if "memory" in r]
            ten = [describe(r["memory"])[0] for r in mine[10] if "memory" in r]
            if one and ten:
                print("  %s: PSS %.1f MiB with 1 note, %.1f MiB with 10, %.2f MiB per extra note" % (
                    name, statistics.median(one) / MIB, statistics.median(ten) / MIB,
                    (statistics.median(ten) - statistics.median(one)) / 9 / MIB))
    if xpad[1]:
        rows.append(("xpad, start -> first window mapped (1 note)", pick(xpad[1], "mapped")))
        rows.append(("xpad, 10 notes: all mapped", pick(xpad[10], "all_mapped")))
    for name, values in rows:
        print("  %-56s %8s  [%s]" % (name, ms(median(values)), spread(values)))

    print()
    print("goals (ours, beside xpad in the same run)")
    first = median(pick(ours[1], "painted")) if 1 in ours else None

    def goal(text, ok):
        print("  %s: %s" % (text, verdict(ok)))

    if first is not None and xpad[1]:
        peer = median(pick(xpad[1], "mapped"))
        goal("first note painted %s / xpad's first window mapped %s = %.2f x <= 1.5 x" % (
            ms(first), ms(peer), first / peer), first <= 1.5 * peer)
    if 10 in ours and xpad[10]:
        ours_all = median(pick(ours[10], "all_painted"))
        peer = median(pick(xpad[10], "all_mapped"))
        if ours_all is not None:
            goal("10 notes all painted %s / xpad's all mapped %s = %.2f x <= 2 x" % (
                ms(ours_all), ms(peer), ours_all / peer), ours_all <= 2 * peer)
    totals = {c: [describe(r["memory"])[0] for r in ours.get(c, []) if "memory" in r] for c in (1, 10, 50)}
    if totals[1] and totals[10]:
        per_note = (statistics.median(totals[10]) - statistics.median(totals[1])) / 9
        goal("PSS per extra idle note %.2f MB <= 2 MB" % (per_note / MB), per_note <= 2 * MB)
        own_one = statistics.median(describe(r["private"])[0] for r in ours[1] if "private" in r)
        own_ten = statistics.median(describe(r["private"])[0] for r in ours[10] if "private" in r)
        print("    (private memory: %.2f MB per extra note, %.1f MB with 1 note, %.1f MB with 10)" % (
            (own_ten - own_one) / 9 / MB, own_one / MB, own_ten / MB))
    if totals[10]:
        ten = statistics.median(totals[10])
        goal("10 notes, whole program, idle: %.1f MB <= 100 MB (knotes 202 MB)" % (ten / MB), ten <= 100 * MB)
        print("    last round: %s" % describe(ours[10][-1]["memory"])[1])
    if totals[50]:
        fifty = statistics.median(totals[50])
        goal("50 notes, idle: %.1f MB <= 150 MB" % (fifty / MB), fifty <= 150 * MB)
        print("    last round: %s" % describe(ours[50][-1]["memory"])[1])
    if 10 in ours:
        warm = median(pick(ours[10], "wake_warm"))
        cold = median(pick(ours[10], "wake_cold"))
        if warm is not None:
            goal("pointer enter -> live page drawn, warm: %s <= 150 ms (cold, no web process yet: %s)" % (
                ms(warm), ms(cold)), warm <= 0.150)
        idle = [r["idle_cpu"] for r in ours[10] if "idle_cpu" in r]
        if idle:
            least = min(idle)  # the machine's other work only ever adds to it
            goal("idle CPU, 10 notes, %.0f s: %.2f CPU-s (least of the rounds) <= 0.1 CPU-s" % (
                args.idle_seconds, least), least <= 0.1)
    if xpad[1] and xpad[10]:
        peer_one = statistics.median(describe(r["memory"])[0] for r in xpad[1])
        peer_ten = statistics.median(describe(r["memory"])[0] for r in xpad[10])
        print("  xpad: %.1f MB with 1 note, %.1f MB with 10, %.2f MB per extra note" % (
            peer_one / MB, peer_ten / MB, (peer_ten - peer_one) / 9 / MB))
    return 0


if __name__ == "__main__":
    sys.exit(main())
