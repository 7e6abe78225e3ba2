#!/usr/bin/env python3
"""What a crash costs someone who is typing while the machine is busy: the
program is killed (SIGKILL, nothing flushed) at a random moment of continuous
typing, again and again, with as many spinning processes as there are CPUs
(plus whatever else the machine runs). Each round starts the program on the
same data, types into the welcome note at a steady pace and kills it 4 to 9 s
later. Printed per kill: how long before the kill the last key that the note
holds was sent; then the worst and the median beside the goal.

    bench/typing_loss/run.py build/quova-notes [--kills 20] [--busy N] [--every 0.12] [--seed 1]
"""

import argparse
import os
import random
import signal
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "gui"))
from app_checks import database, welcome_note_in_hand  # noqa: E402
from typist import WORDS, Typist, caret_at_end, marked, stored_keys  # noqa: E402
from xsession import XSession, alive, end_pid  # noqa: E402

GOAL_S = 2.5


def one_kill(x, program, env, db_path, rng, every, round_number):
    wrapper, pid = x.start_app(program, env, log_name="round%d" % round_number)
    try:
        note_id, wid, facts = welcome_note_in_hand(env, db_path, pid)
        if not wid:
            return None
        caret_at_end(env, facts)
        typist = Typist(env, marked(WORDS * 5, round_number), every=every).start()
        time.sleep(rng.uniform(4, 9))
        os.kill(pid, signal.SIGKILL)
        killed = time.monotonic()
        typist.stop()
        x.exit_status(wrapper)
    finally:
        if alive(pid):
            end_pid(pid)
    kept = stored_keys(db_path, note_id, typist.typed())
    typed = typist.sent_before(killed)
    last_kept = typist.sent[kept - 1][1] if kept else typist.sent[0][1]
    lost = killed - last_kept
    print("kill %2d: %3d keys sent, %3d kept, the last kept one sent %.2f s before the kill"
          % (round_number, typed, kept, lost), flush=True)
    return lost


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--kills", type=int, default=20)
    parser.add_argument("--busy", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--every", type=float, default=0.12, help="seconds between keys")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    program = os.path.abspath(args.program)

    losses = []
    with XSession() as x:
        env = x.env()
        db_path = database(env)
        # The first start makes the welcome note and shows the welcome page once.
        _, pid = x.start_app(program, env, log_name="first")
        welcome_note_in_hand(env, db_path, pid)
        end_pid(pid)
        busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(args.busy)]
        try:
            with open("/proc/loadavg") as f:
                print("load average at the start: %s" % f.read().split()[0], flush=True)
            for n in range(1, args.kills + 1):
                lost = one_kill(x, program, env, db_path, rng, args.every, n)
                if lost is not None:
                    losses.append(lost)
            with open("/proc/loadavg") as f:
                print("load average at the end: %s" % f.read().split()[0])
        finally:
            for process in busy:
                process.kill()
                process.wait()
    if not losses:
        print("no kill measured")
        return 1
    worst = max(losses)
    print("typing lost at a kill, %d kills with %d spinning processes: worst %.2f s (goal <= %.1f s) - %s; "
          "median %.2f s" % (len(losses), args.busy, worst, GOAL_S, "met" if worst <= GOAL_S else "not met",
                             statistics.median(losses)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
