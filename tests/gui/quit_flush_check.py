#!/usr/bin/env python3
"""Nothing typed is lost in the real app: what a note still waits to save when
the session ends (SIGTERM) is written before the program ends with code 0,
also when the note was asleep and the keys came while its page was still on
its way; and a save the database refused while another program held it locked
is sent again until it is stored, with no further key pressed."""

import os
import re
import signal
import sqlite3
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import check, database, failures, finish, web_processes, welcome_note_in_hand  # noqa: E402
from typist import WORDS, Typist, caret_at_end, marked, stored_keys, stored_plain  # noqa: E402
from sleeping_check import Elsewhere  # noqa: E402
from xsession import XSession, alive, end_pid, wait_until  # noqa: E402

# Keys sent this long before the end must be in the note: they have long
# reached the program, which saves all it was given. Its page may be a second
# behind on a busy machine, which is no excuse for losing them.
REACHED = 0.5
# After a save has landed the typing goes on this long before the end: longer
# than REACHED, shorter than the two seconds after which a save goes out anyway.
TYPED_AFTER_SAVE = 1.2
# How long the program waits at the end for a page still to take input held for it.
HELD_INPUT_LIMIT = 20.0
LOCKED = 7.0  # longer than the five seconds a save waits for a locked database


def artifact(name):
    folder = os.environ.get("QUOVA_ARTIFACTS")
    return os.path.join(folder, name) if folder else None


def screenshot(env, name):
    path = artifact(name)
    if path:
        subprocess.run(["import", "-window", "root", path], env=env, timeout=60)


def hold_lock(db_path, seconds, holding):
    with sqlite3.connect(db_path, timeout=30) as db:
        db.execute("BEGIN EXCLUSIVE")
        holding.set()
        time.sleep(seconds)
        db.rollback()


def end_of_session(x, wrapper, pid, env, db_path, note_id):
    """Types on, ends the session a moment after a save landed, and checks
    what was pending was written."""
    before = stored_plain(db_path, note_id)
    typist = Typist(env, marked(WORDS * 5, "end")).start()
    try:
        wait_until(lambda: stored_plain(db_path, note_id) != before, "a save while typing goes on", limit=60, step=0.05)
        landed = time.monotonic()
        time.sleep(TYPED_AFTER_SAVE)
    finally:
        last = typist.stop()
    os.kill(pid, signal.SIGTERM)
    ended = time.monotonic()
    status = x.exit_status(wrapper)
    check(status == 0, "the end of the session ends the program with code 0 (got %s)" % status)
    stored = stored_keys(db_path, note_id, typist.typed())
    wanted = typist.sent_before(ended - REACHED)
    check(stored >= wanted,
          "what waited to be saved is written at the end: %s of %d keys stored, all %d sent %.1f s before the "
          "end wanted (a save had landed %.1f s before; last key %.2f s before the end)"
          % (stored, len(typist.sent), wanted, REACHED, ended - landed, ended - last))


def typed_into_a_sleeping_note(x, program, wrapper, pid, env, db_path, note_id, facts):
    """The note falls asleep and keeps its picture; at the next start it shows
    that picture with no web process running. A click into it and typing at
    once: the keys are held while the engine, its process and the page come,
    and the session ends right after the last key."""
    Elsewhere(x, env).turn_to()
    said = lambda log_name, what: re.search(  # noqa: E731
        r"^quova-notes: %s note-%s$" % (what, re.escape(note_id)), x.log(log_name), re.M)
    wait_until(lambda: said("asleep", "sleep"), "the note to fall asleep", limit=60, step=0.1)
    os.kill(pid, signal.SIGTERM)
    x.exit_status(wrapper)
    wrapper, pid = x.start_app(program, env, log_name="asleep-again")
    try:
        wait_until(lambda: said("asleep-again", "asleep"), "the note shown from its picture", limit=60, step=0.05)
        check(not web_processes(pid), "the note shows from its picture with no web process running")
        caret_at_end(env, facts)
        typist = Typist(env, marked("wake zulu", "asleep"), every=0.04).start()
        typist.wait()
        os.kill(pid, signal.SIGTERM)
        ended = time.monotonic()
        status = x.exit_status(wrapper, limit=2 * HELD_INPUT_LIMIT)
        took = time.monotonic() - ended
        check(status == 0, "the end of the session ends the program with code 0 (got %s)" % status)
        stored = stored_keys(db_path, note_id, typist.typed())
        wanted = typist.sent_before(ended - REACHED)
        # A page that does not come within the program's limit for it is let go: only a
        # machine far busier than any desktop gets there, and then the program must have waited.
        check(stored >= wanted or took >= HELD_INPUT_LIMIT,
              "keys typed into a sleeping note as it wakes are written at the end: %s of %d keys stored, all %d "
              "sent %.1f s before the end wanted (the program ended %.1f s after the end)"
              % (stored, len(typist.sent), wanted, REACHED, took))
    finally:
        if alive(pid):
            end_pid(pid)
        if failures:
            print(x.log("asleep-again")[-3000:])


def refused_save(x, wrapper, pid, env, db_path, note_id):
    before = stored_plain(db_path, note_id)
    holding = threading.Event()
    locker = threading.Thread(target=hold_lock, args=(db_path, LOCKED, holding))
    locker.start()
    holding.wait(30)
    Typist(env, " zz").start().wait()
    locker.join()
    try:
        wait_until(lambda: stored_plain(db_path, note_id) == before + " zz", "the refused save to be sent again",
                   limit=60, step=0.2)
    except AssertionError:
        pass
    check(stored_plain(db_path, note_id) == before + " zz",
          "a save refused by a database locked for %.0f s is stored afterwards without another key (holds %r)"
          % (LOCKED, (stored_plain(db_path, note_id) or "")[len(before) - 10:]))
    screenshot(env, "quit-flush-after-lock.png")
    os.kill(pid, signal.SIGTERM)
    status = x.exit_status(wrapper)
    check(status == 0, "SIGTERM ends the program with code 0 (got %s)" % status)


def main(program):
    with XSession() as x:
        env = x.env(QUOVA_SLEEP_LOG="1")
        db_path = database(env)
        for name in ("typing", "locked", "asleep"):
            wrapper, pid = x.start_app(program, env, log_name=name)
            try:
                note_id, wid, facts = welcome_note_in_hand(env, db_path, pid)
                if not wid:
                    break
                if name == "asleep":
                    typed_into_a_sleeping_note(x, program, wrapper, pid, env, db_path, note_id, facts)
                    continue
                caret_at_end(env, facts)
                (end_of_session if name == "typing" else refused_save)(x, wrapper, pid, env, db_path, note_id)
            finally:
                if alive(pid):
                    end_pid(pid)
                if failures:
                    print(x.log(name)[-3000:])
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
