/*
 * Keeps the shell's whole state in memory for tests: windows by label in creation order, trays,
 * window menus, shortcuts, announcements, dialogs and a virtual clock, all behind one recursive
 * mutex. Tasks posted with post_main or run_async, and timers from run_after, never run on their
 * own; a test runs them with drain or advance, on its own thread. Each handler the code installs
 * is copied under the lock and called after the lock is released, so the handler may call back
 * into the shell. Test-side setters such as fail_next_create, fail_shortcut and set_composited
 * shape what later calls see.
 */
#include "shell/fake_shell.h"

#include <algorithm>

#include "core/error.h"

namespace quova {

namespace {
std::string key_of(std::string_view label) { return std::string(label); }

// Sets a state of the desktop the program follows; the handler hears of a
// change outside the lock, so that it may ask the shell again.
void change_state(std::recursive_mutex& mutex, bool& state, bool value, const std::function<void()>& slot) {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex);
    // Setting the value it already has does nothing, so setting true twice calls the handler once.
    if (state == value) return;
    state = value;
    handler = slot;
  }
  if (handler) handler();
}
}  // namespace

FakeShell::FakeShell(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

void FakeShell::create_window(const WindowOptions& options) {
  std::lock_guard lock(mutex_);
  // The failure set by fail_next_create is used up here, so only the next create fails.
  if (fail_create_) {
    std::string error = *fail_create_;
    fail_create_.reset();
    throw Error(error);
  }
  // A duplicate label throws and leaves the existing window untouched.
  if (windows_.count(options.label)) throw Error("a window labelled `" + options.label + "` already exists");
  FakeWindow w;
  w.options = options;
  w.outer = {options.x, options.y};  // scale 1: logical equals physical
  w.focused = options.focused;
  // Handles count up from next_handle_. A window made while handles are withheld takes no number,
  // so the next handle issued stays the same.
  if (!withhold_handles_) w.handle = next_handle_++;
  windows_.emplace(options.label, std::move(w));
  window_order_.push_back(options.label);
}

bool FakeShell::has_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  return windows_.find(label) != windows_.end();
}

std::vector<std::string> FakeShell::window_labels() {
  std::lock_guard lock(mutex_);
  return window_order_;
}

void FakeShell::close_window(std::string_view label) {
  WindowEventHandler handler;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    // An unknown label sends no Destroyed event.
    if (it == windows_.end()) return;
    windows_.erase(it);
    // window_order_ keeps creation order for window_labels, so it is pruned together with the map.
    window_order_.erase(std::remove(window_order_.begin(), window_order_.end(), label), window_order_.end());
    handler = window_event_handler_;
  }
  if (handler) handler(key_of(label), WindowEvent{WindowEventKind::Destroyed, {}});
}

void FakeShell::show_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(label); it != windows_.end()) it->second.shows++;
}

void FakeShell::focus_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  it->second.focus_requests++;
  // At most one window is focused afterwards, because every other window loses focus.
  for (auto& [l, w] : windows_) w.focused = (l == label);
}

std::optional<PhysicalPoint> FakeShell::outer_position(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second.outer;
}

std::optional<double> FakeShell::scale_factor(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second.scale;
}

bool FakeShell::is_focused(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it != windows_.end() && it->second.focused;
}

void FakeShell::set_inner_size(std::string_view label, double width, double height) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  it->second.options.width = width;
  it->second.options.height = height;
  it->second.inner_size_changes++;
}

std::optional<PhysicalSize> FakeShell::inner_size(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  const FakeWindow& w = it->second;
  // The stored size is logical and scale makes it physical: 300×200 at scale 2 gives 600×400.
  return PhysicalSize{w.options.width * w.scale, w.options.height * w.scale};
}

void FakeShell::set_title(std::string_view label, const std::string& title) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(label); it != windows_.end()) it->second.options.title = title;
}

