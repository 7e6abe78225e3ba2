// Windows that sleep. A note nobody is using shows the last picture of its
// page, painted by the window itself, and has no web view: each live view
// costs its web process several megabytes, a picture a fraction of one. The
// window gets its view back when the user reaches for it (pointer, press,
// keys, focus), when its page must play an effect, or when its picture no
// longer matches the note; it gives the view up again once nobody has used it
// for a while. Input made while the view comes is held here and handed to the
// page, in order, once the page has drawn: nothing typed into a waking note
// is lost. The rules of when are in shell/sleep_policy.h.

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <filesystem>

#include "shell/gtk/gtk_shell_impl.h"
#include "shell/private_file.h"

namespace quova {

namespace {

using Host = GtkShell::Host;
using std::chrono::milliseconds;

constexpr guint kSleepClockMs = 250;
constexpr int kSleepFailuresAllowed = 3;
// The page that just drew has the web process to itself for a while (the
// input handed over to it, what it does next) before a new spare loads there.
constexpr gint64 kSpareAfterUs = 500 * 1000;
// What the page shows (null while it is busy), after how far its writing is
// scrolled; answered once the window shows that, so the picture drawn from
// the view then is of it and not of an older frame.
constexpr const char* kStateScript =
    "return window.__quovaShownPicture ? await window.__quovaShownPicture() : null;";

// QUOVA_SLEEP_LOG=1 tells on standard error when each window sleeps, wakes
// (and why) and has its page back: what the GUI checks count.
void tell(const char* what, const Host& host, const char* why = "") {
  static const bool on = [] {
    const char* value = g_getenv("QUOVA_SLEEP_LOG");
    return value && *value == '1';
  }();
  if (!on) return;
  std::fprintf(stderr, "quova-notes: %s %s%s%s\n", what, host.label.c_str(), *why ? " " : "", why);
  std::fflush(stderr);
}

const char* reason_name(WakeReason reason) {
  switch (reason) {
    case WakeReason::Input: return "input";
    case WakeReason::Event: return "event";
    case WakeReason::Refresh: return "refresh";
  }
  return "";
}

bool sleeps(const Host& host) { return host.expected.has_value() && host.sleep_failures < kSleepFailuresAllowed; }

void used(Host& host) { host.used_at = g_get_monotonic_time(); }

// --- pictures on disk

cairo_status_t write_to_fd(void* closure, const unsigned char* data, unsigned int length) {
  const int fd = *static_cast<int*>(closure);
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return CAIRO_STATUS_WRITE_ERROR;
    data += n;
    length -= static_cast<unsigned int>(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

// Readable by the user alone: the picture shows the writing.
bool save_picture(cairo_surface_t* surface, const std::filesystem::path& file) {
  return write_private_file(file, [surface](int fd) {
    return cairo_surface_write_to_png_stream(surface, write_to_fd, &fd) == CAIRO_STATUS_SUCCESS;
  });
}

cairo_surface_t* load_picture(const Host& host, const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  int width = 0, height = 0;
  gtk_window_get_default_size(GTK_WINDOW(host.window), &width, &height);
  const int scale = gtk_widget_get_scale_factor(host.window);
  // A picture of another size belongs to another window: it would not fit.
  if (cairo_image_surface_get_width(surface) != width * scale ||
      cairo_image_surface_get_height(surface) != height * scale) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

void drop_picture(Host& host) {
  if (!host.picture) return;
  cairo_surface_destroy(host.picture);
  host.picture = nullptr;
  gtk_widget_queue_draw(host.window);
}

// --- input held while the view comes

bool is_input(const GdkEvent* event) {
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
      return true;
    default:
      return false;
  }
}

bool is_pointer(const GdkEvent* event) { return is_input(event) && event->type != GDK_KEY_PRESS && event->type != GDK_KEY_RELEASE; }

void hold(Host& host, const GdkEvent* event) {
  // Of the moves, only the last one counts: it says where the pointer is.
  if (event->type == GDK_MOTION_NOTIFY && !host.held.empty() && host.held.back()->type == GDK_MOTION_NOTIFY) {
    gdk_event_free(host.held.back());
    host.held.pop_back();
  }
  host.held.push_back(gdk_event_copy(event));
}

// The event as the view would have had it: on the view's own window (which
// lies at the window's origin, so the coordinates stay).
void send_to_view(Host& host, GdkEvent* event) {
  GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(host.view));
  if (!target) return;
  GdkEvent* copy = gdk_event_copy(event);
  if (copy->any.window) g_object_unref(copy->any.window);
  copy->any.window = GDK_WINDOW(g_object_ref(target));
  copy->any.send_event = FALSE;
  gtk_widget_event(GTK_WIDGET(host.view), copy);
  gdk_event_free(copy);
}

// Input made in a window this one replaced lands where the user made it on
// the screen: the new window may stand elsewhere (a margin that came or went).
void place_on_view(Host& host, GdkEvent* event) {
  GdkWindow* view = gtk_widget_get_window(GTK_WIDGET(host.view));
  gdouble x_root = 0, y_root = 0;
  if (!view || !gdk_event_get_root_coords(event, &x_root, &y_root)) return;
  gint left = 0, top = 0;
  gdk_window_get_origin(view, &left, &top);
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
      event->button.x = x_root - left;
      event->button.y = y_root - top;
      break;
    case GDK_MOTION_NOTIFY:
      event->motion.x = x_root - left;
      event->motion.y = y_root - top;
      break;
    case GDK_SCROLL:
      event->scroll.x = x_root - left;
      event->scroll.y = y_root - top;
      break;
    default:
      break;
  }
}

// The release of a press made in a window that went away went with it: a
// button no longer down is let go where it was pressed, or the page would
// take the next move for a drag.
void release_left_press(Host& host, std::vector<GdkEvent*>& held) {
  std::vector<const GdkEvent*> down;
  for (const GdkEvent* event : held) {
    if (event->type == GDK_BUTTON_PRESS) down.push_back(event);
    if (event->type == GDK_BUTTON_RELEASE)
      std::erase_if(down, [&](const GdkEvent* press) { return press->button.button == event->button.button; });
  }
  if (down.empty()) return;
  GdkModifierType buttons{};
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(host.window));
  if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr)
    gdk_device_get_state(pointer, gtk_widget_get_window(host.window), nullptr, &buttons);
  for (const GdkEvent* press : down) {
    if (buttons & (GDK_BUTTON1_MASK << (press->button.button - 1))) continue;
    GdkEvent* release = gdk_event_copy(press);
    release->type = GDK_BUTTON_RELEASE;
    release->button.state |= GDK_BUTTON1_MASK << (press->button.button - 1);
    held.push_back(release);
  }
}

