// GtkShell's windows: one GtkWindow with one web view per label, created and
// changed on the main thread, with the shared record kept current from their
// signals.

#include <algorithm>
#include <cstdio>
#include <utility>

#include <gdk/gdkx.h>

#include "core/error.h"
#include "shell/desktop_paths.h"
#include "shell/file_dialogs.h"
#include "shell/gtk/gtk_shell_impl.h"

namespace quova {

namespace {

using Host = GtkShell::Host;

GdkRGBA to_gdk(const Rgba& c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

void record_place(Host& host) {
  GtkWindow* window = GTK_WINDOW(host.window);
  int x = 0, y = 0;
  gtk_window_get_position(window, &x, &y);
  const double scale = gtk_widget_get_scale_factor(host.window);
  WindowTable& table = host.shell->table();
  table.set_scale(host.label, host.id, scale);
  if (GdkWindow* gdk_window = gtk_widget_get_window(host.window)) {
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk_window), gdk_window);
    const char* model = monitor ? gdk_monitor_get_model(monitor) : nullptr;
    table.set_monitor(host.label, host.id, model ? std::optional<std::string>(model) : std::nullopt);
  }
  // While the window manager is still taking a new window on, the toolkit may
  // answer with a place the window never had: only a shown window's moves count.
  GdkWindow* shown = gtk_widget_get_window(host.window);
  if (!shown || !gdk_window_is_viewable(shown)) return;
  const PhysicalPoint position{x * scale, y * scale};
  if (table.set_position(host.label, host.id, position))
    host.shell->fire_window_event(host.label, WindowEvent{WindowEventKind::Moved, position});
}

gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  record_place(*static_cast<Host*>(data));
  return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  host.shell->table().set_focused(host.label, host.id, true);
  host.shell->fire_window_event(host.label, WindowEvent{WindowEventKind::Focused, {}});
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  host.shell->table().set_focused(host.label, host.id, false);
  host.shell->fire_window_event(host.label, WindowEvent{WindowEventKind::Unfocused, {}});
  return FALSE;
}

void on_scale_changed(GObject*, GParamSpec*, gpointer data) { record_place(*static_cast<Host*>(data)); }

void on_destroy(GtkWidget*, gpointer data) {
  auto* host = static_cast<Host*>(data);
  host->shell->host_destroyed(host);
}

std::optional<GdkRGBA> opaque_background(const Host& host) {
  if (draws_see_through(host) || !host.options.background) return std::nullopt;
  Rgba opaque = *host.options.background;
  opaque.a = 255;
  return to_gdk(opaque);
}

void apply_window_look(Host& host) {
  if (draws_see_through(host)) {
    GdkScreen* screen = gtk_widget_get_screen(host.window);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(host.window, visual);
    gtk_widget_set_app_paintable(host.window, TRUE);
  } else if (opaque_background(host)) {
    gtk_widget_set_app_paintable(host.window, TRUE);  // on_draw_background paints it
  }
}

// An opaque window shows its page's background colour, not the toolkit's
// grey, under a web view still to come or still to draw its first frame: a
// note is a sheet of its paper from the moment it appears.
gboolean on_draw_background(GtkWidget*, cairo_t* cr, gpointer data) {
  window_drawn(*static_cast<Host*>(data)->impl, *static_cast<Host*>(data));
  if (paint_picture(*static_cast<Host*>(data), cr)) return FALSE;
  if (const auto colour = opaque_background(*static_cast<Host*>(data))) {
    gdk_cairo_set_source_rgba(cr, &*colour);
    cairo_paint(cr);
  }
  return FALSE;
}

// Where nothing composites, a view's clear background is black until its
// page draws: a waking note keeps its picture over the view until then.
gboolean on_draw_over_waking_view(GtkWidget*, cairo_t* cr, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  if (host.view && !draws_see_through(host)) paint_picture(host, cr);
  return FALSE;
}

bool shown_windows_drawn(const GtkShell::Impl& impl) {
  return std::all_of(impl.hosts.begin(), impl.hosts.end(), [](const auto& entry) {
    const Host* host = entry.second;
    return host->drawn || !gtk_widget_get_visible(host->window);
  });
}

void apply_view_look(Host& host) {
  if (draws_see_through(host)) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(host.view, &clear);
  } else if (auto colour = opaque_background(host)) {
    webkit_web_view_set_background_color(host.view, &*colour);
  }
}

