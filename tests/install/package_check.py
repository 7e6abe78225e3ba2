#!/usr/bin/python3
"""The Debian package as a user gets it: built by CPack from the build folder,
its listing and its control fields (dependencies computed, and met by this
Debian system), installed by dpkg into a fresh root, the program found there
by a launcher through its desktop entry and icon, started under Xvfb until its
first note window maps. Then the launcher's actions: New Note starting the
program when none runs and reaching the running one as a second start, Open
Dashboard bringing up the dashboard; launch at login pointing at the installed
program; the package removed again by dpkg. A screenshot of the launcher's 48 px icon is left in the artifacts folder."""

import json
import os
import re
import select
import shutil
import sqlite3
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "gui"))
from app_checks import (check, database, failures, finish, live_notes, query, shown_window,  # noqa: E402
                        welcome_note_id, window_with_role, x_output)
from xsession import XSession, alive, end_pid, wait_until  # noqa: E402

APP_ID = "com.ravix.wobbin"
PROGRAM = "usr/bin/quova-notes"
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def run(*argv, **kwargs):
    return subprocess.run(list(argv), capture_output=True, text=True, timeout=kwargs.pop("timeout", 120), **kwargs)


# --- the package file

def build_package(build_dir, out_dir):
    made = run("cpack", "-G", "DEB", "-B", out_dir, cwd=build_dir, timeout=1200)
    debs = [os.path.join(out_dir, f) for f in os.listdir(out_dir) if f.endswith(".deb")]
    check(made.returncode == 0 and len(debs) == 1, "cpack -G DEB builds one package")
    if made.returncode != 0:
        print(made.stdout + made.stderr)
    return debs[0] if len(debs) == 1 else None


def check_listing(deb):
    """dpkg -c: the program, the launcher entry, the icons and the metainfo,
    all under /usr and owned by root, and nothing of the build besides."""
    listing = run("dpkg", "-c", deb).stdout.splitlines()
    files = {}
    for line in listing:
        fields = line.split(None, 5)
        if len(fields) == 6 and not fields[0].startswith("d"):
            files[fields[5].split(" -> ")[0]] = (fields[0], fields[1])
    wanted = ["./" + PROGRAM, "./usr/share/applications/%s.desktop" % APP_ID,
              "./usr/share/metainfo/%s.metainfo.xml" % APP_ID,
              "./usr/share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
              "./usr/share/doc/quova-notes/copyright"]
    wanted += ["./usr/share/icons/hicolor/%dx%d/apps/%s.png" % (n, n, APP_ID) for n in ICON_SIZES]
    for path in wanted:
        check(path in files, "dpkg -c lists " + path)
    check(files.get("./" + PROGRAM, ("",))[0] == "-rwxr-xr-x", "the program is executable by everyone")
    others = [p for p in files if p not in wanted and not p.startswith("./usr/share/doc/quova-notes/fonts/")]
    check(not others, "the package holds nothing else: %s" % others)
    check(all(owner == "root/root" for _, owner in files.values()), "every file belongs to root")


def installed_version(package):
    found = run("dpkg-query", "-W", "-f", "${Status}\t${Version}", package)
    status, _, version = found.stdout.partition("\t")
    return version if found.returncode == 0 and status.endswith(" installed") else None


def relation_met(relation):
    """One alternative of Depends ("name (>= v)", maybe with an architecture)."""
    found = re.match(r"\s*([^\s(:]+)(?::\S+)?\s*(?:\((<<|<=|=|>=|>>)\s*([^)\s]+)\))?\s*$", relation)
    if not found:
        return False
    name, op, version = found.groups()
    have = installed_version(name)
    if have is None or op is None:
        return have is not None
    words = {"<<": "lt", "<=": "le", "=": "eq", ">=": "ge", ">>": "gt"}
    return run("dpkg", "--compare-versions", have, words[op], version).returncode == 0


