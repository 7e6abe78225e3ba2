#!/usr/bin/env python3
"""The program as a desktop user reaches it, under a real X server with a
window manager and a session bus of its own:

- its tray item registers with a StatusNotifierWatcher (a stand-in started
  here), once for the whole run however often its menu changes, with the
  tooltip "Quova Notes"; its menu, read over D-Bus, holds the items in their
  order, with the shortcut hints; "New Note" clicked there makes a note;
  "New Board" makes a board whose entry then shows in the same menu, and its
  "Show on Desktop" takes the board's window off the desktop and shows
  unchecked;
- the first start opens the dashboard on its welcome page: an ordinary,
  decorated window of 1060 x 700 in the middle of the screen; closing it
  leaves the program running;
- ctrl+alt+n makes a note, ctrl+alt+d brings the dashboard back, focused;
- a second start ends at once with code 0 and brings the minimised dashboard
  back to the front;
- "Quit Quova Notes" ends the program with code 0.

Needs python3-gi (run by the system's python3)."""

import os
import re
import subprocess
import sys

from gi.repository import Gio, GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_checks import (active_window, check, database, failures, finish, live_notes, query, shown_window, window_facts,  # noqa: E402
                        window_with_role, x_output)
from xsession import XSession, alive, wait_until  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def registrations(watcher_log):
    """(bus name, object path) of each registration the watcher saw, in order."""
    found = []
    with open(watcher_log) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[0] == "registered":
                sender, service = parts[1], parts[2]
                found.append((sender, service) if service.startswith("/") else (service, "/StatusNotifierItem"))
    return found


def registered_item(watcher_log):
    """(bus name, object path) of the item the watcher saw register first."""
    found = registrations(watcher_log)
    return found[0] if found else None