void FakeShell::move_window(std::string_view label, double x, double y) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  // Takes logical coordinates and stores physical ones: (100, 40) at scale 1.5 becomes (150, 60).
  it->second.outer = {x * it->second.scale, y * it->second.scale};
  it->second.moves++;
}

std::optional<std::uint64_t> FakeShell::native_handle(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second.handle;
}

std::optional<std::string> FakeShell::monitor_name(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second.monitor;
}

bool FakeShell::is_composited() {
  std::lock_guard lock(mutex_);
  return composited_;
}

void FakeShell::set_compositing_handler(std::function<void()> on_change) {
  std::lock_guard lock(mutex_);
  compositing_handler_ = std::move(on_change);
}

// set_composited and set_tray_host both go through change_state, so their handlers fire only when
// the value really changes.
void FakeShell::set_composited(bool composited) { change_state(mutex_, composited_, composited, compositing_handler_); }

void FakeShell::set_window_event_handler(WindowEventHandler handler) {
  std::lock_guard lock(mutex_);
  window_event_handler_ = std::move(handler);
}

void FakeShell::set_invoke_handler(InvokeHandler handler) {
  std::lock_guard lock(mutex_);
  invoke_handler_ = std::move(handler);
}

void FakeShell::announce(std::string_view event, const std::string& payload, std::optional<std::string> target) {
  std::function<void(const Announcement&)> observer;
  Announcement a{std::string(event), payload, std::move(target)};
  {
    std::lock_guard lock(mutex_);
    // Recorded before the observer runs, so the observer already finds it in announcements().
    announcements_.push_back(a);
    observer = observer_;
  }
  if (observer) observer(a);
}

void FakeShell::post_main(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

// Shares one queue with post_main. Newest-first puts each task at the front, so the next drain
// runs the latest worker before earlier workers and before queued main tasks.
void FakeShell::run_async(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (workers_newest_first_) {
    tasks_.push_front(std::move(task));
  } else {
    tasks_.push_back(std::move(task));
  }
}

void FakeShell::run_workers_newest_first(bool newest_first) {
  std::lock_guard lock(mutex_);
  workers_newest_first_ = newest_first;
}

void FakeShell::ask_pages(std::string_view request, std::function<void()> answered) {
  std::function<void(const std::string&, std::function<void()>)> pages;
  {
    std::lock_guard lock(mutex_);
    asks_.emplace_back(request);
    pages = pages_;
  }
  // With no pages handler, the request counts as answered at once, on this thread.
  if (pages) {
    pages(std::string(request), std::move(answered));
  } else {
    answered();
  }
}

void FakeShell::on_ask(std::function<void(const std::string&, std::function<void()>)> pages) {
  std::lock_guard lock(mutex_);
  pages_ = std::move(pages);
}

std::vector<std::string> FakeShell::asks() {
  std::lock_guard lock(mutex_);
  return asks_;
}

void FakeShell::set_end_request_handler(std::function<void()> on_request) {
  std::lock_guard lock(mutex_);
  end_request_handler_ = std::move(on_request);
}

void FakeShell::request_end() {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    handler = end_request_handler_;
  }
  // With no handler, exit here is this class's own, which throws ExitRequested{0} instead of
  // ending the process.
  if (!handler) exit(0);
  handler();
}

void FakeShell::run_after(std::chrono::milliseconds delay, std::function<void()> task) {
  std::lock_guard lock(mutex_);
  // Due at the virtual clock plus the delay; the sequence number orders timers that fall due
  // together by the order they were set.
  timers_.push_back(Timer{clock_ms_ + delay.count(), timer_seq_++, std::move(task)});
}

// Main-thread tasks run only when the test drains, on the draining thread, so
// there is nothing to wait for.
void FakeShell::flush_main() {}

void FakeShell::start_thread(std::string name, std::function<void()>) {
  std::lock_guard lock(mutex_);
  // Only the name is kept; the thread's body never runs.
  threads_.push_back(std::move(name));
}

