#include "shell/gtk/gtk_shell.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <system_error>
#include <thread>
#include <utility>

#include <X11/Xlib.h>
#include <glib-unix.h>
#include <unistd.h>

#include "core/error.h"
#include "core/stable_digest.h"
#include "shell/autostart.h"
#include "shell/desktop_paths.h"
#include "shell/gtk/gtk_shell_impl.h"
#include "shell/invoke_key.h"

namespace quova {

namespace {

std::size_t worker_count() {
  unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores, 2, 4);
}

// Mesa keeps its shader cache under ~/.cache unless told otherwise; the
// program's files belong in its own folder. The web process reads how to paint
// from its environment, which it inherits from this one. A value the user set
// is kept.
void prepare_environment(const std::filesystem::path& data_dir, DrawingMode drawing) {
  const auto mesa = data_dir / "cache" / "mesa";
  std::error_code ec;
  std::filesystem::create_directories(mesa, ec);  // Mesa makes only the last folder
  ::setenv("MESA_SHADER_CACHE_DIR", mesa.c_str(), 0);
  if (drawing == DrawingMode::SkiaCpu) {
    ::setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
    ::setenv("WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1", 0);
  }
}

// Docks and launchers match windows to the desktop entry by WM_CLASS, whose
// two halves GTK takes from the program's name and class: both carry the
// application id that the entry is named after (and names in StartupWMClass).
void name_the_program() {
  g_set_prgname(kAppId);
  g_set_application_name("Quova Notes");
}

}  // namespace

GtkShell::GtkShell(int& argc, char**& argv, GtkShellOptions options)
    : main_thread_(std::this_thread::get_id()),
      options_(options),
      channel_(new_invoke_key()),
      runner_(worker_count()) {
  const auto data_dir = app_data_dir();
  prepare_environment(data_dir, options_.drawing);
  // Other threads ask X about windows and the pointer through their own connections.
  XInitThreads();
  // Layers, desktops and key grabs need X11; on Wayland this runs through XWayland.
  gdk_set_allowed_backends("x11");
  name_the_program();
  if (!gtk_init_check(&argc, &argv)) {
    const char* display = std::getenv("DISPLAY");
    throw Error(std::string("cannot open the X display") + (display ? std::string(" ") + display : ""));
  }
  // GTK's start-up makes the class from the program name, capitalised.
  gdk_set_program_class(kAppId);
  impl_ = std::make_unique<Impl>();
  impl_->shell = this;
  impl_->see_through_compositing = options_.drawing != DrawingMode::Software;
  impl_->keys = std::make_unique<GlobalKeys>();
  impl_->tray_hosts = std::make_unique<TrayHosts>([this] { tray_hosts_changed(); });
  add_shell_functions();
  GdkScreen* screen = gdk_screen_get_default();
  composited_ = gdk_screen_is_composited(screen);
  g_signal_connect(screen, "composited-changed", G_CALLBACK(+[](GdkScreen* s, gpointer self) {
                     static_cast<GtkShell*>(self)->compositing_changed(gdk_screen_is_composited(s));
                   }),
                   this);
}

// The handler is copied out under the lock, so a handler may set another.
bool GtkShell::call_handler(const std::function<void()>& slot, const char* what) {
  std::function<void()> handler;
  {
    std::lock_guard lock(handler_mutex_);
    handler = slot;
  }
  if (!handler) return false;
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quova-notes: %s failed: %s\n", what, error_text(e).c_str());
    return false;
  }
}

void GtkShell::compositing_changed(bool composited) {
  composited_ = composited;
  call_handler(compositing_handler_, "a compositing change");
}

void GtkShell::set_picture_keeper(PictureKeeper keeper) {
  run_on_main([&] { impl_->keeper = std::move(keeper); });
}

void GtkShell::refresh_pictures() {
  post_main([this] { recheck_pictures(*impl_); });
}

// The embedded files' names carry their content's hash, and their sizes
// change with them: together they stand for the pages' look.
std::string GtkShell::look_stamp() {
  StableDigest digest;
  for (const EmbeddedFile& file : embedded_pages()) digest.mix(file.path).mix(std::to_string(file.size));
  return digest.hex();
}

void GtkShell::set_compositing_handler(std::function<void()> on_change) {
  std::lock_guard lock(handler_mutex_);
  compositing_handler_ = std::move(on_change);
}

GtkShell::~GtkShell() = default;

void GtkShell::run(std::function<void()> setup) {
  post_main([this, setup = std::move(setup)] {
    try {
      setup();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "error while starting Quova Notes: %s\n", error_text(e).c_str());
      exit(101);
    } catch (...) {
      std::fprintf(stderr, "error while starting Quova Notes\n");
      exit(101);
    }
  });
  // The session's end (or a Ctrl+C) ends the program the way its Quit does,
  // through the handler, so nothing waiting to be saved is lost.
  for (int signal_number : {SIGTERM, SIGINT}) {
    g_unix_signal_add(
        signal_number,
        [](gpointer self) -> gboolean {
          static_cast<GtkShell*>(self)->end_requested();
          return G_SOURCE_CONTINUE;
        },
        this);
  }
  // Closing the last window does not end the program: only exit() does.
  for (;;) gtk_main();
}