bool is_key(const GdkEvent* event) { return event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE; }

void hand_on(GtkShell::Impl& impl, Host& host);

struct ButtonsAsked {
  GtkShell::Impl* impl;
  std::uint64_t id;
  WebKitWebView* view;
  gint64 since;
};

// A page still busy with the buttons after this long takes the keys all the
// same: they were typed after the click, and must not wait on it for ever.
constexpr gint64 kButtonsPatienceUs = 2 * G_USEC_PER_SEC;
constexpr const char* kButtonsSeenScript = "String(window.__quovaButtonsSeen || 0)";

void ask_buttons_seen(ButtonsAsked* asked);

void on_buttons_seen(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ButtonsAsked> asked(static_cast<ButtonsAsked*>(data));
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
  long long seen = -1;  // no answer: a page that cannot tell holds nothing back
  if (value && jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    if (text) std::from_chars(text, text + std::strlen(text), seen);
    g_free(text);
  }
  if (value) g_object_unref(value);
  Host* host = host_by_id(*asked->impl, asked->id);
  if (!host || host->view != asked->view) return;
  const bool waited_enough = g_get_monotonic_time() - asked->since >= kButtonsPatienceUs;
  if (seen >= host->buttons_handed || seen < 0 || waited_enough) {
    host->buttons_taken = host->buttons_handed;
    return hand_on(*asked->impl, *host);
  }
  ask_buttons_seen(asked.release());
}

