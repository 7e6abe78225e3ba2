#pragma once
// An in-memory shell for tests and the dev host. Deterministic: main-thread
// closures, worker tasks and due timers all run on the thread that calls
// drain() or advance(), in the order they were asked for. Safe to call from
// any thread.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace quova {

struct FakeWindow {
  WindowOptions options;
  PhysicalPoint outer;  // physical pixels
  double scale = 1.0;
  bool focused = false;
  std::optional<std::uint64_t> handle;
  std::optional<std::string> monitor;
  int inner_size_changes = 0;
  int moves = 0;
  int shows = 0;
  int focus_requests = 0;
};

struct Announcement {
  std::string event;
  std::string payload;  // compact JSON
  std::optional<std::string> target;
  bool operator==(const Announcement&) const = default;
};

// Thrown by exit(), so a test can see the code.
struct ExitRequested {
  int code;
};

class FakeShell : public Shell {
 public:
  explicit FakeShell(std::filesystem::path data_dir = {});

  // --- Shell
  void create_window(const WindowOptions& options) override;
  bool has_window(std::string_view label) override;
  std::vector<std::string> window_labels() override;
  void close_window(std::string_view label) override;
  void show_window(std::string_view label) override;
  void focus_window(std::string_view label) override;
  std::optional<PhysicalPoint> outer_position(std::string_view label) override;
  std::optional<double> scale_factor(std::string_view label) override;
  bool is_focused(std::string_view label) override;
  void set_inner_size(std::string_view label, double width, double height) override;
  std::optional<PhysicalSize> inner_size(std::string_view label) override;
  void set_title(std::string_view label, const std::string& title) override;
  void move_window(std::string_view label, double x, double y) override;
  std::optional<std::uint64_t> native_handle(std::string_view label) override;
  std::optional<std::string> monitor_name(std::string_view label) override;
  void set_window_event_handler(WindowEventHandler handler) override;
  bool is_composited() override;
  void set_compositing_handler(std::function<void()> on_change) override;
  void set_picture_keeper(PictureKeeper keeper) override;
  void refresh_pictures() override;
  std::string look_stamp() override { return "fake-look"; }
  void set_invoke_handler(InvokeHandler handler) override;
  void announce(std::string_view event, const std::string& payload,
                std::optional<std::string> target) override;
  void post_main(std::function<void()> task) override;
  void run_async(std::function<void()> task) override;
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  // Nothing paints here: the task runs at once, in the order of the calls.
  void after_first_paint(std::function<void()> task) override { task(); }
  void flush_main() override;
  void start_thread(std::string name, std::function<void()> body) override;
  std::filesystem::path app_data_dir() override;
  std::filesystem::path app_cache_dir() override;
  void build_tray(TrayIcon icon) override;
  bool has_tray(std::string_view id) override;
  void set_tray_menu(std::string_view id, const TrayMenu& menu) override;
  bool tray_host_present() override;
  void set_tray_host_handler(std::function<void()> on_change) override;
  void set_window_menu(std::string_view label, const TrayMenu& menu,
                       std::function<void(const std::string& item_id)> on_choice) override;
  void clear_shortcuts() override;
  void register_shortcut(const std::string& chord, std::function<void()> on_press) override;
  void file_dialog(const std::string& parent, FileDialogRequest request, DialogAnswer answer) override;
  void set_launch_at_login(bool enabled) override;
  bool launch_at_login() override;
  [[noreturn]] void exit(int code) override;
  void ask_pages(std::string_view request, std::function<void()> answered) override;
  bool input_on_its_way() override { return input_on_its_way_; }
  // Its pages never sleep: `then` runs at once.
  void after_events_reach_page(std::string_view, std::function<void()> then) override { then(); }
  void set_end_request_handler(std::function<void()> on_request) override;

  // --- driving it
  // Runs pending main-thread closures and worker tasks (and what they post)
  // until none is left; returns how many ran.
  std::size_t drain();
  // Moves the fake clock forward, running each timer when it falls due (in due
  // order) and draining after each.
  void advance(std::chrono::milliseconds by);
  std::int64_t clock_ms();
  // Timers asked for and not yet run.
  std::size_t pending_timers();
  // Delivers a page call as if the window `caller` made it; drains, then returns
  // the reply (none when the handler did not answer).
  std::optional<Reply> invoke(const std::string& caller, const std::string& command, Json args);
  // Sends a window event to the installed handler (on this thread, as the main thread).
  void fire_window_event(const std::string& label, const WindowEvent& event);