void FakeShell::file_dialog(const std::string&, FileDialogRequest request, DialogAnswer answer) {
  std::optional<std::string> path;
  {
    std::lock_guard lock(mutex_);
    dialogs_.push_back(std::move(request));
    // Answers queued with answer_next_dialog are used one per dialog, in order. With none queued,
    // the dialog answers none, as if cancelled.
    if (!dialog_answers_.empty()) {
      path = std::move(dialog_answers_.front());
      dialog_answers_.pop_front();
    }
  }
  // The answer runs synchronously, after the lock is released.
  answer(std::move(path));
}

void FakeShell::answer_next_dialog(std::optional<std::string> path) {
  std::lock_guard lock(mutex_);
  dialog_answers_.push_back(std::move(path));
}

std::vector<FileDialogRequest> FakeShell::dialogs() {
  std::lock_guard lock(mutex_);
  return dialogs_;
}

std::vector<std::string> FakeShell::started_threads() {
  std::lock_guard lock(mutex_);
  return threads_;
}

void FakeShell::set_picture_keeper(PictureKeeper keeper) {
  std::lock_guard lock(mutex_);
  picture_keeper_ = std::move(keeper);
}

void FakeShell::refresh_pictures() {
  std::lock_guard lock(mutex_);
  // Only counted; picture_refreshes reports the total.
  ++picture_refreshes_;
}

std::optional<PictureKeeper> FakeShell::picture_keeper() {
  std::lock_guard lock(mutex_);
  return picture_keeper_;
}

int FakeShell::picture_refreshes() {
  std::lock_guard lock(mutex_);
  return picture_refreshes_;
}

// The cache beside the data folder, so that a test's one temporary folder holds both.
std::filesystem::path FakeShell::app_cache_dir() { return app_data_dir() / "cache-home"; }

std::filesystem::path FakeShell::app_data_dir() {
  std::lock_guard lock(mutex_);
  // An empty data folder given at construction makes this method, and app_cache_dir through it,
  // throw.
  if (data_dir_.empty()) throw Error("no application data folder");
  return data_dir_;
}

void FakeShell::build_tray(TrayIcon icon) {
  std::lock_guard lock(mutex_);
  // Unlike fail_next_create, a tray failure stays set, so every later build throws.
  if (fail_tray_) throw Error(*fail_tray_);
  std::string id = icon.id;
  // A tray with the same id replaces the earlier one.
  trays_[id] = std::move(icon);
}

bool FakeShell::has_tray(std::string_view id) {
  std::lock_guard lock(mutex_);
  return trays_.find(id) != trays_.end();
}

void FakeShell::set_tray_menu(std::string_view id, const TrayMenu& menu) {
  std::lock_guard lock(mutex_);
  if (auto it = trays_.find(id); it != trays_.end()) it->second.menu = menu;
}

bool FakeShell::tray_host_present() {
  std::lock_guard lock(mutex_);
  return tray_host_;
}

void FakeShell::set_tray_host_handler(std::function<void()> on_change) {
  std::lock_guard lock(mutex_);
  tray_host_handler_ = std::move(on_change);
}

void FakeShell::set_tray_host(bool present) { change_state(mutex_, tray_host_, present, tray_host_handler_); }

void FakeShell::set_window_menu(std::string_view label, const TrayMenu& menu,
                                std::function<void(const std::string& item_id)> on_choice) {
  std::lock_guard lock(mutex_);
  window_menus_[std::string(label)] = {menu, std::move(on_choice)};
}

TrayMenu FakeShell::window_menu(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = window_menus_.find(label);
  return it == window_menus_.end() ? TrayMenu{} : it->second.menu;
}

namespace {
bool holds_item(const TrayMenu& menu, const std::string& id) {
  for (const auto& entry : menu) {
    // A submenu is searched through its children only, so the submenu's own id is never found.
    if (entry.kind == TrayMenuItem::Kind::Submenu ? holds_item(entry.children, id) : entry.id == id) return true;
  }
  return false;
}
}  // namespace