void ask_buttons_seen(ButtonsAsked* asked) {
  webkit_web_view_evaluate_javascript(asked->view, kButtonsSeenScript, -1, nullptr, nullptr, nullptr, on_buttons_seen,
                                      asked);
}

void finish_hand_over(GtkShell::Impl& impl, Host& host) {
  host.holding = false;
  host.held_elsewhere = false;
  auto events = std::move(host.held_events);
  host.held_events.clear();
  for (const auto& [event, payload] : events) impl.shell->announce(event, payload, host.label);
  // Posted behind those announcements, which reach the page on the main loop's next turns.
  for (auto& then : std::exchange(host.after_held_events, {})) impl.shell->post_main(std::move(then));
}

// Hands the held input to the page in order. The engine queues a view's
// buttons and its keys apart, and hands each queue's next event to the page
// only once the page has taken the one before: a key typed right after a click
// reached the editor between the press and its release, before the caret had
// gone where the click landed, and was written at the end of the writing. So a
// key waits until the page has taken the buttons handed before it. Input that
// comes meanwhile is held behind the rest.
void hand_on(GtkShell::Impl& impl, Host& host) {
  // A page that is loading again takes the rest once it has drawn.
  if (!host.view || !host.ready) return;
  while (!host.held.empty()) {
    GdkEvent* event = host.held.front();
    if (is_key(event) && host.buttons_taken < host.buttons_handed) {
      return ask_buttons_seen(new ButtonsAsked{&impl, host.id, host.view, g_get_monotonic_time()});
    }
    host.held.erase(host.held.begin());
    if (host.held_elsewhere && is_pointer(event)) place_on_view(host, event);
    host.handing_over = true;
    send_to_view(host, event);
    host.handing_over = false;
    gdk_event_free(event);
  }
  finish_hand_over(impl, host);
}

void hand_over(GtkShell::Impl& impl, Host& host) {
  // The view follows its own button from here (the replayed press and what
  // comes after it); a release taken by a window move never reaches the window.
  host.top_pressed = false;
  // Neither window moves while it holds input: where the user pressed on the
  // screen is where the press belongs.
  if (host.held_elsewhere) release_left_press(host, host.held);
  hand_on(impl, host);
}

// On the bare window (no view, or one whose page has not drawn): everything
// the user does wakes it, and is held until the page can take it.
gboolean on_window_input(GtkWidget*, GdkEvent* event, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  if (!is_input(event)) return FALSE;
  used(host);
  if (event->type == GDK_BUTTON_PRESS) host.top_pressed = true;
  if (event->type == GDK_BUTTON_RELEASE) host.top_pressed = false;
  if (host.view && host.ready && !host.holding) {
    // The grab of a press made on the bare window keeps the pointer's events
    // on it after the view came: they belong to the view.
    if (is_pointer(event) && event->any.window == gtk_widget_get_window(host.window)) {
      send_to_view(host, event);
      return TRUE;
    }
    return FALSE;  // keys: on to the focused view as usual
  }
  hold(host, event);
  host.holding = true;
  wake(*host.impl, host, WakeReason::Input);
  return TRUE;
}

gboolean on_window_crossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  used(host);
  if (event->type == GDK_ENTER_NOTIFY && host.asleep) wake(*host.impl, host, WakeReason::Input);
  return FALSE;
}

gboolean on_window_focus(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  used(host);
  if (host.asleep) wake(*host.impl, host, WakeReason::Input);
  return FALSE;
}

// Back in sight, its page draws anew: no picture before it has had the time.
gboolean on_window_mapped(GtkWidget*, GdkEvent*, gpointer data) {
  used(*static_cast<Host*>(data));
  return FALSE;
}

void on_view_load(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) tell("loading", *static_cast<Host*>(data));
}

gboolean on_view_input(GtkWidget*, GdkEvent* event, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  if (!is_input(event)) return FALSE;
  used(host);
  if ((host.ready && !host.holding) || host.handing_over) return FALSE;
  hold(host, event);
  host.holding = true;
  return TRUE;
}

