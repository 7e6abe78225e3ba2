/*
 * Carries out WindowSystem requests on the program's own X11 toplevels through GDK. When a
 * GtkWindow owns the GdkWindow, it goes through GTK so GTK's own state stays in step. Desktops are
 * handled through EWMH properties and client messages. Each public method first maps the handle
 * with lookup and does nothing for ids GDK does not know. Keep-above, keep-below and tool requests
 * are recorded in wanted_ and replayed by reapply at the end of every show_no_activate.
 */
#include "platform/linux/gdk_window_system.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <optional>

#include "platform/linux/x11_connection.h"

namespace quova {

namespace {

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

// Null when there is no default display or it is not X11, so every method then acts as for an
// unknown handle.
GdkWindow* lookup(std::uint64_t handle) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  return gdk_x11_window_lookup_for_display(display, static_cast<Window>(handle));
}

// The GtkWindow that owns a toplevel GdkWindow, if a GTK widget owns it.
GtkWindow* gtk_window_of(GdkWindow* window) {
  gpointer owner = nullptr;
  gdk_window_get_user_data(window, &owner);
  return owner && GTK_IS_WINDOW(owner) ? GTK_WINDOW(owner) : nullptr;
}

bool is_mapped(GdkWindow* window) { return gdk_window_is_visible(window); }

// Reads a CARDINAL of our display, ignoring errors for vanished windows.
std::optional<std::uint32_t> cardinal(Window window, const char* property) {
  // The error trap covers a window destroyed between lookup and read: the X error is dropped and
  // the read yields none.
  GdkDisplay* display = gdk_display_get_default();
  gdk_x11_display_error_trap_push(display);
  auto value = x11::read_long(gdk_x11_display_get_xdisplay(display), window, property, XA_CARDINAL);
  gdk_x11_display_error_trap_pop_ignored(display);
  return value;
}

std::optional<std::uint32_t> current_desktop() {
  return cardinal(gdk_x11_get_default_root_xwindow(), "_NET_CURRENT_DESKTOP");
}

}  // namespace

void GdkWindowSystem::show_no_activate(std::uint64_t handle) {
  GdkWindow* window = lookup(handle);
  if (!window) {
    // A handle GDK no longer knows loses what was asked for it, so nothing is replayed under that
    // id later.
    wanted_.erase(handle);
    return;
  }
  if (GtkWindow* gtk = gtk_window_of(window)) {
    // Shown without taking the focus: the window manager sees user time 0.
    gboolean focus_on_map = gtk_window_get_focus_on_map(gtk);
    gtk_window_set_focus_on_map(gtk, FALSE);
    gtk_widget_show(GTK_WIDGET(gtk));
    // The caller's focus-on-map setting is put back, so only this show skips the focus.
    gtk_window_set_focus_on_map(gtk, focus_on_map);
  } else {
    gdk_window_show_unraised(window);
  }
  // Put back after the show, because the window manager dropped above, below and the tool hints
  // when the window was unmapped.
  reapply(handle);
}

void GdkWindowSystem::hide(std::uint64_t handle) {
  GdkWindow* window = lookup(handle);
  if (!window) return;
  if (GtkWindow* gtk = gtk_window_of(window))
    gtk_widget_hide(GTK_WIDGET(gtk));
  else
    gdk_window_hide(window);
}

bool GdkWindowSystem::is_visible(std::uint64_t handle) {
  GdkWindow* window = lookup(handle);
  if (!window) return false;
  if (GtkWindow* gtk = gtk_window_of(window)) return gtk_widget_get_visible(GTK_WIDGET(gtk));
  return is_mapped(window);
}

void GdkWindowSystem::set_keep_above(std::uint64_t handle, bool on) {
  GdkWindow* window = lookup(handle);
  if (!window) return;
  // Above and below are kept exclusive in wanted_: turning one on clears the other, and turning
  // one off leaves the other alone.
  Wanted& wanted = wanted_[handle];
  wanted.above = on;
  if (on) wanted.below = false;
  if (GtkWindow* gtk = gtk_window_of(window))
    gtk_window_set_keep_above(gtk, on);
  else
    gdk_window_set_keep_above(window, on);
}

