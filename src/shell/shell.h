#pragma once
// Everything the program asks of the desktop web-view shell: windows hosting
// the program's pages, announcements to those pages, the main thread and the
// worker pool, timers, the data folder, the tray, global shortcuts, launch at
// login and the exit.
//
// Every method may be called from any thread. Window changes asked from another
// thread are carried out on the main thread; the caller never waits for them.
// Window queries answer from the shell's own record of its windows.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/record_json.h"
#include "shell/tray_menu.h"

namespace quova {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// The last picture of a window's page, kept so that a window nobody is using
// can show it without a web view. `key` names what the page showed (the key
// is part of the file's name, so a file that exists is the picture of that
// key); a window whose page would now show something else never shows it.
struct WindowPicture {
  std::string key;
  std::filesystem::path file;
  bool operator==(const WindowPicture&) const = default;
};

// What the program tells the shell about its windows' pictures.
struct PictureKeeper {
  // The picture the window's page would show now, from the stored records;
  // none: the window keeps its web view. Called on a worker thread.
  std::function<std::optional<WindowPicture>(const std::string& label)> expected;
  // The key of what a page reports it shows (its own JSON text of its state);
  // none when the report does not read. Called on a worker thread.
  std::function<std::optional<std::string>(const std::string& label, const std::string& page_state)> key_of_page;
};

struct WindowOptions {
  std::string label;
  std::string page;  // address of one of the program's pages, e.g. "note.html?id=...&m=22&enter=slap"
  std::string title = "Quova Notes";
  double x = 0, y = 0;            // logical outer position
  double width = 0, height = 0;   // logical inner size
  bool decorations = false;
  bool resizable = false;
  bool visible = false;           // shown at creation
  bool focused = false;           // focused at creation
  bool skip_taskbar = true;       // no taskbar or pager entry
  bool transparent = false;       // window and web view see-through
  std::optional<Rgba> background; // opaque background of window and web view
  bool shadow = false;            // system drop shadow
  bool accept_first_mouse = true; // first click on the inactive window reaches the page
  bool centered = false;          // placed in the middle of the screen (x and y unused)
  double min_width = 0, min_height = 0;  // logical inner size the user cannot shrink it below
  bool focus_web_view = false;    // the web view takes the keyboard focus when created
  // A window that may sleep: it shows its page's last picture instead of a
  // web view while nobody uses it; its page's picture is expected to be this
  // one, and the window starts asleep when the file exists, unless
  // `start_awake`. None: the window always keeps its view.
  std::optional<WindowPicture> picture;
  bool start_awake = false;  // its page plays something as it opens (an entry effect)
};

struct PhysicalSize {
  double w = 0, h = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalPoint {
  double x = 0, y = 0;
  bool operator==(const PhysicalPoint&) const = default;
};

enum class WindowEventKind { Moved, Resized, Focused, Unfocused, Destroyed };

struct WindowEvent {
  WindowEventKind kind;
  PhysicalPoint position;  // Moved: the new outer position
};

// What a page's command call carries to the dispatcher.
struct Invocation {
  std::string command;
  Json args;           // the argument object (null when none was sent)
  std::string caller;  // label of the calling window, as the shell knows it
};

// The answer to one call: a compact JSON result, or an error text.
struct Reply {
  bool ok = true;
  std::string body;
  static Reply result(std::string json) { return {true, std::move(json)}; }
  static Reply error(std::string text) { return {false, std::move(text)}; }
};
// Callable exactly once, from any thread.
using Responder = std::function<void(Reply)>;
// Answers or schedules the call and returns true, or returns false for a name
// it does not handle (the shell then answers "Command {} not found").
using InvokeHandler = std::function<bool(Invocation, Responder)>;
using WindowEventHandler = std::function<void(const std::string& label, const WindowEvent&)>;

enum class FileDialogKind { Open, Save };

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot: "json"
  bool operator==(const FileFilter&) const = default;
};

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::Open;
  std::string title;
  std::string default_name;  // save: the name offered
  bool directory = false;    // open: a folder instead of a file
  std::vector<FileFilter> filters;
  bool operator==(const FileDialogRequest&) const = default;
};
// Called exactly once, with the chosen path or none when cancelled.
using DialogAnswer = std::function<void(std::optional<std::string> path)>;

struct TrayIcon {
  std::string id;
  std::string tooltip;
  std::string png;  // encoded image bytes
  TrayMenu menu;
  // Runs on the main thread with the id of the item clicked.
  std::function<void(const std::string& item_id)> on_menu_event;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // --- windows, by label
  // Throws Error when the window cannot be created.
  virtual void create_window(const WindowOptions& options) = 0;
  virtual bool has_window(std::string_view label) = 0;
  virtual std::vector<std::string> window_labels() = 0;
  virtual void close_window(std::string_view label) = 0;
  virtual void show_window(std::string_view label) = 0;       // shown, unminimised
  virtual void focus_window(std::string_view label) = 0;
  virtual std::optional<PhysicalPoint> outer_position(std::string_view label) = 0;
  virtual std::optional<double> scale_factor(std::string_view label) = 0;
  virtual bool is_focused(std::string_view label) = 0;
  virtual void set_inner_size(std::string_view label, double width, double height) = 0;  // logical
  // The size of the window's content in physical pixels; none when it has no window.
  virtual std::optional<PhysicalSize> inner_size(std::string_view label) = 0;
  virtual void set_title(std::string_view label, const std::string& title) = 0;
  virtual void move_window(std::string_view label, double x, double y) = 0;              // logical
  // The native window id (an X11 window on Linux); none before the window is realised.
  virtual std::optional<std::uint64_t> native_handle(std::string_view label) = 0;
  virtual std::optional<std::string> monitor_name(std::string_view label) = 0;
  virtual void set_window_event_handler(WindowEventHandler handler) = 0;
  // The screen shows see-through windows: a compositing manager runs. Without
  // one, a transparent window shows an opaque frame instead.
  virtual bool is_composited() = 0;
  // `on_change` runs on the main thread when a compositing manager starts or stops.
  virtual void set_compositing_handler(std::function<void()> on_change) = 0;
  // How the program keys its windows' pictures; without one no window sleeps.
  virtual void set_picture_keeper(PictureKeeper keeper) = 0;
  // Every sleeping window checks its picture anew (the paper ages by the clock);
  // one that no longer matches gets its view back and a new picture.
  virtual void refresh_pictures() = 0;
  // Stands for the look of the program's pages: it changes when they do, so a
  // picture taken by another build is not shown.
  virtual std::string look_stamp() = 0;