def check_control(deb, version):
    fields = {}
    for name in ("Package", "Version", "Architecture", "Depends"):
        fields[name] = run("dpkg-deb", "-f", deb, name).stdout.strip()
    arch = run("dpkg", "--print-architecture").stdout.strip()
    check(fields["Package"] == "quova-notes" and fields["Version"] == version and fields["Architecture"] == arch,
          "the package is quova-notes %s for %s (%s %s %s)" % (version, arch, fields["Package"], fields["Version"],
                                                              fields["Architecture"]))
    depends = [group.strip() for group in fields["Depends"].split(",") if group.strip()]
    names = {re.split(r"[\s(:]", alt.strip())[0] for group in depends for alt in group.split("|")}
    for library in ("libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libsqlite3-0", "libdbusmenu-glib4"):
        check(library in names, "its dependencies, computed from the program, name " + library)
    unmet = [group for group in depends if not any(relation_met(alt) for alt in group.split("|"))]
    check(not unmet, "this Debian system meets every dependency: unmet %s" % unmet)


def dpkg_in(root, *args):
    """dpkg on the fresh root's own package database. That root holds no other
    package, so its dependencies are let be there: check_control has checked
    them against this system."""
    return run("dpkg", "--root", root, "--force-not-root", "--force-depends", "--force-script-chrootless",
               "--log=/dev/null", *args)


def install_into_fresh_root(deb, root):
    admin = os.path.join(root, "var/lib/dpkg")
    for folder in ("info", "updates"):
        os.makedirs(os.path.join(admin, folder))
    open(os.path.join(admin, "status"), "w").close()
    installed = dpkg_in(root, "--install", deb)
    state = dpkg_in(root, "--status", "quova-notes").stdout
    check(installed.returncode == 0 and "Status: install ok installed" in state,
          "dpkg installs the package into a fresh root" + ("" if installed.returncode == 0 else ": " + installed.stderr))


def check_removal(root):
    removed = dpkg_in(root, "--purge", "quova-notes")
    left = [os.path.join(d, f) for d, _, files in os.walk(os.path.join(root, "usr")) for f in files]
    check(removed.returncode == 0 and not left, "dpkg removes it again, leaving nothing behind: %s" % left)


def check_installed_files(root):
    entry = os.path.join(root, "usr/share/applications", APP_ID + ".desktop")
    checked = run("desktop-file-validate", entry)
    check(checked.returncode == 0 and not checked.stdout.strip(), "the installed entry passes desktop-file-validate")
    metainfo = os.path.join(root, "usr/share/metainfo", APP_ID + ".metainfo.xml")
    checked = run("appstreamcli", "validate", "--no-net", metainfo)
    check(checked.returncode == 0, "the installed metainfo passes appstreamcli validate --no-net")


# --- the launcher and the running program

class Launcher:
    """launcher.py in the session: answers one JSON line per request."""

    def __init__(self, x, env):
        self.log = os.path.join(x.root, "launched.log")
        self.process = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "launcher.py"), APP_ID + ".desktop",
                                         self.log], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        x.processes.append(self.process)

    def answer(self, limit=60):
        ready, _, _ = select.select([self.process.stdout], [], [], limit)
        line = self.process.stdout.readline() if ready else ""
        return json.loads(line) if line else {"error": "the launcher said nothing"}

    def ask(self, request):
        self.process.stdin.write(request + "\n")
        self.process.stdin.flush()
        return self.answer()


def running_copies(program):
    """Pids of the processes that run this program file."""
    pids = []
    for name in os.listdir("/proc"):
        try:
            if name.isdigit() and os.readlink("/proc/%s/exe" % name) == program and alive(int(name)):
                pids.append(int(name))
        except OSError:
            pass
    return pids


def one_copy(program):
    return wait_until(lambda: (lambda pids: pids[0] if len(pids) == 1 else None)(running_copies(program)),
                      "the program to run", limit=60)


def png_over_background(png, background, out):
    run("convert", "-size", "48x48", "xc:" + background, png, "-composite", out)


def differing_pixels(a, b):
    found = run("compare", "-metric", "AE", "-fuzz", "3%", a, b, "null:")
    number = re.match(r"[\d.e+]+", found.stderr.strip())
    return float(number.group(0)) if number else None