void GtkShell::set_end_request_handler(std::function<void()> on_request) {
  std::lock_guard lock(handler_mutex_);
  end_request_handler_ = std::move(on_request);
}

void GtkShell::end_requested() {
  // Without a handler, or with one that failed, the program ends at once.
  if (!call_handler(end_request_handler_, "ending the program")) exit(0);
}

void GtkShell::exit(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Worker and timer threads may be mid-task: end without running destructors under them.
  ::_exit(code);
}

// --- threads and time

void GtkShell::post_main(std::function<void()> task) {
  bool schedule = false;
  {
    std::lock_guard lock(queue_mutex_);
    main_queue_.push_back(std::move(task));
    schedule = !std::exchange(queue_scheduled_, true);
  }
  if (schedule) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer self) -> gboolean {
          static_cast<GtkShell*>(self)->run_main_queue();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
  }
}

// One idle source runs the whole queue, so tasks keep the order they were posted in.
void GtkShell::run_main_queue() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(queue_mutex_);
      if (main_queue_.empty()) {
        queue_scheduled_ = false;
        return;
      }
      task = std::move(main_queue_.front());
      main_queue_.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quova-notes: a main-thread task failed: %s\n", error_text(e).c_str());
    } catch (...) {
      std::fprintf(stderr, "quova-notes: a main-thread task failed\n");
    }
  }
}

void GtkShell::run_on_main(const std::function<void()>& task) {
  if (on_main_thread()) return task();
  std::promise<void> done;
  post_main([&] {
    try {
      task();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  done.get_future().get();
}

void GtkShell::run_async(std::function<void()> task) { runner_.run_async(std::move(task)); }

void GtkShell::run_after(std::chrono::milliseconds delay, std::function<void()> task) {
  runner_.run_after(delay, std::move(task));
}

void GtkShell::flush_main() {
  run_on_main([] {});
}

void GtkShell::start_thread(std::string name, std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& e) {
    throw Error::wrap("starting the " + name + " thread", e);
  }
}

// --- pages

void GtkShell::set_invoke_handler(InvokeHandler handler) { channel_.set_handler(std::move(handler)); }

void GtkShell::announce(std::string_view event, const std::string& payload, std::optional<std::string> target) {
  if (!g_utf8_validate(payload.data(), static_cast<gssize>(payload.size()), nullptr)) return;
  post_main([this, event = std::string(event), payload, target = std::move(target)] {
    const EventTarget about = event_target(event, payload);
    sleepers_hear(*impl_, about, event, payload);
    for (Host* host : impl_->views) {
      if (target && host->label != *target) continue;
      if (held_for_page(*host, about)) continue;
      GVariantDict args;
      g_variant_dict_init(&args, nullptr);
      g_variant_dict_insert(&args, "name", "s", event.c_str());
      g_variant_dict_insert(&args, "payload", "s", payload.c_str());
      webkit_web_view_call_async_javascript_function(
          host->view, "if (window.__quovaEvent) window.__quovaEvent(name, payload);", -1,
          g_variant_dict_end(&args), nullptr, nullptr, nullptr, nullptr, nullptr);
    }
  });
}

namespace {

// Counts the pages still to answer; the last answer calls `answered`.
struct PageAnswers {
  std::size_t waiting;
  std::function<void()> answered;
  void one_answered() {
    if (--waiting == 0 && answered) std::exchange(answered, nullptr)();
  }
};

void page_answered(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(data));
  // A page that failed (or went away) has answered as well as it ever will.
  if (JSCValue* value =
          webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
    g_object_unref(value);
  }
  (*done)();
}

void ask_page(GtkShell::Host& host, const std::string& request, std::function<void()> done) {
  if (!host.view) return done();
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "name", "s", request.c_str());
  // The page answers once it has also seen every key handed to it before it was asked.
  g_variant_dict_insert(&args, "keys", "u", host.keys.handed());
  webkit_web_view_call_async_javascript_function(
      host.view, "return window.__quovaAsk ? window.__quovaAsk(name, keys) : null;", -1, g_variant_dict_end(&args),
      nullptr, nullptr, nullptr, page_answered, new std::function<void()>(std::move(done)));
}

}  // namespace