// A window that opens with the keyboard focus and no picture (the dashboard)
// is typed into at once, before its page is there to take the keys: they are
// held on the window and handed to the view, in order, once the page has drawn.
gboolean on_early_key(GtkWidget*, GdkEvent* event, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  if (host.ready && !host.holding) return FALSE;
  hold(host, event);
  host.holding = true;
  return TRUE;
}

// --- falling asleep

bool focused(const Host& host) { return gtk_window_is_active(GTK_WINDOW(host.window)); }

// Mapped by the window manager: a window on another desktop is not.
bool shown(const Host& host) {
  GdkWindow* window = gtk_widget_get_window(host.window);
  return window && gdk_window_is_viewable(window) &&
         !(gdk_window_get_state(window) & GDK_WINDOW_STATE_WITHDRAWN);
}

bool sleepers_waiting(const GtkShell::Impl& impl) {
  return std::any_of(impl.waiting.begin(), impl.waiting.end(), [](const Host* host) { return host->expected.has_value(); });
}

bool under_pressure(const GtkShell::Impl& impl) { return live_sleepers(impl) > kLiveViews || sleepers_waiting(impl); }

SleepState state_of(const Host& host) {
  SleepState s;
  s.ready = host.ready;
  s.shown = shown(host);
  s.focused = focused(host);
  s.under_pointer = pointer_over(host);
  s.pressed = host.pressed || host.top_pressed;
  s.holding = host.holding || !host.held_events.empty();
  s.idle = milliseconds((g_get_monotonic_time() - host.used_at) / 1000);
  return s;
}

void give_up_view(GtkShell::Impl& impl, Host& host) {
  forget_page_load(impl, host);
  std::erase(impl.views, &host);
  if (host.content) g_signal_handlers_disconnect_by_data(host.content, &host);
  g_signal_handlers_disconnect_by_data(host.view, &host);
  gtk_widget_destroy(GTK_WIDGET(host.view));
  host.view = nullptr;
  host.content = nullptr;
  host.ready = false;
  host.asleep = true;
  tell("sleep", host);
  gtk_widget_queue_draw(host.window);
  load_next_pages(impl);
}

struct SleepRequest {
  GtkShell::Impl* impl;
  std::uint64_t id;
  unsigned generation;
  std::string state;
};

enum class Taken { Saved, Mismatch, Unsaved };

// Not now: the idle time starts again, so the next try comes a while later.
void sleep_later(Host& host) {
  host.falling_asleep = false;
  used(host);
}

void finish_sleep(GtkShell::Impl& impl, std::uint64_t id, unsigned generation, cairo_surface_t* surface, Taken taken) {
  Host* host = host_by_id(impl, id);
  if (!host || !host->falling_asleep || host->generation != generation || !host->view) {
    if (host && host->generation == generation) host->falling_asleep = false;
    cairo_surface_destroy(surface);
    return;
  }
  host->falling_asleep = false;
  if (taken != Taken::Saved) {
    // A page that had not caught up with its note tries again later; a cache
    // that cannot be written leaves the window its view, as every window had
    // before pictures.
    sleep_later(*host);
    if (taken == Taken::Unsaved) ++host->sleep_failures;
    cairo_surface_destroy(surface);
    return;
  }
  host->sleep_failures = 0;
  if (!may_sleep(state_of(*host), under_pressure(impl))) {
    cairo_surface_destroy(surface);
    return;
  }
  if (host->picture) cairo_surface_destroy(host->picture);
  host->picture = surface;
  give_up_view(impl, *host);
}

// What the view shows on the screen, drawn again into a picture: the same
// frame the window shows (WebKit's own snapshot paints the page anew, with
// text smoothed differently), whatever covers the window.
cairo_surface_t* draw_view(Host& host) {
  // Hidden since it was asked to sleep: its view would draw an empty frame.
  if (!shown(host)) return nullptr;
  GtkWidget* view = GTK_WIDGET(host.view);
  const int scale = gtk_widget_get_scale_factor(view);
  const int width = gtk_widget_get_allocated_width(view), height = gtk_widget_get_allocated_height(view);
  if (width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale);
  cairo_surface_set_device_scale(surface, scale, scale);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(view, cr);
  cairo_destroy(cr);
  cairo_surface_set_device_scale(surface, 1, 1);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  return surface;
}