def check_launcher(env, facts, root, artifacts, scratch):
    """The entry and icon the launcher found are the installed ones, and the
    48 px icon it shows is the installed image, pixel for pixel."""
    share = os.path.join(root, "usr/share")
    check(facts.get("desktop_file") == os.path.join(share, "applications", APP_ID + ".desktop"),
          "the launcher finds the installed entry (%s)" % facts.get("desktop_file"))
    icon_48 = os.path.join(share, "icons/hicolor/48x48/apps", APP_ID + ".png")
    check(facts.get("icon_file") == icon_48, "its icon at 48 px is the installed image (%s)" % facts.get("icon_file"))
    check(facts.get("name") == "Quova Notes", "it shows the name Quova Notes")
    check(facts.get("actions") == {"new-note": "New Note", "dashboard": "Open Dashboard"},
          "it offers the actions New Note and Open Dashboard: %s" % facts.get("actions"))
    wid = wait_until(lambda: window_with_role(env, "launcher"), "the launcher's window")
    os.makedirs(artifacts, exist_ok=True)
    shot = os.path.join(artifacts, "launcher-icon-48.png")
    run("import", "-window", wid, shot, env=env)
    x0, y0, w, h = facts.get("icon_box", [0, 0, 0, 0])
    shown = os.path.join(scratch, "shown-icon.png")
    run("convert", shot, "-crop", "%dx%d+%d+%d" % (w, h, x0, y0), "+repage", shown)
    expected = os.path.join(scratch, "expected-icon.png")
    png_over_background(icon_48, facts.get("background", "none"), expected)
    check((w, h) == (48, 48) and differing_pixels(shown, expected) == 0,
          "the launcher shows the installed 48 px icon as it is (screenshot %s)" % shot)


def wm_class(env, wid):
    return re.findall(r'"([^"]*)"', x_output(env, "xprop", "-id", wid, "WM_CLASS"))


def window_icon_sizes(env, wid):
    """The sizes of the images in a window's _NET_WM_ICON."""
    text = x_output(env, "xprop", "-id", wid, "-notype", "32c", "_NET_WM_ICON")
    numbers = [int(n) for n in re.findall(r"\d+", text.split("=", 1)[-1])] if "=" in text else []
    sizes, at = [], 0
    while at + 2 <= len(numbers):
        width, height = numbers[at], numbers[at + 1]
        if width <= 0 or height <= 0:
            break
        sizes.append((width, height))
        at += 2 + width * height
    return sizes


def first_start(x, env, launcher, program, startup_wm_class):
    """The launcher starts the program on a clean profile: the welcome note's
    window maps, its WM_CLASS is the entry's StartupWMClass, and the dashboard
    wears the installed icon."""
    db_path = database(env)
    answer = launcher.ask("launch")
    check("done" in answer, "the launcher starts the program: %s" % answer)
    pid = one_copy(program)
    note_id = welcome_note_id(db_path, pid)
    if note_id is None:
        return pid
    wid, facts = shown_window(env, "note-" + note_id, pid=pid)
    check(bool(wid) and facts.get("viewable"), "the installed program's first note window maps")
    if wid:
        check(wm_class(env, wid) == [startup_wm_class, startup_wm_class],
              "the note window's WM_CLASS is the entry's StartupWMClass %s: %s" % (startup_wm_class,
                                                                                  wm_class(env, wid)))
    dashboard, _ = shown_window(env, "dashboard", pid=pid)
    if dashboard:
        sizes = window_icon_sizes(env, dashboard)
        check((48, 48) in sizes, "the dashboard wears the installed icon, 48 px among its sizes: %s" % sizes)
    else:
        check(False, "a first start shows the dashboard's welcome page")
    return pid