void GdkWindowSystem::set_keep_below(std::uint64_t handle, bool on) {
  GdkWindow* window = lookup(handle);
  if (!window) return;
  Wanted& wanted = wanted_[handle];
  wanted.below = on;
  if (on) wanted.above = false;
  if (GtkWindow* gtk = gtk_window_of(window))
    gtk_window_set_keep_below(gtk, on);
  else
    gdk_window_set_keep_below(window, on);
}

void GdkWindowSystem::raise(std::uint64_t handle) {
  if (GdkWindow* window = lookup(handle)) gdk_window_raise(window);
}

void GdkWindowSystem::lower(std::uint64_t handle) {
  if (GdkWindow* window = lookup(handle)) gdk_window_lower(window);
}

void GdkWindowSystem::set_tool_window(std::uint64_t handle) {
  GdkWindow* window = lookup(handle);
  if (!window) return;
  wanted_[handle].tool = true;
  if (GtkWindow* gtk = gtk_window_of(window)) {
    gtk_window_set_skip_taskbar_hint(gtk, TRUE);
    gtk_window_set_skip_pager_hint(gtk, TRUE);
    // The window type is read by the window manager when the window maps.
    if (!is_mapped(window) && gtk_window_get_type_hint(gtk) != GDK_WINDOW_TYPE_HINT_UTILITY)
      gtk_window_set_type_hint(gtk, GDK_WINDOW_TYPE_HINT_UTILITY);
    // On every desktop for the window manager: the program shows and hides it
    // by its own desktop.
    gtk_window_stick(gtk);
  } else {
    gdk_window_set_skip_taskbar_hint(window, TRUE);
    gdk_window_set_skip_pager_hint(window, TRUE);
    // The type hint is only changed while unmapped, so the replay after a show leaves the hint set
    // before the first map.
    if (!is_mapped(window)) gdk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
    gdk_window_stick(window);
  }
}

bool GdkWindowSystem::is_on_current_desktop(std::uint64_t handle) {
  // An unknown handle counts as on the current desktop.
  if (!lookup(handle)) return true;
  auto desktop = cardinal(static_cast<Window>(handle), "_NET_WM_DESKTOP");
  auto current = current_desktop();
  // Unreadable properties and a window on all desktops also count as on the current one.
  if (!desktop || !current || *desktop == kAllDesktops) return true;
  return *desktop == *current;
}

void GdkWindowSystem::move_to_current_desktop(std::uint64_t handle) {
  GdkWindow* window = lookup(handle);
  // A window mapped later lands on the current desktop by itself; GDK would
  // also overwrite a desktop set before the map.
  if (!window || !is_mapped(window)) return;
  auto current = current_desktop();
  if (!current) return;
  GdkDisplay* display = gdk_display_get_default();
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(handle);
  // An EWMH request to the window manager, sent to the root with the redirect mask, rather than a
  // direct write of the property.
  event.xclient.message_type = x11::atom(xdisplay, "_NET_WM_DESKTOP");
  event.xclient.format = 32;
  event.xclient.data.l[0] = *current;
  event.xclient.data.l[1] = 1;  // asked for by an application
  gdk_x11_display_error_trap_push(display);
  XSendEvent(xdisplay, gdk_x11_get_default_root_xwindow(), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // Flushed at once so the request does not wait for GDK's next flush; the error trap covers a
  // window gone in between.
  XFlush(xdisplay);
  gdk_x11_display_error_trap_pop_ignored(display);
}

void GdkWindowSystem::reapply(std::uint64_t handle) {
  auto it = wanted_.find(handle);
  if (it == wanted_.end()) return;
  // Copied: the setters called below write wanted_[handle] themselves.
  Wanted wanted = it->second;
  if (wanted.tool) set_tool_window(handle);
  if (wanted.above) set_keep_above(handle, true);
  if (wanted.below) set_keep_below(handle, true);
}

}  // namespace quova