void take_picture(GtkShell::Impl& impl, Host& host, SleepRequest request) {
  cairo_surface_t* surface = draw_view(host);
  if (!surface) return sleep_later(host);
  // Whether the page showed what the records say, and saving the picture,
  // are for a worker: neither may hold up the windows.
  PictureKeeper keeper = *impl.keeper;
  impl.shell->run_async([&impl, keeper, label = host.label, request = std::move(request), surface] {
    Taken taken = Taken::Mismatch;
    try {
      const auto expected = keeper.expected(label);
      const auto shown = keeper.key_of_page(label, request.state);
      if (expected && shown && *shown == expected->key)
        taken = save_picture(surface, expected->file) ? Taken::Saved : Taken::Unsaved;
    } catch (const std::exception&) {
    }
    impl.shell->post_main([&impl, request, surface, taken] {
      finish_sleep(impl, request.id, request.generation, surface, taken);
    });
  });
}

void on_page_state(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<SleepRequest> request(static_cast<SleepRequest*>(data));
  GtkShell::Impl& impl = *request->impl;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
  std::string state;
  if (value && jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    state = text ? text : "";
    g_free(text);
  }
  if (value) g_object_unref(value);
  Host* host = host_by_id(impl, request->id);
  if (!host || host->generation != request->generation || !host->view) return;
  const auto space = state.find(' ');
  if (space == std::string::npos) {
    // The page is busy (an effect, a save, a menu): another time.
    sleep_later(*host);
    return;
  }
  int scroll = 0;
  std::from_chars(state.data(), state.data() + space, scroll);
  host->writing_scroll = scroll;
  request->state = state.substr(space + 1);
  take_picture(impl, *host, std::move(*request));
}

void fall_asleep(GtkShell::Impl& impl, Host& host) {
  host.falling_asleep = true;
  auto* request = new SleepRequest{&impl, host.id, host.generation, {}};
  webkit_web_view_call_async_javascript_function(host.view, kStateScript, -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_page_state, request);
}