def prepare_launch_at_login(env, stale_program):
    """Launch at login switched on in the settings while the entry still names
    a program file that is gone (a build folder since removed)."""
    db_path = database(env)
    rows = query(db_path, "SELECT value FROM settings WHERE key = 'settings'") or []
    settings = json.loads(rows[0][0]) if rows else {}
    settings["launchAtLogin"] = True
    with sqlite3.connect(db_path) as db:
        db.execute("INSERT INTO settings (key, value) VALUES ('settings', ?) "
                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value", (json.dumps(settings),))
    folder = os.path.join(env["XDG_CONFIG_HOME"], "autostart")
    os.makedirs(folder, exist_ok=True)
    entry = os.path.join(folder, APP_ID + ".desktop")
    with open(entry, "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Quova Notes\nExec=\"%s\"\n" % stale_program)
    return entry


def exec_of(entry):
    try:
        with open(entry) as f:
            found = re.search(r"^Exec=(.*)$", f.read(), re.M)
        return found.group(1) if found else None
    except OSError:
        return None


def new_note_window(env, db_path, known, pid):
    """The one live note not among `known`, once it is there, and its window."""
    made = wait_until(lambda: [n[0] for n in live_notes(db_path) if n[0] not in known] or not alive(pid),
                      "a new note", limit=60)
    if made is True or len(made) != 1:
        return None, None
    wid, facts = shown_window(env, "note-" + made[0], pid=pid)
    return made[0], wid if wid and facts.get("viewable") else None


def later_starts(env, launcher, program, stale_program):
    """With a profile in place and no program running: New Note starts it and
    makes a note; Open Dashboard and New Note reach the running program; the
    launch-at-login entry now names the installed program."""
    db_path = database(env)
    entry = prepare_launch_at_login(env, stale_program)
    known = {n[0] for n in live_notes(db_path)}
    answer = launcher.ask("action new-note")
    check("done" in answer, "the launcher asks for a new note: %s" % answer)
    pid = one_copy(program)
    note, wid = new_note_window(env, db_path, known, pid)
    check(bool(wid), "New Note with no program running starts it, and the new note's window maps")
    known.add(note)

    wanted = '"%s"' % program
    wait_until(lambda: exec_of(entry) == wanted or not alive(pid), "the launch-at-login entry", limit=60)
    check(exec_of(entry) == wanted, "the launch-at-login entry starts the installed program: Exec=%s" % exec_of(entry))
    checked = run("desktop-file-validate", entry)
    check(checked.returncode == 0 and not checked.stdout.strip(),
          "the launch-at-login entry passes desktop-file-validate" + checked.stdout)

    check(window_with_role(env, "dashboard") is None, "no dashboard is open before it is asked for")
    launcher.ask("action dashboard")
    dashboard, facts = shown_window(env, "dashboard", pid=pid)
    check(bool(dashboard) and facts.get("viewable"), "Open Dashboard brings up the running program's dashboard")

    launcher.ask("action new-note")
    note, wid = new_note_window(env, db_path, known, pid)
    check(bool(wid), "New Note reaches the running program: one more note, its window mapped")
    try:
        wait_until(lambda: running_copies(program) == [pid], "the later starts to end", limit=30)
    except AssertionError:
        pass
    check(running_copies(program) == [pid], "the later starts handed over and ended; one program runs")
    return pid


def main(build_dir, artifacts, version):
    scratch = tempfile.mkdtemp(prefix="quova-package-")
    pid = None
    try:
        deb = build_package(build_dir, os.path.join(scratch, "out"))
        if not deb:
            return finish()
        check_listing(deb)
        check_control(deb, version)
        root = os.path.join(scratch, "root")
        install_into_fresh_root(deb, root)
        check_installed_files(root)
        program = os.path.realpath(os.path.join(root, PROGRAM))

        with XSession() as x:
            env = x.env(PATH=os.path.join(root, "usr/bin") + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
                        XDG_DATA_DIRS=os.path.join(root, "usr/share") + ":/usr/share",
                        DBUS_SESSION_BUS_ADDRESS=x.start_session_bus())
            launcher = Launcher(x, env)
            facts = launcher.answer()
            check("error" not in facts, "the launcher finds the entry: %s" % facts.get("error"))
            if "error" in facts:
                return finish()
            check_launcher(env, facts, root, artifacts, scratch)
            try:
                pid = first_start(x, env, launcher, program, facts.get("startup_wm_class"))
                end_pid(pid)
                pid = later_starts(env, launcher, program, os.path.join(scratch, "gone", "quova-notes"))
            finally:
                for copy in running_copies(program):
                    end_pid(copy)
                launcher.process.stdin.close()
                if failures:
                    print(x.log("launched"))
        check_removal(root)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]))
