#pragma once
// The desktop shell on GTK 3 and WebKitGTK: one main loop on the main thread,
// a window with a web view per label, the program's pages served from the
// executable, the page channel, the worker pool and timers, the tray, global
// shortcuts and launch at login.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <deque>
#include <string>
#include <thread>

#include "shell/page_channel.h"
#include "shell/shell.h"
#include "shell/task_runner.h"
#include "shell/window_table.h"

namespace quova {

// How the web views of see-through windows draw. A see-through window on a
// compositing screen draws cleanly only with accelerated compositing: without
// it, the view's own backing store keeps old frames in the transparent margin.
// Every other view (an opaque window, or any window on a screen that nothing
// composites) draws without it. bench/README.md has the memory each mode costs
// per window.
enum class DrawingMode {
  Software,  // accelerated compositing off: the cheapest, but it leaves trails
  Gl,        // accelerated compositing through OpenGL (Mesa's software GL without a GPU)
  SkiaCpu,   // accelerated compositing painted by Skia on the CPU into shared memory
};

struct GtkShellOptions {
  DrawingMode drawing = DrawingMode::SkiaCpu;
};

class GtkShell : public Shell {
 public:
  // Prepares the process (X11 only, caches under the data folder) and starts
  // GTK. Throws Error when no display can be opened.
  GtkShell(int& argc, char**& argv, GtkShellOptions options = {});
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // Runs the main loop for good. `setup` runs once on the main thread when the
  // loop starts; if it throws, its text goes to standard error and the process
  // ends with code 101.
  [[noreturn]] void run(std::function<void()> setup);

  const std::string& invoke_key() const { return channel_.key(); }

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
  bool is_composited() override { return composited_.load(); }
  void set_compositing_handler(std::function<void()> on_change) override;
  void set_picture_keeper(PictureKeeper keeper) override;
  void refresh_pictures() override;
  std::string look_stamp() override;
  void set_invoke_handler(InvokeHandler handler) override;
  void announce(std::string_view event, const std::string& payload,
                std::optional<std::string> target = std::nullopt) override;
  void post_main(std::function<void()> task) override;
  void run_async(std::function<void()> task) override;
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void after_first_paint(std::function<void()> task) override;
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
  bool input_on_its_way() override;
  void after_events_reach_page(std::string_view label, std::function<void()> then) override;
  void set_end_request_handler(std::function<void()> on_request) override;

  // --- for the shell's own parts (main thread unless said otherwise)
  struct Host;
  struct Impl;
  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }
  // Runs `task` on the main thread and waits for it (at once when already there).
  void run_on_main(const std::function<void()>& task);
  PageChannel& channel() { return channel_; }
  WindowTable& table() { return table_; }
  void fire_window_event(const std::string& label, const WindowEvent& event);
  void host_destroyed(Host* host);
  void compositing_changed(bool composited);
  void tray_hosts_changed();
  void reload_all_views();
  // SIGTERM or SIGINT arrived (main thread).
  void end_requested();

 private:
  // Runs the handler `slot` holds, if any (main thread); false when none is
  // set or it threw, which is told on standard error as "`what` failed".
  bool call_handler(const std::function<void()>& slot, const char* what);
  void run_main_queue();
  void create_now(const WindowOptions& options, std::uint64_t id);
  Host* host_of(std::string_view label);
  void on_host(std::string_view label, std::function<void(Host&)> action);
  void add_shell_functions();
  // ask_pages, on the main thread.
  void ask_pages_now(const std::string& request, std::function<void()> answered);

  const std::thread::id main_thread_;
  GtkShellOptions options_;
  PageChannel channel_;
  WindowTable table_;
  TaskRunner runner_;

  std::mutex queue_mutex_;
  std::deque<std::function<void()>> main_queue_;
  bool queue_scheduled_ = false;

  std::mutex handler_mutex_;
  WindowEventHandler window_event_handler_;
  std::function<void()> compositing_handler_;
  std::function<void()> tray_host_handler_;
  std::function<void()> end_request_handler_;
  std::atomic<bool> composited_{false};

  // The ids of the trays built, readable from any thread without the main loop.
  std::mutex tray_mutex_;
  std::set<std::string, std::less<>> tray_ids_;

  std::unique_ptr<Impl> impl_;  // main thread only
};

}  // namespace quova