def get_property(bus, name, path, interface, prop):
    reply = bus.call_sync(name, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (interface, prop)), None, Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def menu_layout(bus, name, menu_path):
    reply = bus.call_sync(name, menu_path, "com.canonical.dbusmenu", "GetLayout",
                          GLib.Variant("(iias)", (0, -1, [])), None, Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[1]


def entries(node):
    """The children of a layout node as (id, properties, children)."""
    return [(child[0], child[1], child[2]) for child in node[2]]


def shown(entry):
    """How an entry reads to the user: a separator, or its label with the
    menu's mnemonic escapes undone."""
    props = entry[1]
    if props.get("type") == "separator":
        return "---"
    return props.get("label", "").replace("__", "\0").replace("_", "").replace("\0", "_")


def click(bus, name, menu_path, item_id):
    bus.call_sync(name, menu_path, "com.canonical.dbusmenu", "Event",
                  GLib.Variant("(isvu)", (item_id, "clicked", GLib.Variant("i", 0), 0)),
                  None, Gio.DBusCallFlags.NONE, 5000, None)


def note_count(db_path):
    return len(live_notes(db_path))


def boards(db_path):
    return query(db_path, "SELECT id, placement FROM boards") or []


def board_entries(bus, name, menu_path):
    """The entries of the menu's Boards submenu."""
    for entry in entries(menu_layout(bus, name, menu_path)):
        if shown(entry) == "Boards":
            return entries(entry)
    return []


def check_board_items(env, bus, item, menu_path, db_path):
    """"New Board" makes a board with its window; the menu, still the same
    object, then holds its entry, whose "Show on Desktop" hides the board."""
    name, _ = item
    new_board = [e for e in entries(menu_layout(bus, name, menu_path)) if shown(e) == "New Board"]
    check(bool(new_board), "the menu has \"New Board\"")
    if not new_board:
        return
    click(bus, name, menu_path, new_board[0][0])
    try:
        made = wait_until(lambda: boards(db_path), "a board from the tray", limit=30)
    except AssertionError:
        made = []
    check(len(made) == 1, "\"New Board\" in the tray menu makes a board (got %s)" % made)
    if len(made) != 1:
        return
    board_id = made[0][0]
    wid, facts = shown_window(env, "board-" + board_id, limit=30)
    check(bool(wid) and facts.get("viewable", False), "the new board's window is shown")
    try:
        wait_until(lambda: [shown(e) for e in board_entries(bus, name, menu_path)] == ["\U0001F4CC My board  (0)"],
                   "the board's entry in the tray menu", limit=30)
    except AssertionError:
        pass
    listed = board_entries(bus, name, menu_path)
    check([shown(e) for e in listed] == ["\U0001F4CC My board  (0)"],
          "the Boards submenu, read again from the same menu object, lists the board (got %s)"
          % [shown(e) for e in listed])
    toggle = [e for e in (entries(listed[0]) if listed else []) if shown(e) == "Show on Desktop"]
    check(bool(toggle) and toggle[0][1].get("toggle-type") == "checkmark" and toggle[0][1].get("toggle-state") == 1,
          "its \"Show on Desktop\" is a checked check item")
    if not toggle:
        return
    click(bus, name, menu_path, toggle[0][0])
    try:
        wait_until(lambda: boards(db_path) == [(board_id, "hidden")], "the board to go off the desktop", limit=30)
        wait_until(lambda: window_with_role(env, "board-" + board_id) is None
                   or not (window_facts(env, window_with_role(env, "board-" + board_id) or "0") or {}).get("viewable"),
                   "the board's window to go", limit=30)
    except AssertionError:
        pass
    check(boards(db_path) == [(board_id, "hidden")], "\"Show on Desktop\" takes the board off the desktop")
    gone = window_with_role(env, "board-" + board_id)
    check(gone is None or not (window_facts(env, gone) or {}).get("viewable"), "the board's window is no longer shown")

    def unchecked():
        now = board_entries(bus, name, menu_path)
        items = [e for e in (entries(now[0]) if now else []) if shown(e) == "Show on Desktop"]
        return bool(items) and items[0][1].get("toggle-state", 0) == 0

    try:
        wait_until(unchecked, "the check mark to go", limit=30)
    except AssertionError:
        pass
    check(unchecked(), "the menu then shows \"Show on Desktop\" unchecked")


def check_tray_menu(bus, item, db_path):
    name, path = item
    try:
        tooltip = get_property(bus, name, path, "org.kde.StatusNotifierItem", "ToolTip")
    except GLib.Error as e:
        tooltip = ("", [], e.message, "")
    check(tooltip[2] == "Quova Notes", "the item's tooltip is \"Quova Notes\" (got %s)" % (tooltip,))
    menu_path = get_property(bus, name, path, "org.kde.StatusNotifierItem", "Menu")
    layout = menu_layout(bus, name, menu_path)
    top = entries(layout)
    check([shown(e) for e in top] == ["New Note", "New Board", "Peek at Notes", "---", "Open Dashboard", "Boards",
                                      "---", "Back Up or Restore\u2026", "How It Works\u2026", "Quit Quova Notes"],
          "the tray menu holds its items in order (got %s)" % [shown(e) for e in top])
    by_label = {shown(e): e for e in top}
    new_note = by_label.get("New Note")
    check(new_note is not None and new_note[1].get("shortcut") == [["Control", "Alt", "n"]],
          "New Note shows the new-note shortcut (got %s)" % (new_note and new_note[1].get("shortcut")))
    boards = by_label.get("Boards")
    check(boards is not None and boards[1].get("children-display") == "submenu"
          and [shown(e) for e in entries(boards)] == ["No boards yet"]
          and entries(boards)[0][1].get("enabled") is False,
          "Boards is a submenu holding only the disabled \"No boards yet\"")
    if new_note is None:
        return menu_path
    before = note_count(db_path)
    click(bus, name, menu_path, new_note[0])
    try:
        wait_until(lambda: note_count(db_path) == before + 1, "a note from the tray", limit=30)
    except AssertionError:
        pass
    check(note_count(db_path) == before + 1, "\"New Note\" in the tray menu makes a note")
    return menu_path


def check_dashboard(env, what, settled=lambda f: True):
    wid, facts = shown_window(env, "dashboard", settled=settled, limit=30)
    check(bool(wid) and facts.get("viewable", False), "%s: the dashboard is shown" % what)
    return wid, facts


def main(program):
    with XSession() as x:
        address = x.start_session_bus()
        env = x.env(DBUS_SESSION_BUS_ADDRESS=address)
        watcher_log = os.path.join(x.root, "watcher.log")
        x.start_on_bus([sys.executable, os.path.join(HERE, "sni_watcher.py")], env, "watcher")
        wait_until(lambda: "ready" in x.log("watcher"), "the watcher stand-in")
        db_path = database(env)
        app = x.start_on_bus([program], env, "app")
        try:
            item = wait_until(lambda: registered_item(watcher_log), "the tray item to register", limit=60)
            bus = Gio.DBusConnection.new_for_address_sync(
                address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
                None, None)
            check(bool(item), "the tray item registers with the StatusNotifierWatcher")
            wait_until(lambda: note_count(db_path) == 1, "the welcome note")

            # The first start's welcome page.
            wid, facts = check_dashboard(env, "first start")
            title = x_output(env, "xprop", "-id", wid or "0", "_NET_WM_NAME")
            check('"Quova Notes"' in title, "its title is Quova Notes (got %s)" % title.strip())
            check((facts.get("width"), facts.get("height")) == (1060, 700),
                  "it is 1060 x 700 inside (got %s x %s)" % (facts.get("width"), facts.get("height")))
            inner_x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", x_output(env, "xwininfo", "-id", wid)).group(1))
            check(abs(inner_x + 530 - 640) <= 20, "it is centred across the screen (left edge at %d)" % inner_x)
            check(not facts.get("skip_taskbar", True), "it is in the taskbar")
            extents = [int(n) for n in re.findall(r"\d+", x_output(env, "xprop", "-id", wid, "_NET_FRAME_EXTENTS")
                                                  .split("=")[-1])]
            check(len(extents) == 4 and extents[2] > 0, "it has the window manager's frame (got %s)" % extents)

            note_role = "note-" + live_notes(db_path)[0][0]
            try:
                wait_until(lambda: (window_facts(env, window_with_role(env, note_role) or "0") or {}).get("below"),
                           "the welcome note to go back to the wallpaper", limit=30)
            except AssertionError:
                pass
            stacking = [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", x_output(
                env, "xprop", "-root", "_NET_CLIENT_LIST_STACKING").split("#")[-1])]
            note_wid = window_with_role(env, note_role)
            check(bool(note_wid) and int(note_wid, 16) in stacking and int(wid, 16) in stacking
                  and stacking.index(int(note_wid, 16)) < stacking.index(int(wid, 16)),
                  "the welcome note on the wallpaper stays behind the dashboard")

            menu_path = check_tray_menu(bus, item, db_path)
            check_board_items(env, bus, item, menu_path, db_path)

            # Closing the dashboard leaves the program in the tray.
            subprocess.run(["wmctrl", "-i", "-c", wid], env=env, timeout=30)
            wait_until(lambda: window_with_role(env, "dashboard") is None, "the dashboard to close", limit=30)
            check(alive(app.pid), "closing the dashboard leaves the program running")

            before = note_count(db_path)
            subprocess.run(["xdotool", "key", "ctrl+alt+n"], env=env, timeout=30)
            try:
                wait_until(lambda: note_count(db_path) == before + 1, "a note from ctrl+alt+n", limit=30)
            except AssertionError:
                pass
            check(note_count(db_path) == before + 1, "ctrl+alt+n makes one note")

            subprocess.run(["xdotool", "key", "ctrl+alt+d"], env=env, timeout=30)
            wid, _ = check_dashboard(env, "ctrl+alt+d")
            if wid:
                try:
                    wait_until(lambda: active_window(env) == int(wid, 16), "the dashboard to take the focus", limit=30)
                except AssertionError:
                    pass
                check(active_window(env) == int(wid, 16), "ctrl+alt+d: the dashboard has the focus")

                # Minimised, then the program is started again.
                subprocess.run(["xdotool", "windowminimize", wid], env=env, timeout=30)
                wait_until(lambda: not (window_facts(env, wid) or {}).get("viewable", True), "the dashboard to minimise",
                           limit=30)
                second = x.run([program], env, timeout=60)
                check(second.returncode == 0, "a second start ends with code 0 (got %d)" % second.returncode)
                check_dashboard(env, "second start")
                try:
                    wait_until(lambda: active_window(env) == int(wid, 16), "the dashboard to come to the front", limit=30)
                except AssertionError:
                    pass
                check(active_window(env) == int(wid, 16), "second start: the same dashboard is in front, focused")

            # Every change above rebuilt the menu; the item registered once all the same.
            check(len(registrations(watcher_log)) == 1,
                  "the tray item registered once in the whole run (got %d)" % len(registrations(watcher_log)))

            # Quit from the tray.
            name, path = item
            menu_path = get_property(bus, name, path, "org.kde.StatusNotifierItem", "Menu")
            quit_item = [e for e in entries(menu_layout(bus, name, menu_path)) if shown(e) == "Quit Quova Notes"]
            if quit_item:
                try:
                    click(bus, name, menu_path, quit_item[0][0])
                except GLib.Error:
                    pass  # the program may be gone before it answers the click
            try:
                code = app.wait(timeout=30)
            except subprocess.TimeoutExpired:
                code = None
            check(code == 0, "\"Quit Quova Notes\" ends the program with code 0 (got %s)" % code)
        finally:
            if failures:
                print(x.log("app"))
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