// A window the user may not resize is held at its size by geometry hints (the
// smallest and largest size both this one): GTK's own fixed-size mode sizes a
// window round what its web view asks for, and a web view never asks for less
// than it was given, so such a window grows but never shrinks.
// The hints also say that the program placed the window: GTK drops that flag
// when it writes new hints, and a window manager then places the window
// itself the next time it is shown (after a desktop switch), as if it were new.
void apply_size(Host& host, double width, double height) {
  const int w = std::max(1, static_cast<int>(width + 0.5));
  const int h = std::max(1, static_cast<int>(height + 0.5));
  GtkWindow* window = GTK_WINDOW(host.window);
  if (!host.options.resizable) {
    GdkGeometry hints{};
    hints.min_width = hints.max_width = w;
    hints.min_height = hints.max_height = h;
    gtk_window_set_geometry_hints(window, nullptr, &hints,
                                  GdkWindowHints(GDK_HINT_POS | GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  }
  gtk_window_set_default_size(window, w, h);
  gtk_window_resize(window, w, h);
}

void present_at(Host& host, guint32 time) {
  gtk_widget_show(host.window);
  gtk_window_present_with_time(GTK_WINDOW(host.window), time);
  // A view still to come takes the focus when it is made (attach_web_view).
  if (host.view) gtk_widget_grab_focus(GTK_WIDGET(host.view));
}

// A page asking for the focus does so right after the user touched it.
void present(Host& host) {
  present_at(host, host.last_press ? gdk_event_get_time(host.last_press) : GDK_CURRENT_TIME);
}

}  // namespace

// The program asks for the focus on the user's behalf (a shortcut, the tray, a
// second start), with no event of ours to show for it: the window manager's
// focus-stealing prevention lets the request through when it is stamped with
// the X server's time of now.
void present_now(Host& host) {
  GdkWindow* window = gtk_widget_get_window(host.window);
  const guint32 now = window && GDK_IS_X11_WINDOW(window) ? gdk_x11_get_server_time(window) : GDK_CURRENT_TIME;
  present_at(host, now);
}

void window_drawn(GtkShell::Impl& impl, Host& host) {
  if (host.drawn) return;
  host.drawn = true;
  if (!impl.after_first_paint.empty() && shown_windows_drawn(impl)) run_after_first_paint(impl);
}

void run_after_first_paint(GtkShell::Impl& impl) {
  if (impl.first_paint_patience) g_source_remove(std::exchange(impl.first_paint_patience, 0));
  for (auto& task : std::exchange(impl.after_first_paint, {})) impl.shell->post_main(std::move(task));
}

void GtkShell::after_first_paint(std::function<void()> task) {
  // A window that never draws (shown on another desktop, say) holds the work back this long at most.
  constexpr guint kFirstPaintPatienceMs = 2000;
  run_on_main([&] {
    impl_->after_first_paint.push_back(std::move(task));
    if (shown_windows_drawn(*impl_)) return run_after_first_paint(*impl_);
    if (!impl_->first_paint_patience)
      impl_->first_paint_patience = g_timeout_add(
          kFirstPaintPatienceMs,
          [](gpointer data) -> gboolean {
            auto& impl = *static_cast<GtkShell::Impl*>(data);
            impl.first_paint_patience = 0;
            run_after_first_paint(impl);
            return G_SOURCE_REMOVE;
          },
          impl_.get());
  });
}

void GtkShell::create_window(const WindowOptions& options) {
  auto id = table_.add(options.label);
  if (!id) throw Error("a window labelled `" + options.label + "` already exists");
  table_.preset_position(options.label, *id, {options.x, options.y});
  if (on_main_thread()) {
    create_now(options, *id);
  } else {
    post_main([this, options, id = *id] { create_now(options, id); });
  }
}

void GtkShell::create_now(const WindowOptions& options, std::uint64_t id) {
  if (!table_.is_current(options.label, id)) return;  // closed before it was made
  auto* host = new Host{this, options.label, id, options};
  host->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(host->window);
  gtk_window_set_title(window, options.title.c_str());
  gtk_window_set_role(window, options.label.c_str());
  gtk_window_set_decorated(window, options.decorations);
  // A fixed size is held by the geometry hints of apply_size.
  gtk_window_set_resizable(window, TRUE);
  gtk_window_set_skip_taskbar_hint(window, options.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, options.skip_taskbar);
  // The window in the taskbar and the window switcher wears the program's
  // icon; the notes, which are in neither, spare the X server its pixels.
  if (!options.skip_taskbar) gtk_window_set_icon_name(window, kAppId);
  gtk_window_set_focus_on_map(window, options.focused);
  apply_window_look(*host);
  apply_size(*host, options.width, options.height);
  if (options.min_width > 0 || options.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(options.min_width + 0.5);
    hints.min_height = static_cast<int>(options.min_height + 0.5);
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (options.centered) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  } else {
    gtk_window_move(window, static_cast<int>(options.x), static_cast<int>(options.y));
  }

  g_signal_connect(host->window, "configure-event", G_CALLBACK(on_configure), host);
  g_signal_connect(host->window, "focus-in-event", G_CALLBACK(on_focus_in), host);
  g_signal_connect(host->window, "focus-out-event", G_CALLBACK(on_focus_out), host);
  g_signal_connect(host->window, "notify::scale-factor", G_CALLBACK(on_scale_changed), host);
  g_signal_connect(host->window, "destroy", G_CALLBACK(on_destroy), host);
  g_signal_connect(host->window, "draw", G_CALLBACK(on_draw_background), host);
  g_signal_connect_after(host->window, "draw", G_CALLBACK(on_draw_over_waking_view), host);

  impl_->hosts[id] = host;

  gtk_widget_realize(host->window);
  const double scale = gtk_widget_get_scale_factor(host->window);
  table_.set_scale(host->label, id, scale);
  table_.preset_position(host->label, id, {options.x * scale, options.y * scale});
  if (GdkWindow* gdk_window = gtk_widget_get_window(host->window); gdk_window && GDK_IS_X11_WINDOW(gdk_window)) {
    table_.set_handle(host->label, id, static_cast<std::uint64_t>(gdk_x11_window_get_xid(gdk_window)));
    // Window managers keep an application's utility windows (the notes) above
    // the ordinary windows of its group: an ordinary window leads a group of
    // its own, so that notes on the wallpaper stay behind it.
    if (!options.skip_taskbar) gdk_window_set_group(gdk_window, gdk_window);
  }

  if (auto menu = impl_->window_menus.find(options.label); menu != impl_->window_menus.end())
    apply_window_menu(*host, menu->second);

  // The web view comes when the page's turn to load comes (page_loads.cpp);
  // a window that shows its picture wants none yet.
  host->impl = impl_.get();
  host->address = "quova://app/" + options.page;
  if (!start_asleep(*impl_, *host)) queue_page_load(*impl_, *host, host->address);
  take_left_input(*impl_, *host);
  if (options.visible) gtk_widget_show(host->window);
}

// Screens without a compositor cannot show see-through windows: those stay opaque.
bool draws_see_through(const Host& host) {
  return host.options.transparent && gdk_screen_is_composited(gtk_widget_get_screen(host.window));
}

void attach_web_view(GtkShell::Impl& impl, Host& host) {
  make_web_view(host, impl);
  place_web_view(impl, host);
}

void place_web_view(GtkShell::Impl& impl, Host& host, bool spare) {
  apply_view_look(host);
  put_view_in_window(host);
  gtk_widget_show(GTK_WIDGET(host.view));
  impl.views.push_back(&host);
  sleeper_view_attached(impl, host, spare);
  // The view is the window's focus widget, as GTK makes the only child of a
  // window shown with it; a window shown before it came would have none.
  gtk_widget_grab_focus(GTK_WIDGET(host.view));
}

void GtkShell::host_destroyed(Host* host) {
  const bool was_current = table_.remove(host->label, host->id);
  // A label already opened again names the new window: the old one's end is no news.
  const bool announce_end = was_current || !table_.has(host->label);
  impl_->hosts.erase(host->id);
  std::erase(impl_->views, host);
  forget_page_load(*impl_, *host);
  leave_held_input(*impl_, *host);
  forget_sleeper(*host);
  if (host->content) g_signal_handlers_disconnect_by_data(host->content, host);
  if (host->view) g_signal_handlers_disconnect_by_data(host->view, host);
  if (host->last_press) gdk_event_free(host->last_press);
  const std::string label = host->label;
  delete host;
  if (announce_end) fire_window_event(label, WindowEvent{WindowEventKind::Destroyed, {}});
}

void GtkShell::reload_all_views() {
  if (impl_->reload_scheduled) return;
  impl_->reload_scheduled = true;
  // Every view shared the process that died: each reports it, one reload pass serves them all.
  post_main([this] {
    impl_->reload_scheduled = false;
    for (Host* host : impl_->views) {
      // Input waits for the page again, and is handed over once it has drawn.
      host->ready = false;
      // Its own page, not a reload: a view whose page had not yet come (a
      // note waking) has nothing to reload.
      webkit_web_view_load_uri(host->view, host->address.c_str());
    }
  });
}

GtkShell::Host* GtkShell::host_of(std::string_view label) {
  auto record = table_.find(label);
  if (!record) return nullptr;
  auto it = impl_->hosts.find(record->id);
  return it == impl_->hosts.end() ? nullptr : it->second;
}

// On the main thread a window that exists is changed at once, so the change
// keeps its place among direct calls on the native window; otherwise (another
// thread, or a window whose creation is still queued) it is posted.
void GtkShell::on_host(std::string_view label, std::function<void(Host&)> action) {
  if (on_main_thread()) {
    if (Host* host = host_of(label)) return action(*host);
  }
  post_main([this, label = std::string(label), action = std::move(action)] {
    if (Host* host = host_of(label)) action(*host);
  });
}

bool GtkShell::has_window(std::string_view label) { return table_.has(label); }

std::vector<std::string> GtkShell::window_labels() { return table_.labels(); }

void GtkShell::close_window(std::string_view label) {
  auto id = table_.forget(label);
  if (!id) return;
  auto destroy = [this, id = *id] {
    if (auto it = impl_->hosts.find(id); it != impl_->hosts.end()) gtk_widget_destroy(it->second->window);
  };
  if (on_main_thread() && impl_->hosts.count(*id)) return destroy();
  post_main(destroy);
}

void GtkShell::show_window(std::string_view label) {
  on_host(label, [](Host& host) {
    gtk_widget_show(host.window);
    gtk_window_deiconify(GTK_WINDOW(host.window));
  });
}

void GtkShell::focus_window(std::string_view label) {
  on_host(label, [](Host& host) { present_now(host); });
}

std::optional<PhysicalPoint> GtkShell::outer_position(std::string_view label) {
  auto record = table_.find(label);
  if (!record) return std::nullopt;
  return record->position;
}

std::optional<double> GtkShell::scale_factor(std::string_view label) {
  auto record = table_.find(label);
  if (!record) return std::nullopt;
  return record->scale;
}

bool GtkShell::is_focused(std::string_view label) {
  auto record = table_.find(label);
  return record && record->focused;
}

void GtkShell::set_inner_size(std::string_view label, double width, double height) {
  on_host(label, [width, height](Host& host) { apply_size(host, width, height); });
}

std::optional<PhysicalSize> GtkShell::inner_size(std::string_view label) {
  std::optional<PhysicalSize> size;
  run_on_main([&] {
    Host* host = host_of(label);
    if (!host) return;
    const double scale = gtk_widget_get_scale_factor(host->window);
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(host->window), &w, &h);
    size = PhysicalSize{w * scale, h * scale};
  });
  return size;
}