gboolean sleep_clock(gpointer data) {
  auto& impl = *static_cast<GtkShell::Impl*>(data);
  if (!impl.keeper) return G_SOURCE_CONTINUE;
  const bool pressure = under_pressure(impl);
  end_unused_spare(impl, live_sleepers(impl) > 0 || sleepers_waiting(impl));
  if (impl.spare_wanted && impl.loading.empty() && g_get_monotonic_time() - impl.spare_wanted_at >= kSpareAfterUs) {
    keep_spare_page(impl, impl.spare_wanted == 2);
    impl.spare_wanted = 0;
  }
  for (Host* host : std::vector<Host*>(impl.views)) {
    if (!sleeps(*host) || host->falling_asleep) continue;
    if (may_sleep(state_of(*host), pressure)) fall_asleep(impl, *host);
  }
  // Every note asleep and no spare page: nothing to look at until a view comes
  // (sleeper_view_attached starts the clock again), and an idle program wakes for nothing.
  if (!impl.spare && !impl.spare_wanted && live_sleepers(impl) == 0 && !sleepers_waiting(impl)) {
    impl.sleep_clock = 0;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

void start_sleep_clock(GtkShell::Impl& impl) {
  if (!impl.sleep_clock) impl.sleep_clock = g_timeout_add(kSleepClockMs, sleep_clock, &impl);
}

// --- pictures checked against the records

void recheck(GtkShell::Impl& impl, Host& host) {
  if (!impl.keeper) return;
  PictureKeeper keeper = *impl.keeper;
  impl.shell->run_async([&impl, keeper, label = host.label, id = host.id] {
    std::optional<WindowPicture> expected;
    try {
      expected = keeper.expected(label);
    } catch (const std::exception&) {
    }
    impl.shell->post_main([&impl, id, expected] {
      Host* host = host_by_id(impl, id);
      if (!host || !host->expected) return;
      const bool changed = !expected || expected->key != host->expected->key;
      if (expected) host->expected = expected;
      // Only a window that shows its picture needs a new one now; a live
      // view takes its picture when it next falls asleep.
      if (changed && host->asleep) wake(impl, *host, WakeReason::Refresh);
    });
  });
}

}  // namespace

void tell_sleep_log(const char* what, const Host& host) { tell(what, host); }

Host* host_by_id(GtkShell::Impl& impl, std::uint64_t id) {
  auto it = impl.hosts.find(id);
  return it == impl.hosts.end() ? nullptr : it->second;
}

bool start_asleep(GtkShell::Impl& impl, Host& host) {
  host.expected = host.options.picture;
  if (!host.expected) {
    if (host.options.focus_web_view) {
      g_signal_connect(host.window, "key-press-event", G_CALLBACK(on_early_key), &host);
      g_signal_connect(host.window, "key-release-event", G_CALLBACK(on_early_key), &host);
    }
    return false;
  }
  start_sleep_clock(impl);
  gtk_widget_add_events(host.window, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                         GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                                         GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK | GDK_FOCUS_CHANGE_MASK);
  g_signal_connect(host.window, "event", G_CALLBACK(on_window_input), &host);
  g_signal_connect(host.window, "enter-notify-event", G_CALLBACK(on_window_crossing), &host);
  g_signal_connect(host.window, "leave-notify-event", G_CALLBACK(on_window_crossing), &host);
  g_signal_connect(host.window, "focus-in-event", G_CALLBACK(on_window_focus), &host);
  g_signal_connect(host.window, "map-event", G_CALLBACK(on_window_mapped), &host);
  used(host);
  if (host.options.start_awake) return false;
  host.picture = load_picture(host, host.expected->file);
  host.asleep = host.picture != nullptr;
  if (host.asleep) tell("asleep", host);
  return host.asleep;
}

std::size_t live_sleepers(const GtkShell::Impl& impl) {
  return static_cast<std::size_t>(
      std::count_if(impl.views.begin(), impl.views.end(), [](const Host* host) { return host->expected.has_value(); }));
}

void wake(GtkShell::Impl& impl, Host& host, WakeReason reason) {
  used(host);
  ++host.generation;
  host.falling_asleep = false;
  if (!host.asleep) {
    // Already waiting for its view: a more pressing reason moves it up.
    if (reason > host.reason) host.reason = reason;
    return;
  }
  host.asleep = false;
  host.reason = reason;
  tell("wake", host, reason_name(reason));
  queue_page_load(impl, host, wake_address(host.address, host.writing_scroll));
}

void sleeper_view_attached(GtkShell::Impl& impl, Host& host, bool spare) {
  if (!host.expected) return;
  start_sleep_clock(impl);
  tell("view", host, spare ? "spare" : "new");
  host.ready = false;
  host.buttons_handed = host.buttons_taken = 0;
  g_signal_connect(host.view, "event", G_CALLBACK(on_view_input), &host);
  g_signal_connect(host.view, "load-changed", G_CALLBACK(on_view_load), &host);
  // The picture shows through until the page has drawn.
  const GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(host.view, &clear);
}

void sleeper_ready(GtkShell::Impl& impl, Host& host) {
  host.ready = true;
  if (!host.expected) return hand_over(impl, host);
  used(host);
  tell("ready", host);
  drop_picture(host);
  // Made by the clock a while later, not now: the page that just came has the web process first.
  impl.spare_wanted = draws_see_through(host) ? 2 : 1;
  impl.spare_wanted_at = g_get_monotonic_time();
  // The held announcements follow the held input.
  hand_over(impl, host);
}

bool paint_picture(Host& host, cairo_t* cr) {
  if (!host.picture || host.ready) return false;
  const double scale = gtk_widget_get_scale_factor(host.window);
  cairo_save(cr);
  cairo_scale(cr, 1 / scale, 1 / scale);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, host.picture, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  return true;
}

void sleepers_hear(GtkShell::Impl& impl, const EventTarget& about, const std::string& event,
                   const std::string& payload) {
  if (about.action == SleeperAction::Ignore) return;
  if (about.label.empty()) return recheck_pictures(impl);
  for (auto& [id, host] : impl.hosts) {
    if (host->label != about.label || !host->expected) continue;
    if (about.action == SleeperAction::Recheck) {
      if (host->asleep) recheck(impl, *host);
    } else if (!host->ready) {
      host->held_events.emplace_back(event, payload);
      wake(impl, *host, WakeReason::Event);
    } else {
      used(*host);
    }
  }
}

bool held_for_page(const Host& host, const EventTarget& about) {
  return about.action == SleeperAction::Deliver && host.expected && !host.ready && host.label == about.label;
}

void recheck_pictures(GtkShell::Impl& impl) {
  for (auto& [id, host] : impl.hosts)
    if (host->asleep) recheck(impl, *host);
}

namespace {

// Long enough for the window made again (posted behind the one closed, after
// a look at the records) to come under load; a label not opened again by then
// was closed for good.
constexpr guint kLeftInputMs = 5000;

void free_left_input(GtkShell::Impl& impl, GtkShell::Impl::LeftInput& left) {
  if (left.expiry) g_source_remove(std::exchange(left.expiry, 0));
  for (GdkEvent* event : left.held) gdk_event_free(event);
  left.held.clear();
  // Those waiting for the page (the end of the program) hear that it will not come.
  for (auto& then : std::exchange(left.after_held_events, {})) impl.shell->post_main(std::move(then));
}

struct LeftLabel {
  GtkShell::Impl* impl;
  std::string label;
};

gboolean left_input_expired(gpointer data) {
  auto& [impl, label] = *static_cast<LeftLabel*>(data);
  if (auto left = impl->left_input.find(label); left != impl->left_input.end()) {
    left->second.expiry = 0;
    free_left_input(*impl, left->second);
    impl->left_input.erase(left);
  }
  return G_SOURCE_REMOVE;
}

// Focus the user gave the window it replaced, once the window is on the screen.
gboolean on_mapped_to_focus(GtkWidget* window, GdkEvent*, gpointer data) {
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(on_mapped_to_focus), data);
  present_now(*static_cast<Host*>(data));
  return FALSE;
}

}  // namespace