  // --- pages
  virtual void set_invoke_handler(InvokeHandler handler) = 0;
  // `payload` is compact JSON text. No target: every window.
  virtual void announce(std::string_view event, const std::string& payload,
                        std::optional<std::string> target = std::nullopt) = 0;

  // Asks the page of every window to hand over what it still holds before the
  // program ends (`request` names what is asked, e.g. "flush-saves"), and
  // calls `answered` once, on any thread, when every page has answered: at
  // once for a window without a page, or whose page is not loaded or does not
  // listen. A window holding input for its page still to come is asked once
  // the page has it. A page that never answers keeps `answered` from being called.
  virtual void ask_pages(std::string_view request, std::function<void()> answered) = 0;
  // Whether a window holds input the user made that has not reached its page
  // yet (a note woken by a click and typed into at once, its page still to
  // come): the end of the program gives that page longer.
  virtual bool input_on_its_way() = 0;
  // Calls `then` on the main thread once the announcements made so far for the
  // window `label` have reached its page: at once for a window whose page is
  // live (or for no window at all), later for a sleeping one, which wakes to
  // hear them. Never called if the window closes before its page comes.
  virtual void after_events_reach_page(std::string_view label, std::function<void()> then) = 0;

  // --- threads and time
  virtual void post_main(std::function<void()> task) = 0;
  virtual void run_async(std::function<void()> task) = 0;  // on the worker pool
  // Runs `task` once `delay` has passed, on a thread of the timers' own: no
  // command on the worker pool, nor another timer's task, can hold it up.
  virtual void run_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  // Runs `task` on the main thread once every window shown so far has drawn
  // once (soon after, when one never does): for the work of a start that
  // nothing on screen waits for.
  virtual void after_first_paint(std::function<void()> task) = 0;
  // Returns once the main thread has run every task posted before the call
  // (at once on the main thread itself).
  virtual void flush_main() = 0;
  // A long-lived thread of its own for `body`, for the life of the process.
  // Throws Error when no thread can be made.
  virtual void start_thread(std::string name, std::function<void()> body) = 0;

  // --- the rest of the desktop
  virtual std::filesystem::path app_data_dir() = 0;  // throws Error
  virtual std::filesystem::path app_cache_dir() = 0;  // throws Error
  virtual void build_tray(TrayIcon icon) = 0;         // throws Error
  virtual bool has_tray(std::string_view id) = 0;
  // Replaces the menu of the icon with that id; nothing when there is none. Throws Error.
  virtual void set_tray_menu(std::string_view id, const TrayMenu& menu) = 0;
  // Whether anything on the desktop shows tray icons: a panel hosting status
  // items, or an XEmbed system tray. Where nothing does, the tray's icon and
  // its menu show nowhere.
  virtual bool tray_host_present() = 0;
  // `on_change` runs on the main thread when a tray host comes or goes.
  virtual void set_tray_host_handler(std::function<void()> on_change) = 0;
  // The menu bar of the window labelled `label`, from now on: on the open
  // window and on any window made later with that label. One menu per
  // top-level submenu of `menu`; an empty `menu` takes the bar away.
  // `on_choice` runs on the main thread with the id of the item chosen.
  virtual void set_window_menu(std::string_view label, const TrayMenu& menu,
                               std::function<void(const std::string& item_id)> on_choice) = 0;
  virtual void clear_shortcuts() = 0;
  // `on_press` runs on the main thread, once per press however long the keys
  // are held. Throws Error whose text is the reason when the chord cannot be
  // registered (taken by another program, no such key). On the main thread it
  // registers at once; from another thread it waits for the main thread.
  virtual void register_shortcut(const std::string& chord, std::function<void()> on_press) = 0;
  // A native file dialog over the window `parent`; answers later, on any thread.
  virtual void file_dialog(const std::string& parent, FileDialogRequest request, DialogAnswer answer) = 0;
  virtual void set_launch_at_login(bool enabled) = 0;  // throws Error
  virtual bool launch_at_login() = 0;                  // throws Error when it cannot be told
  // `on_request` runs on the main thread when the system asks the program to
  // end (SIGTERM, as when the desktop session ends, or SIGINT). Without one the
  // program exits with 0 at once.
  virtual void set_end_request_handler(std::function<void()> on_request) = 0;
  [[noreturn]] virtual void exit(int code) = 0;
};

}  // namespace quova