void GtkShell::set_title(std::string_view label, const std::string& title) {
  on_host(label, [title](Host& host) { gtk_window_set_title(GTK_WINDOW(host.window), title.c_str()); });
}

void GtkShell::move_window(std::string_view label, double x, double y) {
  on_host(label, [x, y](Host& host) {
    gtk_window_move(GTK_WINDOW(host.window), static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
  });
}

std::optional<std::uint64_t> GtkShell::native_handle(std::string_view label) {
  auto record = table_.find(label);
  if (!record) return std::nullopt;
  return record->handle;
}

std::optional<std::string> GtkShell::monitor_name(std::string_view label) {
  auto record = table_.find(label);
  if (!record) return std::nullopt;
  return record->monitor;
}

// --- the shell's own page functions

namespace {

// The window manager takes the pointer for the move, so the button's release
// never reaches the view: without this one, the page would think the button
// stays down and take the next press for a move.
void release_after_move(GtkShell::Host& host, const GdkEvent* press) {
  GdkEvent* release = gdk_event_copy(press);
  release->type = GDK_BUTTON_RELEASE;
  release->button.state |= GDK_BUTTON1_MASK << (press->button.button - 1);
  gtk_widget_event(GTK_WIDGET(host.view), release);
  gdk_event_free(release);
  host.pressed = false;
}

// The page heard of the press only after the button was let go: it was busy
// (a load, a waking note) while the user dragged. The window manager can no
// longer take a move begun now, so the window goes straight to where the drag
// would have carried it; a press let go where it was made moves nothing.
void carry_to_release(Host& host, const GdkEvent* press) {
  if (!host.released_at) return;
  const GdkPoint end = *host.released_at;
  host.released_at.reset();
  const GdkPoint start = root_point(press->button);
  if (!gtk_drag_check_threshold(host.window, start.x, start.y, end.x, end.y)) return;
  gtk_window_move(GTK_WINDOW(host.window), host.window_at_press.x + end.x - start.x,
                  host.window_at_press.y + end.y - start.y);
}

bool travelled(const Host& host) {
  const GdkPoint start = root_point(host.last_press->button);
  return gtk_drag_check_threshold(host.window, start.x, start.y, host.pointer_at.x, host.pointer_at.y);
}

// Hands the pointer to the window manager, from where the press was made so
// that the window catches up with the travel so far.
void begin_move(Host& host) {
  const GdkEvent* press = host.last_press;
  host.move_wanted = false;
  gtk_window_begin_move_drag(GTK_WINDOW(host.window), static_cast<gint>(press->button.button),
                             static_cast<gint>(press->button.x_root), static_cast<gint>(press->button.y_root),
                             host.pointer_time);
  release_after_move(host, press);
  host.move_begun = true;
}

// A window manager asked for a move takes it on when it gets round to it;
// one that takes it after the button came up would carry the window with a
// pointer no longer held until the next click.
void cancel_window_manager_move(Host& host, guint button) {
  GdkWindow* window = gtk_widget_get_window(host.window);
  if (!window || !GDK_IS_X11_WINDOW(window)) return;
  GdkDisplay* display = gdk_window_get_display(window);
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  constexpr long kMoveResizeCancel = 11;
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = GDK_WINDOW_XID(window);
  message.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_MOVERESIZE");
  message.xclient.format = 32;
  message.xclient.data.l[2] = kMoveResizeCancel;
  message.xclient.data.l[3] = button;
  message.xclient.data.l[4] = 1;  // from a program acting for the user
  XSendEvent(x, GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_window_get_screen(window))), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

}  // namespace

void press_moved(Host& host, const GdkEventMotion& motion) {
  if (!host.pressed) return;
  host.pointer_at = root_point(motion);
  host.pointer_time = motion.time;
  if (host.move_wanted && travelled(host)) begin_move(host);
}

void press_released(Host& host, const GdkEventButton& release) {
  if (host.move_begun && host.last_press && release.button == host.last_press->button.button) {
    // The release reached the view: the window manager had not taken the
    // pointer yet, and the move it was asked for had none of the travel.
    host.move_begun = false;
    cancel_window_manager_move(host, release.button);
    host.released_at = root_point(release);
    return carry_to_release(host, host.last_press);
  }
  if (!host.move_wanted) return;
  host.move_wanted = false;
  carry_to_release(host, host.last_press);
}

void GtkShell::add_shell_functions() {
  auto on_caller = [this](const std::string& caller, Responder respond, std::function<void(Host&)> action) {
    // Page calls arrive on the main thread; the caller's window may be gone since.
    if (Host* host = host_of(caller)) action(*host);
    respond(Reply::result("null"));
  };
  channel_.add_shell_function("shell:start_move", [on_caller](const std::string& caller, const Json&,
                                                               Responder respond) {
    on_caller(caller, std::move(respond), [](Host& host) {
      GdkEvent* press = host.last_press;
      if (!press || press->type != GDK_BUTTON_PRESS) return;
      // A press can be over before the page asks: a move begun then would
      // leave the window manager waiting for a release that already happened.
      if (!host.pressed) return carry_to_release(host, press);
      // As a title bar does: the pointer stays with the page until it has
      // travelled, so a window manager that takes the move on late cannot
      // take the second press of a double press from the page.
      host.move_wanted = true;
      if (travelled(host)) begin_move(host);
    });
  });
  channel_.add_shell_function("shell:focus", [on_caller](const std::string& caller, const Json&, Responder respond) {
    on_caller(caller, std::move(respond), [](Host& host) { present(host); });
  });
  channel_.add_shell_function("shell:popup_menu", [this](const std::string& caller, const Json& args,
                                                         Responder respond) {
    Host* host = host_of(caller);
    if (!host) return respond(Reply::result("null"));
    popup_page_menu(*host, args, [respond](std::string chosen) { respond(Reply::result(std::move(chosen))); });
  });
  channel_.add_shell_function("shell:painted", [this, on_caller](const std::string& caller, const Json&,
                                                                Responder respond) {
    on_caller(caller, std::move(respond), [this](Host& host) { page_painted(*impl_, host); });
  });
  add_dialog_functions(channel_, *this);
}

}  // namespace quova
