#!/usr/bin/env python3
"""A stand-in for an XEmbed system tray: it owns the screen's
"_NET_SYSTEM_TRAY_S<n>" selection, as a tray manager does, and embeds
nothing. It prints "ready" once it owns the selection and runs until it is
ended. Needs python3-gi (run by the system's python3)."""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GdkX11, Gtk  # noqa: E402


def main():
    Gtk.init(sys.argv)
    display = Gdk.Display.get_default()
    screen = display.get_default_screen()
    selection = Gdk.Atom.intern("_NET_SYSTEM_TRAY_S%d" % GdkX11.X11Screen.get_screen_number(screen), False)
    owner = Gtk.Invisible()
    owner.realize()
    when = GdkX11.x11_get_server_time(owner.get_window())
    if not Gdk.selection_owner_set_for_display(display, owner.get_window(), selection, when, True):
        return 1
    print("ready", flush=True)
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
