#!/usr/bin/python3
"""A launcher as a desktop menu or dock is one: finds the app's desktop entry
through XDG_DATA_DIRS, shows its icon at 48 px from the icon theme with its
name under it, and starts the app or one of its actions the way launchers do
(Gio). Driven by lines on standard input ("launch", "action <name>"); answers
with one JSON line per request on standard output. What it starts writes into
the log file given after the desktop id."""

import json
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gio, GLib, Gtk  # noqa: E402

ICON_SIZE = 48
BACKGROUND = "#2B2E33"


ANSWERS = None


def say(**facts):
    ANSWERS.write(json.dumps(facts) + "\n")
    ANSWERS.flush()


def main(desktop_id):
    info = Gio.DesktopAppInfo.new(desktop_id)
    if info is None:
        say(error="no desktop entry " + desktop_id)
        return 1
    icon = info.get_icon()
    theme = Gtk.IconTheme.get_default()
    looked_up = theme.lookup_by_gicon(icon, ICON_SIZE, 0) if icon else None

    window = Gtk.Window(title="launcher")
    window.set_role("launcher")
    window.set_decorated(False)
    style = Gtk.CssProvider()
    style.load_from_data(("window { background: %s; } label { color: #FFFFFF; }" % BACKGROUND).encode())
    Gtk.StyleContext.add_provider_for_screen(window.get_screen(), style, Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
    tile = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=6)
    tile.set_border_width(12)
    image = Gtk.Image.new_from_gicon(icon, Gtk.IconSize.DIALOG) if icon else Gtk.Image()
    image.set_pixel_size(ICON_SIZE)
    label = Gtk.Label(label=info.get_name())
    tile.pack_start(image, False, False, 0)
    tile.pack_start(label, False, False, 0)
    window.add(tile)

    def shown(*_):
        allocation = image.get_allocation()
        pixel_size = image.get_pixel_size()
        say(desktop_file=info.get_filename(), name=info.get_name(),
            icon=icon.to_string() if icon else None,
            icon_file=looked_up.get_filename() if looked_up else None,
            startup_wm_class=info.get_startup_wm_class(),
            actions={a: info.get_action_name(a) for a in info.list_actions()},
            background=BACKGROUND, icon_box=[allocation.x + (allocation.width - pixel_size) // 2,
                      allocation.y + (allocation.height - pixel_size) // 2, pixel_size, pixel_size])
        return False

    window.connect("map-event", shown)

    def request(channel, _condition):
        line = channel.readline()
        if not line:
            Gtk.main_quit()
            return False
        words = line.split()
        try:
            if words == ["launch"]:
                info.launch([], None)
            elif len(words) == 2 and words[0] == "action":
                info.launch_action(words[1], None)
            else:
                raise ValueError("unknown request " + line.strip())
            say(done=line.strip())
        except Exception as e:  # noqa: BLE001 - told back to the check
            say(error=str(e))
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, request)
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    # The answers keep the pipe; the programs started inherit the log instead.
    ANSWERS = os.fdopen(os.dup(1), "w")
    log = os.open(sys.argv[2], os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)
    os.dup2(log, 1)
    os.dup2(log, 2)
    sys.exit(main(sys.argv[1]))