bool FakeShell::choose_window_menu_item(std::string_view label, const std::string& item_id) {
  std::function<void(const std::string&)> on_choice;
  {
    std::lock_guard lock(mutex_);
    auto it = window_menus_.find(label);
    // An unknown label, or an item not in that label's menu, returns false without calling
    // anything.
    if (it == window_menus_.end() || !holds_item(it->second.menu, item_id)) return false;
    on_choice = it->second.on_choice;
  }
  if (on_choice) on_choice(item_id);
  return true;
}

void FakeShell::clear_shortcuts() {
  std::lock_guard lock(mutex_);
  shortcuts_.clear();
}

void FakeShell::register_shortcut(const std::string& chord, std::function<void()> on_press) {
  std::lock_guard lock(mutex_);
  // A chord set by fail_shortcut fails on every attempt. Any other chord replaces an earlier
  // handler registered for the same chord.
  if (std::find(failing_shortcuts_.begin(), failing_shortcuts_.end(), chord) != failing_shortcuts_.end())
    throw Error("taken by another program");
  shortcuts_[chord] = std::move(on_press);
}

void FakeShell::set_launch_at_login(bool enabled) {
  std::lock_guard lock(mutex_);
  // A launch-at-login failure stays set and makes both reading and writing throw.
  if (fail_launch_at_login_) throw Error(*fail_launch_at_login_);
  launch_at_login_ = enabled;
}

bool FakeShell::launch_at_login() {
  std::lock_guard lock(mutex_);
  if (fail_launch_at_login_) throw Error(*fail_launch_at_login_);
  return launch_at_login_;
}

// Throws instead of ending the process, so a test can catch the exit code.
void FakeShell::exit(int code) { throw ExitRequested{code}; }

// Pops one task under the lock; the task runs outside it, so it may post more tasks.
std::optional<std::function<void()>> FakeShell::next_task() {
  std::lock_guard lock(mutex_);
  if (tasks_.empty()) return std::nullopt;
  auto task = std::move(tasks_.front());
  tasks_.pop_front();
  return task;
}

std::size_t FakeShell::drain() {
  std::size_t ran = 0;
  // Tasks posted while draining run in this same call, and the count includes them.
  while (auto task = next_task()) {
    (*task)();
    ++ran;
  }
  return ran;
}

void FakeShell::advance(std::chrono::milliseconds by) {
  std::int64_t until;
  {
    std::lock_guard lock(mutex_);
    until = clock_ms_ + by.count();
  }
  // Work already queued runs before any timer does.
  drain();
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      // Earliest due time first, ties broken by sequence. Example: clock at 0, timers due at 50
      // and 100, advance(120). The 50 timer runs at clock 50; a timer it sets with 30 ms is due at
      // 80, so it runs before the 100 one. The clock ends at 120.
      auto due = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
      });
      if (due == timers_.end() || due->due > until) {
        clock_ms_ = until;
        break;
      }
      // Keeps the clock from moving backward, even for a timer that was due earlier.
      clock_ms_ = std::max(clock_ms_, due->due);
      task = std::move(due->task);
      timers_.erase(due);
    }
    // The timer runs outside the lock, and the tasks it posts drain before the next timer is
    // chosen.
    task();
    drain();
  }
}

std::int64_t FakeShell::clock_ms() {
  std::lock_guard lock(mutex_);
  return clock_ms_;
}

std::size_t FakeShell::pending_timers() {
  std::lock_guard lock(mutex_);
  return timers_.size();
}