// The page's __quovaAsk returns a promise that settles once its handlers have
// done what was asked; WebKit waits for it before it calls back. A window
// holding input for a page still to come (a note woken by a click and typed
// into at once) is asked once that input has been handed to its page. Asked
// at idle priority: input already on its way from the X server (keys typed
// just before the request) is taken first, by whichever window it is for.
void GtkShell::ask_pages(std::string_view request, std::function<void()> answered) {
  struct Ask {
    GtkShell* shell;
    std::string request;
    std::function<void()> answered;
  };
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto& ask = *static_cast<Ask*>(data);
        ask.shell->ask_pages_now(ask.request, std::move(ask.answered));
        return G_SOURCE_REMOVE;
      },
      new Ask{this, std::string(request), std::move(answered)}, [](gpointer data) { delete static_cast<Ask*>(data); });
}

void GtkShell::ask_pages_now(const std::string& request, std::function<void()> answered) {
  std::vector<Host*> asked_now;
  std::vector<Host*> asked_later;
  for (const auto& [id, host] : impl_->hosts) {
    if (host->holding) asked_later.push_back(host);
  }
  for (Host* host : impl_->views) {
    if (!host->holding) asked_now.push_back(host);
  }
  auto answers =
      std::make_shared<PageAnswers>(PageAnswers{asked_now.size() + asked_later.size() + 1, std::move(answered)});
  for (Host* host : asked_now) ask_page(*host, request, [answers] { answers->one_answered(); });
  for (Host* host : asked_later) {
    ++impl_->asks_after_held_input;
    host->after_held_events.push_back([this, label = host->label, request, answers] {
      auto done = [this, answers] {
        --impl_->asks_after_held_input;
        answers->one_answered();
      };
      if (Host* now = host_of(label)) return ask_page(*now, request, done);
      done();
    });
  }
  answers->one_answered();  // the views were all asked
}

bool GtkShell::input_on_its_way() {
  bool on_its_way = false;
  run_on_main([&] {
    on_its_way = impl_->asks_after_held_input > 0 ||
                 std::any_of(impl_->hosts.begin(), impl_->hosts.end(),
                             [](const auto& entry) { return entry.second->holding; });
  });
  return on_its_way;
}

// Posted after the announcements made before it, so a sleeping window already
// holds them when this runs.
void GtkShell::after_events_reach_page(std::string_view label, std::function<void()> then) {
  post_main([this, label = std::string(label), then = std::move(then)]() mutable {
    Host* host = host_of(label);
    if (host && !host->held_events.empty()) return host->after_held_events.push_back(std::move(then));
    then();
  });
}

void GtkShell::set_window_event_handler(WindowEventHandler handler) {
  std::lock_guard lock(handler_mutex_);
  window_event_handler_ = std::move(handler);
}

void GtkShell::fire_window_event(const std::string& label, const WindowEvent& event) {
  WindowEventHandler handler;
  {
    std::lock_guard lock(handler_mutex_);
    handler = window_event_handler_;
  }
  if (!handler) return;
  try {
    handler(label, event);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quova-notes: a window event handler failed: %s\n", error_text(e).c_str());
  }
}

// --- the rest of the desktop

std::filesystem::path GtkShell::app_data_dir() { return app_data_dir_from(process_env()); }

std::filesystem::path GtkShell::app_cache_dir() { return app_cache_dir_from(process_env()); }

void GtkShell::build_tray(TrayIcon icon) {
  run_on_main([&] {
    auto tray = std::make_unique<Tray>(icon.id, icon.png, icon.tooltip, icon.menu, icon.on_menu_event,
                                       app_data_dir() / "icons");
    impl_->trays[icon.id] = std::move(tray);
  });
  std::lock_guard lock(tray_mutex_);
  tray_ids_.insert(icon.id);
}

bool GtkShell::has_tray(std::string_view id) {
  std::lock_guard lock(tray_mutex_);
  return tray_ids_.find(id) != tray_ids_.end();
}

// Posted, not waited for: a refresh may come from any thread that announces a
// change, and of two refreshes the later one wins.
void GtkShell::set_tray_menu(std::string_view id, const TrayMenu& menu) {
  post_main([this, id = std::string(id), menu] {
    if (auto it = impl_->trays.find(id); it != impl_->trays.end()) it->second->set_menu(menu);
  });
}

bool GtkShell::tray_host_present() { return impl_->tray_hosts->present(); }

void GtkShell::set_tray_host_handler(std::function<void()> on_change) {
  std::lock_guard lock(handler_mutex_);
  tray_host_handler_ = std::move(on_change);
}

void GtkShell::tray_hosts_changed() { call_handler(tray_host_handler_, "following the tray host"); }

void GtkShell::clear_shortcuts() {
  run_on_main([&] { impl_->keys->clear(); });
}

void GtkShell::register_shortcut(const std::string& chord, std::function<void()> on_press) {
  run_on_main([&] { impl_->keys->add(chord, on_press); });
}

void GtkShell::set_launch_at_login(bool enabled) {
  set_autostart(autostart_dir_from(process_env()), running_program(), enabled);
}

bool GtkShell::launch_at_login() { return autostart_enabled(autostart_dir_from(process_env()), running_program()); }

}  // namespace quova
