#!/usr/bin/env python3
"""A note window made again while it wakes loses nothing typed into it, in the
real app under Xvfb + openbox. A compositing manager that starts or stops
makes every note window anew (a see-through margin comes or goes). The
sleeping welcome note is clicked into and typed into at once, and its window
is made again before its page has drawn (the web process held stopped meanwhile,
so that the page cannot draw first): the keys typed before and after must land
where the click did, in order, and be saved, and the new window has the
keyboard. Once as the compositor starts, once as it stops.

    remade_window_check.py PROGRAM ARTIFACTS"""

import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (active_window, app_running, check, database, finish, margin, start_compositor,  # noqa: E402
                        web_processes, welcome_note_in_hand, window_facts, window_with_role, xdotool)
from sleeping_check import FIRST_LINE, Elsewhere, SleepLog, plain_of  # noqa: E402
from xsession import XSession, waited  # noqa: E402


class StoppedWake:
    """The web process that would draw the page of a wake begun after this is
    made, held stopped until the block ends: one already running is stopped
    at once, one started for the wake as soon as the page is on its way."""

    def __init__(self, log, pid):
        self.log, self.pid = log, pid
        self.loads, self.readies = log.count("loading"), log.count("ready")
        self.stopped = self._stop(web_processes(pid))

    @staticmethod
    def _stop(webs):
        for web in webs:
            os.kill(web, signal.SIGSTOP)
        return list(webs)

    def __enter__(self):
        def stop():
            if self.log.count("loading") > self.loads:
                self.stopped = self._stop(web_processes(self.pid))
            return self.stopped

        if not self.stopped:
            waited(stop, "the note's page to be on its way", limit=30, step=0.01)
        return self

    def page_held(self):
        return bool(self.stopped) and self.log.count("ready") == self.readies

    def __exit__(self, *exc):
        for web in self.stopped:
            try:
                os.kill(web, signal.SIGCONT)
            except ProcessLookupError:
                pass


def remade_while_waking(x, env, db_path, pid, note_id, log, remake, what, shots):
    """Clicks into the sleeping note's first line, types, has `remake` make its
    window again before the page has drawn, types on, and checks the words."""
    role = "note-" + note_id
    old = window_with_role(env, role, pid)
    facts = window_facts(env, old)
    m = margin(db_path, composited=what == "stops")
    before, after = "Rm%sA" % what[:4], "Rm%sB" % what[:4]
    wake = StoppedWake(log, pid)
    xdotool(env, "mousemove", facts["x"] + m + 200, facts["y"] + m + 56, "click", 1, "type", "--delay", 40, before)
    with wake:
        remake()
        waited(lambda: window_with_role(env, role, pid) not in (None, old), "the note's window made again", limit=30)
        new = window_with_role(env, role, pid)
        check(wake.page_held() and new not in (None, old),
              "the compositor %s: the note's window is made again before its page has drawn (web process held: %s, "
              "window %s, then %s)" % (what, wake.page_held(), old, new))
    waited(lambda: (window_facts(env, new) or {}).get("viewable"), "the new window to show", limit=30)
    waited(lambda: active_window(env) == int(new, 16), "the new window to have the keyboard", limit=30)
    check(active_window(env) == int(new, 16), "the compositor %s: the new window has the keyboard" % what)
    xdotool(env, "type", "--delay", 40, after)
    waited(lambda: after in plain_of(db_path, note_id), "the typing to be saved", limit=40)
    subprocess.run(["import", "-window", "root", os.path.join(shots, "remade-%s.png" % what)], env=env, timeout=30)
    first = plain_of(db_path, note_id).split("\n")[0]
    check(before + after in first and first.startswith(FIRST_LINE[:4]),
          "the compositor %s: every key typed before and after the window was made again landed where the click "
          "did, in order, and was saved (%r)" % (what, first))


def main(program, artifacts):
    shots = os.path.join(artifacts, "remade_window")
    os.makedirs(shots, exist_ok=True)
    with XSession() as x:
        env = x.env(QUOVA_SLEEP_LOG="1")
        db_path = database(env)
        with app_running(x, program, env) as (_, pid):
            note_id, wid, _ = welcome_note_in_hand(env, db_path, pid)
            if not wid:
                return finish()
            log = SleepLog(x, "note-" + note_id)
            elsewhere = Elsewhere(x, env)
            compositor = []

            def start():
                compositor.append(start_compositor(x, env))

            def stop():
                x.stop(compositor.pop())

            for remake, what in ((start, "starts"), (stop, "stops")):
                elsewhere.turn_to()
                asleep = log.wait_asleep()
                check(asleep, "the note sleeps before the compositor %s" % what)
                if not asleep:
                    break
                remade_while_waking(x, env, db_path, pid, note_id, log, remake, what, shots)
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