std::optional<Reply> FakeShell::invoke(const std::string& caller, const std::string& command, Json args) {
  InvokeHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = invoke_handler_;
  }
  // The reply lives in shared storage, so a responder that is copied and called later still writes
  // to a live object.
  auto reply = std::make_shared<std::optional<Reply>>();
  Responder respond = [reply](Reply r) { *reply = std::move(r); };
  // The handler's return value says whether it took the command; a missing handler or false gives
  // the not-found error.
  bool handled = handler && handler(Invocation{command, std::move(args), caller}, respond);
  if (!handled) return Reply::error("Command " + command + " not found");
  // Queued tasks run before the reply is read, so a command answered from a task still gets its
  // reply; a command never answered gives none.
  drain();
  return std::move(*reply);
}

void FakeShell::fire_window_event(const std::string& label, const WindowEvent& event) {
  WindowEventHandler handler;
  {
    std::lock_guard lock(mutex_);
    if (auto it = windows_.find(label); it != windows_.end()) {
      // The shell's record follows the event before the handler sees it, and Focused takes focus
      // from every other window.
      if (event.kind == WindowEventKind::Moved) it->second.outer = event.position;
      if (event.kind == WindowEventKind::Focused) {
        for (auto& [l, w] : windows_) w.focused = (l == label);
      }
      if (event.kind == WindowEventKind::Unfocused) it->second.focused = false;
    }
    handler = window_event_handler_;
  }
  // For an unknown label nothing changes, but the handler is still told.
  if (handler) handler(label, event);
}

std::optional<FakeWindow> FakeShell::window(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

std::vector<Announcement> FakeShell::announcements() {
  std::lock_guard lock(mutex_);
  return announcements_;
}

std::vector<Announcement> FakeShell::take_announcements() {
  std::lock_guard lock(mutex_);
  // Returns what was recorded and empties the record, so the next take sees only newer
  // announcements.
  return std::exchange(announcements_, {});
}

std::vector<std::string> FakeShell::shortcuts() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& [chord, fn] : shortcuts_) out.push_back(chord);
  return out;
}

bool FakeShell::press_shortcut(const std::string& chord) {
  std::function<void()> on_press;
  {
    std::lock_guard lock(mutex_);
    auto it = shortcuts_.find(chord);
    // An unregistered chord returns false. A registered one runs its handler on the caller's
    // thread, outside the lock.
    if (it == shortcuts_.end()) return false;
    on_press = it->second;
  }
  if (on_press) on_press();
  return true;
}

std::optional<TrayIcon> FakeShell::tray(std::string_view id) {
  std::lock_guard lock(mutex_);
  auto it = trays_.find(id);
  if (it == trays_.end()) return std::nullopt;
  return it->second;
}

void FakeShell::set_focused(std::string_view label, bool focused) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(label); it != windows_.end()) it->second.focused = focused;
}

void FakeShell::set_outer_position(std::string_view label, PhysicalPoint physical) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(label); it != windows_.end()) it->second.outer = physical;
}

void FakeShell::set_scale(std::string_view label, double scale) {
  std::lock_guard lock(mutex_);
  // Affects later move_window and inner_size calls; the stored outer position is not rescaled.
  if (auto it = windows_.find(label); it != windows_.end()) it->second.scale = scale;
}

void FakeShell::set_monitor(std::string_view label, std::optional<std::string> name) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(label); it != windows_.end()) it->second.monitor = std::move(name);
}

void FakeShell::fail_next_create(std::string error) {
  std::lock_guard lock(mutex_);
  fail_create_ = std::move(error);
}

void FakeShell::withhold_handles(bool withhold) {
  std::lock_guard lock(mutex_);
  withhold_handles_ = withhold;
}

void FakeShell::fail_shortcut(std::string chord) {
  std::lock_guard lock(mutex_);
  failing_shortcuts_.push_back(std::move(chord));
}

void FakeShell::fail_tray(std::string error) {
  std::lock_guard lock(mutex_);
  fail_tray_ = std::move(error);
}

void FakeShell::fail_launch_at_login(std::string error) {
  std::lock_guard lock(mutex_);
  fail_launch_at_login_ = std::move(error);
}

void FakeShell::on_announce(std::function<void(const Announcement&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

}  // namespace quova
