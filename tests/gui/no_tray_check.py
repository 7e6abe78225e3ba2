#!/usr/bin/env python3
"""Where nothing shows tray icons, the program is still reachable and can be
quit, in the real app under Xvfb + openbox and a session bus of its own:

- with a panel's StatusNotifierWatcher (a stand-in), the first start's welcome
  page says nothing of the tray and the dashboard has no menu bar;
- a later start with no tray host opens the dashboard by itself, once no
  panel has come for a while, on the welcome page that tells how to reach the
  program; the dashboard has a menu bar, and Ctrl+Q ends the program with 0;
- with an XEmbed system tray (a stand-in) the welcome says nothing either, and
  when that tray goes, the open dashboard gets its menu bar;
- a first start with no tray host tells at once on the welcome page, and
  Quova Notes > Quit Quova Notes in the dashboard's menu bar, chosen with the
  pointer, ends the program with 0.

Screenshots go to the artifacts folder (the second argument). Needs
python3-gi (run by the system's python3)."""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (check, database, failures, finish, live_notes, shown_window, window_pixels,  # noqa: E402
                        x_output)
from xsession import XSession, wait_until  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SIDEBAR = 240
ACCENT = (0xC9, 0x8A, 0x12)  # the dashboard's accent colour, which edges the notice


class Dashboard:
    """What the dashboard's window shows: where its brand square is (lower by
    the menu bar when it has one) and whether the no-tray notice is there."""

    def __init__(self, env, wid, facts):
        self.wid, self.facts = wid, facts
        self.width, self.height = facts["width"], facts["height"]
        self.pixels = window_pixels(env, wid)

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return self.pixels[i:i + 3]

    def brand_top(self):
        """The first row of the sidebar with canary paper: the brand square at its top."""
        for y in range(min(self.height, 200)):
            for x in range(min(self.width, SIDEBAR)):
                r, g, b = self.at(x, y)
                if r > 200 and g > 190 and b < 170 and r - b > 60:
                    return y
        return None

    def notice(self):
        """Whether the main area shows the notice: its left edge is a stripe of
        the accent colour 3 to 6 px wide and at least 40 px tall (a button in
        that colour is far wider)."""
        def accent(x, y):
            return all(abs(p - q) <= 24 for p, q in zip(self.at(x, y), ACCENT))

        tall = []
        for x in range(SIDEBAR, self.width):
            run = best = 0
            for y in range(self.height):
                run = run + 1 if accent(x, y) else 0
                best = max(best, run)
            tall.append(best >= 40)
        widths, run = [], 0
        for column in tall + [False]:
            if column:
                run += 1
            elif run:
                widths.append(run)
                run = 0
        return any(3 <= w <= 6 for w in widths)


def look(env, what, artifacts, name):
    """The dashboard once it is shown and its page has drawn the sidebar; its screenshot is kept."""
    wid, facts = shown_window(env, "dashboard", limit=60)
    check(bool(wid) and facts.get("viewable", False), "%s: the dashboard is shown" % what)
    if not wid:
        return None
    try:
        wait_until(lambda: Dashboard(env, wid, facts).brand_top() is not None, "the dashboard's page", limit=60,
                   step=0.5)
    except AssertionError:
        pass
    time.sleep(1)  # the rest of its page
    subprocess.run(["import", "-window", wid, os.path.join(artifacts, name)], env=env, timeout=30)
    return Dashboard(env, wid, facts)


def inside(env, wid):
    """The screen position of the window's inside, below and right of the window manager's frame."""
    info = x_output(env, "xwininfo", "-id", wid)
    return tuple(int(re.search(r"Absolute upper-left %s:\s+(-?\d+)" % axis, info).group(1)) for axis in "XY")


def stand_in(x, env, script, name):
    """Starts one of the stand-ins beside this check and returns it once it says it is ready."""
    process = x.start_on_bus([sys.executable, os.path.join(HERE, script)], env, name)
    wait_until(lambda: "ready" in x.log(name), "the %s stand-in" % name)
    return process


def wait_for_notes(db_path, app):
    wait_until(lambda: live_notes(db_path) or app.poll() is not None, "the welcome note")


def ended_with(app, what, code=0):
    try:
        got = app.wait(timeout=30)
    except subprocess.TimeoutExpired:
        got = None
    check(got == code, "%s ends the program with code %d (got %s)" % (what, code, got))


