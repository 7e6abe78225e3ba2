#!/usr/bin/env python3
"""What ten notes cost while nobody touches them: the CPU seconds (user +
system, from /proc) that the program and every process it started (the WebKit
web and network processes) spend over a minute of idling, each program in a
private X session (Xvfb + openbox) with fresh data folders. The sticky-note
program xpad runs the same way beside it when it is installed. knotes is not
run: as root its Akonadi store cannot use its MariaDB server, and on SQLite
every new note asks in a dialog which folder to keep it in; its figure is the
one measured earlier on this kind of machine.

    bench/idle_cpu/run.py build/quova-notes [--notes 10] [--seconds 60] [--settle 20] [--rounds 1] [--peers xpad]
"""

import argparse
import os
import shutil
import sqlite3
import subprocess
import sys
import time
import uuid

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "gui"))
sys.path.insert(0, os.path.join(here, "..", "support"))
from app_checks import close_dashboard_if_open, database, live_notes, window_with_role, x_output  # noqa: E402
from processes import cpu_ticks, process_tree  # noqa: E402
from xsession import XSession, end_pid, wait_until  # noqa: E402

KNOTES_REFERENCE = 0.26  # CPU-s of knotes with 10 notes over 60 s, measured earlier on this kind of machine


def command_name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return "?"


def tree_ticks(root):
    return {pid: ticks for pid in process_tree(root) if (ticks := cpu_ticks(pid)) is not None}


def idle_cpu(program, server, seconds):
    """CPU seconds of the process tree below `program`, and of the X server,
    over `seconds` of idling; and each process's share. A process
    that ends meanwhile counts up to its last reading, one that starts counts whole."""
    hz = os.sysconf("SC_CLK_TCK")
    before, server_before = tree_ticks(program), cpu_ticks(server) or 0
    time.sleep(seconds)
    after, server_after = tree_ticks(program), cpu_ticks(server) or 0
    used = {pid: (ticks - before.get(pid, 0)) / hz for pid, ticks in after.items()}
    return sum(used.values()), (server_after - server_before) / hz, ", ".join(
        "%s %.2f" % (command_name(pid), used[pid]) for pid in sorted(used))


def quova(program, notes, seconds, settle):
    with XSession() as x:
        env = x.env()
        db_path = database(env)
        _, pid = x.start_app(program, env, log_name="first")
        wait_until(lambda: live_notes(db_path), "the welcome note")
        time.sleep(2)  # the first start records its welcome page before it ends
        end_pid(pid)
        add_copies(db_path, notes)
        ids = [n[0] for n in live_notes(db_path)]
        _, pid = x.start_app(program, env, log_name="run")
        wait_until(lambda: all(window_with_role(env, "note-" + i) for i in ids), "every note window", limit=120)
        close_dashboard_if_open(env)
        time.sleep(settle)
        used, server, processes = idle_cpu(pid, x.processes[0].pid, seconds)
        return used, server, len(ids), processes


def add_copies(db_path, notes):
    """Copies of the welcome note until there are `notes`, each at a place of its own."""
    with sqlite3.connect(db_path) as db:
        db.row_factory = sqlite3.Row
        row = dict(db.execute("SELECT * FROM notes LIMIT 1").fetchone())
        for i in range(1, notes):
            row.update(id=str(uuid.uuid4()), x=40.0 + 120 * (i % 5), y=40.0 + 320 * (i // 5),
                       created_at=row["created_at"] + i)
            db.execute("INSERT INTO notes (%s) VALUES (%s)" % (", ".join(row), ", ".join("?" * len(row))),
                       list(row.values()))


def windows_of_class(env, name):
    return [line for line in x_output(env, "wmctrl", "-lx").splitlines()
            if len(line.split()) > 2 and line.split()[2].lower().startswith(name + ".")]


def xpad(notes, seconds, settle):
    with XSession() as x:
        env = x.env()
        _, pid = x.start_app("xpad", env, log_name="xpad")
        wait_until(lambda: windows_of_class(env, "xpad"), "the first pad")
        for _ in range(1, notes):
            subprocess.run(["xpad", "--new"], env=env, timeout=30, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: len(windows_of_class(env, "xpad")) >= notes, "every pad")
        time.sleep(settle)
        used, server, processes = idle_cpu(pid, x.processes[0].pid, seconds)
        return used, server, len(windows_of_class(env, "xpad")), processes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--notes", type=int, default=10)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--settle", type=float, default=20)
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--peers", default="xpad")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    peers = [p for p in args.peers.split(",") if p]
    runs = {"quova": lambda: quova(program, args.notes, args.seconds, args.settle),
            "xpad": lambda: xpad(args.notes, args.seconds, args.settle)}
    figures = {}
    for _ in range(args.rounds):
        for name in ["quova"] + peers:
            if name != "quova" and not shutil.which(name):
                print("%s: not installed" % name)
                continue
            try:
                used, server, windows, processes = runs[name]()
            except AssertionError as failure:
                print("%s: %s" % (name, failure))
                continue
            figures.setdefault(name, []).append(used)
            print("%s: %.2f CPU-s over %g s (%d note windows; %s; the X server: %.2f CPU-s)" % (
                name, used, args.seconds, windows, processes, server))
    if "quova" not in figures:
        return 1
    # The least of the rounds: the machine's other work only ever adds.
    print("idle CPU, %d notes, %g s: %.2f CPU-s (goal ≤ knotes' %.2f, measured earlier)" % (
        args.notes, args.seconds, min(figures["quova"]), KNOTES_REFERENCE))
    if "xpad" in figures:
        print("xpad, same run: %.2f CPU-s" % min(figures["xpad"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
