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
from xsession import XSession  # noqa: E402

APP_ID = "com.ravix.wobbin"
MIB = 1024 * 1024
MB = 1000 * 1000


# --- the process tree and its memory

def process_table():
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                text = f.read()
        except OSError:
            continue
        command = text[text.find("(") + 1:text.rfind(")")]
        fields = text.rsplit(")", 1)[-1].split()
        table[int(name)] = (int(fields[1]), command)
    return table


def tree_pss(root_pid, field="Pss:"):
    """{pid: (name, bytes)} of root_pid and everything under it: PSS, or the
    sum of the fields named (Private_Clean: and Private_Dirty: give the memory
    no other process shares, which other programs on the machine cannot move)."""
    fields = field.split(",")
    table = process_table()
    tree, grew = {root_pid}, True
    while grew:
        grew = False
        for pid, (parent, _) in table.items():
            if parent in tree and pid not in tree:
                tree.add(pid)
                grew = True
    found = {}
    for pid in sorted(tree):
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
    x.processes.append(subprocess.Popen(["xcompmgr"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    env["DBUS_SESSION_BUS_ADDRESS"] = x.start_session_bus()
    return env


def run_ours(args, build, count, measure_memory):
    with XSession() as x:
        env = session(x)
        env.update(kv.split("=", 1) for kv in args.env)
        points = seed_ours(args.build, env, count)
        # With more notes than the grid holds, the first paper painted anywhere is what counts.
        watch = Watch(args.build, env, points, windows=1 if count > 15 else count)
        start = time.monotonic()
        app = x.start_on_bus([os.path.abspath(os.path.join(build, "quova-notes"))], env, "app")
        events = watch.read(start)
        result = {"mapped": events.get(("mapped", 1)), "painted": events.get(("painted", 1)),
                  "all_painted": events.get(("painted", len(points))) if count <= 15 else None}
        if measure_memory and result["painted"] is not None:
            time.sleep(args.settle)
            result["memory"] = tree_pss(app.pid)
            result["private"] = tree_pss(app.pid, "Private_Clean:,Private_Dirty:")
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
    parser.add_argument("--settle", type=float, default=4.0)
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
                runs[name][count].append(run_ours(args, build, count, count in (1, 10)))
                print("round %d, %s, %d notes: %s" % (round_number + 1, name, count, ", ".join(
                    "%s %s" % (k, ms(v) if not isinstance(v, dict) else "%.1f MiB" % (describe(v)[0] / MIB))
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
    print("goals (ours)")
    first = median(pick(ours[1], "painted")) if 1 in ours else None
    if first is not None and xpad[1]:
        peer = median(pick(xpad[1], "mapped"))
        print("  first note painted %s <= 2 x xpad's first window mapped %s = %s: %.1f x, %s" % (
            ms(first), ms(peer), ms(2 * peer), first / peer, verdict(first <= 2 * peer)))
    if 10 in ours and xpad[10]:
        ours_all = median(pick(ours[10], "all_painted"))
        peer = median(pick(xpad[10], "all_mapped"))
        if ours_all is not None:
            print("  10 notes all painted %s <= 3 x xpad's all mapped %s = %s: %.1f x, %s" % (
                ms(ours_all), ms(peer), ms(3 * peer), ours_all / peer, verdict(ours_all <= 3 * peer)))
    if 50 in ours and first is not None:
        fifty = median(pick(ours[50], "painted"))
        # "As fast" within the noise of a shared machine: a tenth of the one-note figure.
        print("  50 notes first painted %s as fast as 1 note %s (within 10 %%): %.2f x, %s" % (
            ms(fifty), ms(first), fifty / first, verdict(fifty <= first * 1.1)))
    if 1 in ours and 10 in ours:
        one = [describe(r["memory"])[0] for r in ours[1] if "memory" in r]
        ten = [describe(r["memory"])[0] for r in ours[10] if "memory" in r]
        if one and ten:
            per_note = (statistics.median(ten) - statistics.median(one)) / 9
            print("  PSS per extra note %.2f MB (%.2f MiB) <= 5 MB: %s" % (
                per_note / MB, per_note / MIB, verdict(per_note <= 5 * MB)))
            own_one = statistics.median(describe(r["private"])[0] for r in ours[1] if "private" in r)
            own_ten = statistics.median(describe(r["private"])[0] for r in ours[10] if "private" in r)
            print("    (private memory, which the other programs on the machine do not move: %.2f MB per extra note, "
                  "%.1f MB with 1 note, %.1f MB with 10)" % ((own_ten - own_one) / 9 / MB, own_one / MB, own_ten / MB))
            print("  PSS with 1 note: %s" % describe(ours[1][-1]["memory"])[1])
            print("  PSS with 10 notes: %.1f MB (%.1f MiB) median; last round %s" % (
                statistics.median(ten) / MB, statistics.median(ten) / MIB, describe(ours[10][-1]["memory"])[1]))
            print("    (below knotes' total in the same run: knotes is not run here; the reference is "
                  "187-214 MB, measured with its Akonadi store running)")
        if xpad[10]:
            peer_one = statistics.median(describe(r["memory"])[0] for r in xpad[1])
            peer_ten = statistics.median(describe(r["memory"])[0] for r in xpad[10])
            print("  xpad: %.1f MB with 1 note, %.1f MB with 10, %.2f MB per extra note" % (
                peer_one / MB, peer_ten / MB, (peer_ten - peer_one) / 9 / MB))
    return 0


if __name__ == "__main__":
    sys.exit(main())
