/*
 * Tracks whether any tray host exists: a StatusNotifierWatcher on the session bus, or an owner of
 * the screen's XEmbed tray selection. The constructor reads both states synchronously, then keeps
 * them current through a bus name watch and GTK's owner-change signal on a clipboard object for
 * that selection. Every update takes present() before changing a flag and hands it to changed(),
 * which calls on_change only when the combined answer flips. A watcher appearing while an XEmbed
 * tray already runs therefore raises nothing.
 */
#include "shell/gtk/tray_hosts.h"

#include <string>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include "shell/gtk/status_notifier.h"

namespace quova {

namespace {

// A bus that does not answer this soon counts as one with no watcher; the
// name watch below still hears of a watcher that comes.
constexpr int kBusPatienceMs = 1000;

// NameHasOwner answers at once whether the watcher's name is taken. Any failure, a timeout
// included, counts as no watcher.
bool watcher_running(GDBusConnection* bus) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kBusPatienceMs, nullptr,
      &error);
  if (!reply) {
    g_error_free(error);
    return false;
  }
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// The screen number completes the name; screen 0 gives "_NET_SYSTEM_TRAY_S0".
std::string tray_selection_name(GdkDisplay* display) {
  GdkScreen* screen = gdk_display_get_default_screen(display);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  const int number = gdk_x11_screen_get_screen_number(screen);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return "_NET_SYSTEM_TRAY_S" + std::to_string(number);
}

}  // namespace

TrayHosts::TrayHosts(std::function<void()> on_change) : on_change_(std::move(on_change)) {
  GError* error = nullptr;
  if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error)) {
    // Read synchronously so present() is right before any event arrives. A repeat of the same
    // state from the watch leaves present() unchanged, so changed() stays silent.
    watcher_ = watcher_running(bus);
    name_watch_ = g_bus_watch_name_on_connection(
        bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        +[](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
          static_cast<TrayHosts*>(self)->set_watcher(true);
        },
        +[](GDBusConnection*, const gchar*, gpointer self) { static_cast<TrayHosts*>(self)->set_watcher(false); },
        this, nullptr);
    g_object_unref(bus);
  } else {
    g_error_free(error);  // no session bus: no panel can host status items
  }

  GdkDisplay* display = gdk_display_get_default();
  // Without an X11 display xembed_ stays false and no selection is followed, so only the watcher
  // decides present().
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;
  // GTK follows the owner of any selection it keeps a clipboard object for.
  tray_selection_ = gtk_clipboard_get_for_display(display, gdk_atom_intern(tray_selection_name(display).c_str(), FALSE));
  owner_handler_ = g_signal_connect(tray_selection_, "owner-change",
                                    G_CALLBACK(+[](GtkClipboard*, GdkEvent*, gpointer self) {
                                      auto* hosts = static_cast<TrayHosts*>(self);
                                      const bool before = hosts->present();
                                      hosts->read_xembed();
                                      hosts->changed(before);
                                    }),
                                    this);
  read_xembed();
}

TrayHosts::~TrayHosts() {
  if (name_watch_) g_bus_unwatch_name(name_watch_);
  if (owner_handler_) g_signal_handler_disconnect(tray_selection_, owner_handler_);
}

void TrayHosts::set_watcher(bool running) {
  const bool before = present();
  watcher_ = running;
  changed(before);
}

void TrayHosts::read_xembed() {
  GdkDisplay* display = gdk_display_get_default();
  const Atom selection = gdk_x11_get_xatom_by_name_for_display(display, tray_selection_name(display).c_str());
  // Any owner of the selection counts as a tray.
  xembed_ = XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display), selection) != None;
}

void TrayHosts::changed(bool before) {
  if (present() != before && on_change_) on_change_();
}

}  // namespace quova