void leave_held_input(GtkShell::Impl& impl, Host& host) {
  const bool focused = gtk_window_is_active(GTK_WINDOW(host.window));
  if (!host.expected || (host.held.empty() && host.held_events.empty() && !focused)) return;
  if (auto old = impl.left_input.find(host.label); old != impl.left_input.end()) {
    free_left_input(impl, old->second);
    impl.left_input.erase(old);
  }
  GtkShell::Impl::LeftInput left;
  left.held = std::exchange(host.held, {});
  left.held_events = std::exchange(host.held_events, {});
  left.after_held_events = std::exchange(host.after_held_events, {});
  left.focused = focused;
  left.expiry = g_timeout_add_full(G_PRIORITY_DEFAULT, kLeftInputMs, left_input_expired,
                                   new LeftLabel{&impl, host.label},
                                   [](gpointer data) { delete static_cast<LeftLabel*>(data); });
  impl.left_input.emplace(host.label, std::move(left));
}

void take_left_input(GtkShell::Impl& impl, Host& host) {
  auto found = impl.left_input.find(host.label);
  if (found == impl.left_input.end()) return;
  GtkShell::Impl::LeftInput left = std::move(found->second);
  impl.left_input.erase(found);
  g_source_remove(std::exchange(left.expiry, 0));
  if (!host.expected) return free_left_input(impl, left);
  if (left.focused) g_signal_connect(host.window, "map-event", G_CALLBACK(on_mapped_to_focus), &host);
  const bool input = !left.held.empty();
  host.held = std::move(left.held);
  host.held_events = std::move(left.held_events);
  host.after_held_events = std::move(left.after_held_events);
  if (host.held.empty() && host.held_events.empty()) return;
  host.holding = input;
  host.held_elsewhere = input;
  tell("took", host, input ? "input" : "event");
  wake(impl, host, input ? WakeReason::Input : WakeReason::Event);
}

void forget_sleeper(Host& host) {
  if (host.picture) cairo_surface_destroy(host.picture);
  host.picture = nullptr;
  for (GdkEvent* event : host.held) gdk_event_free(event);
  host.held.clear();
}

}  // namespace quova