def main(program, artifacts):
    artifacts = os.path.join(artifacts, "no-tray")
    os.makedirs(artifacts, exist_ok=True)
    with XSession() as x:
        address = x.start_session_bus()
        base = x.env(DBUS_SESSION_BUS_ADDRESS=address)

        def profile(name):
            data = os.path.join(x.root, name)
            os.makedirs(data, exist_ok=True)
            return dict(base, XDG_DATA_HOME=data)

        # 1. A panel's watcher: the welcome as it always was.
        env = profile("with-watcher")
        db_path = database(env)
        watcher = stand_in(x, env, "sni_watcher.py", "watcher")
        app = x.start_on_bus([program], env, "with-watcher")
        wait_for_notes(db_path, app)
        wait_until(lambda: "registered" in x.log("watcher"), "the tray item to register")
        hosted = look(env, "with a tray host", artifacts, "welcome-with-tray-host.png")
        x.stop(app)
        x.stop(watcher)
        if not hosted or hosted.brand_top() is None:
            check(False, "the dashboard's brand shows with a tray host")
            return finish()
        top = hosted.brand_top()
        check(not hosted.notice(), "with a tray host the welcome says nothing of the tray")

        # 2. The same installation started where no tray host runs: told once, after a while.
        app = x.start_on_bus([program], env, "later-start")
        wait_for_notes(db_path, app)
        told = look(env, "a later start without a tray host", artifacts, "later-start-no-tray.png")
        if told:
            check(told.notice(), "a later start without a tray host opens the welcome that tells how to reach "
                  "the program")
            bar = (told.brand_top() or 0) - top
            check(bar >= 15, "the dashboard has a menu bar above its page (the page %d px lower)" % bar)
            subprocess.run(["xdotool", "windowactivate", "--sync", told.wid], env=env, timeout=30)
            subprocess.run(["xdotool", "key", "ctrl+q"], env=env, timeout=30)
            ended_with(app, "Ctrl+Q in the dashboard")
        x.stop(app)

        # 3. An XEmbed tray: nothing to tell; when it goes, the open dashboard gets its menu bar.
        env = profile("with-xembed-tray")
        db_path = database(env)
        tray = stand_in(x, env, "xembed_tray.py", "xembed")
        app = x.start_on_bus([program], env, "with-xembed-tray")
        wait_for_notes(db_path, app)
        embedded = look(env, "with an XEmbed tray", artifacts, "welcome-with-xembed-tray.png")
        if embedded:
            check(not embedded.notice() and embedded.brand_top() == top,
                  "with an XEmbed tray: no notice, no menu bar (brand at %s, %s without a bar)"
                  % (embedded.brand_top(), top))
            x.stop(tray)
            try:
                wait_until(lambda: (Dashboard(env, embedded.wid, embedded.facts).brand_top() or 0) - top >= 15,
                           "the menu bar", limit=20, step=0.5)
            except AssertionError:
                pass
            later = Dashboard(env, embedded.wid, embedded.facts)
            check((later.brand_top() or 0) - top >= 15, "the tray gone, the open dashboard gets its menu bar "
                  "(brand at %s)" % later.brand_top())
            subprocess.run(["import", "-window", embedded.wid, os.path.join(artifacts, "xembed-tray-gone.png")],
                           env=env, timeout=30)
        x.stop(app)

        # 4. A first start where no tray host runs: told on the welcome page; quit from the menu bar.
        env = profile("no-tray-host")
        db_path = database(env)
        app = x.start_on_bus([program], env, "first-start-no-tray")
        wait_for_notes(db_path, app)
        first = look(env, "a first start without a tray host", artifacts, "first-start-no-tray.png")
        if first:
            check(first.notice(), "a first start without a tray host tells on the welcome page")
            bar = (first.brand_top() or 0) - top
            check(bar >= 15, "its dashboard has a menu bar (the page %d px lower)" % bar)
            left, upper = inside(env, first.wid)
            subprocess.run(["xdotool", "windowactivate", "--sync", first.wid], env=env, timeout=30)
            subprocess.run(["xdotool", "mousemove", str(left + 30), str(upper + bar // 2), "click", "1"],
                           env=env, timeout=30)
            time.sleep(1)
            subprocess.run(["import", "-window", "root", os.path.join(artifacts, "dashboard-menu-open.png")],
                           env=env, timeout=30)
            # The menu's one item, just below the bar.
            subprocess.run(["xdotool", "mousemove", str(left + 50), str(upper + bar + 14), "sleep", "0.3", "click",
                            "1"], env=env, timeout=30)
            ended_with(app, "Quova Notes > Quit Quova Notes in the dashboard's menu bar")
        x.stop(app)
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