  // --- looking at it
  std::optional<PictureKeeper> picture_keeper();
  int picture_refreshes();
  std::optional<FakeWindow> window(std::string_view label);
  std::vector<Announcement> announcements();
  std::vector<Announcement> take_announcements();  // and forget them
  std::vector<std::string> shortcuts();
  // Presses a registered chord as the user would (on this thread, as the main
  // thread); false when no such chord is registered.
  bool press_shortcut(const std::string& chord);
  std::optional<TrayIcon> tray(std::string_view id);
  // The menu bar described for the label (empty: none).
  TrayMenu window_menu(std::string_view label);
  // Chooses an item of that menu bar as the user would (on this thread, as the
  // main thread); false when the bar has no such item.
  bool choose_window_menu_item(std::string_view label, const std::string& item_id);
  // The next dialog answers `path` (none: cancelled); without an answer set, dialogs cancel.
  void answer_next_dialog(std::optional<std::string> path);
  std::vector<FileDialogRequest> dialogs();  // every dialog asked for, in order
  // Names of the threads asked for; their bodies never run here.
  std::vector<std::string> started_threads();
  // Every request put to the pages, in order.
  std::vector<std::string> asks();
  // The system asks the program to end: the installed handler runs (on this
  // thread, as the main thread); without one, exit(0).
  void request_end();

  // --- shaping it
  void set_focused(std::string_view label, bool focused);
  // A compositing manager starts (true, the start) or stops; the handler hears of a change.
  void set_composited(bool composited);
  // A tray host starts (true, the start) or stops; the handler hears of a change.
  void set_tray_host(bool present);
  void set_outer_position(std::string_view label, PhysicalPoint physical);
  void set_scale(std::string_view label, double scale);
  void set_monitor(std::string_view label, std::optional<std::string> name);
  void fail_next_create(std::string error);              // the next create_window throws it
  void withhold_handles(bool withhold);                  // new windows get no native handle
  void fail_shortcut(std::string chord);                 // registering it throws
  void fail_tray(std::string error);                     // build_tray throws it
  void fail_launch_at_login(std::string error);          // asking or changing it throws
  // Observes announcements as they are made (the dev host prints them).
  void on_announce(std::function<void(const Announcement&)> observer);
  // Plays the pages asked by ask_pages: `pages` gets the request and the
  // callback to call once they have answered. Without it, pages answer at once.
  void on_ask(std::function<void(const std::string& request, std::function<void()> answered)> pages);
  // A window holds input for a page still to come (input_on_its_way).
  void hold_input(bool holding) { input_on_its_way_ = holding; }
  // Worker tasks run newest first, as a busy pool may run them, while
  // main-thread closures keep their order among themselves.
  void run_workers_newest_first(bool newest_first);

 private:
  struct Timer {
    std::int64_t due;
    std::uint64_t seq;
    std::function<void()> task;
  };
  std::optional<std::function<void()>> next_task();

  std::recursive_mutex mutex_;
  std::filesystem::path data_dir_;
  std::map<std::string, FakeWindow, std::less<>> windows_;
  std::vector<std::string> window_order_;
  std::vector<Announcement> announcements_;
  std::function<void(const Announcement&)> observer_;
  std::deque<std::function<void()>> tasks_;
  std::vector<Timer> timers_;
  std::uint64_t timer_seq_ = 0;
  std::int64_t clock_ms_ = 0;
  std::uint64_t next_handle_ = 0x1000;
  bool withhold_handles_ = false;
  std::optional<std::string> fail_create_;
  std::optional<std::string> fail_tray_;
  std::vector<std::string> failing_shortcuts_;
  std::map<std::string, std::function<void()>> shortcuts_;
  std::map<std::string, TrayIcon, std::less<>> trays_;
  bool tray_host_ = true;
  std::function<void()> tray_host_handler_;
  struct DescribedMenu {
    TrayMenu menu;
    std::function<void(const std::string&)> on_choice;
  };
  std::map<std::string, DescribedMenu, std::less<>> window_menus_;
  bool launch_at_login_ = false;
  std::vector<std::string> threads_;
  std::deque<std::optional<std::string>> dialog_answers_;
  std::vector<FileDialogRequest> dialogs_;
  std::optional<std::string> fail_launch_at_login_;
  WindowEventHandler window_event_handler_;
  bool composited_ = true;
  std::function<void()> compositing_handler_;
  std::optional<PictureKeeper> picture_keeper_;
  int picture_refreshes_ = 0;
  InvokeHandler invoke_handler_;
  std::vector<std::string> asks_;
  std::function<void(const std::string&, std::function<void()>)> pages_;
  std::function<void()> end_request_handler_;
  bool workers_newest_first_ = false;
  std::atomic<bool> input_on_its_way_ = false;
};

}  // namespace quova
