// The real program on the GTK shell and a real X server: a backup into a
// folder, the note trashed, then a replace restore through the dispatcher, as
// the dashboard would call them. The note's window must come back and show.

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "app/startup.h"
#include "commands/dispatcher.h"
#include "core/app.h"
#include "core/error.h"
#include "platform/linux/linux_platform.h"
#include "shell/gtk/gtk_shell.h"

namespace quova {
namespace {

int failures = 0;

void check(bool ok, const std::string& what, const std::string& detail = "") {
  std::printf("%s %s%s%s\n", ok ? "ok   " : "FAIL ", what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
  // Flushed at once so each line is written before the run ends.
  std::fflush(stdout);
  if (!ok) ++failures;
}

// Calls a command as the dashboard does: delivered on the main thread.
Reply call(GtkShell& shell, App& app, const std::string& command, Json args) {
  // The driving thread blocks on this promise. The responder sets it, possibly after the handler
  // call has returned, and an unhandled command sets it with an error.
  std::promise<Reply> answered;
  shell.post_main([&] {
    bool handled = invoke_handler(app, Invocation{command, std::move(args), "dashboard"},
                                  [&answered](Reply reply) { answered.set_value(std::move(reply)); });
    if (!handled) answered.set_value(Reply::error("not handled"));
  });
  return answered.get_future().get();
}

std::string note_label(GtkShell& shell) {
  // A label starting with "note-" is taken as the note's window. drive strips those five
  // characters to get the note id for trash_note.
  for (const std::string& label : shell.window_labels())
    if (label.starts_with("note-")) return label;
  return "";
}

bool viewable(Display* display, std::uint64_t window) {
  XWindowAttributes attributes{};
  // IsViewable needs the window and all its ancestors mapped, so an unmapped window counts as not
  // shown.
  return XGetWindowAttributes(display, static_cast<Window>(window), &attributes) &&
         attributes.map_state == IsViewable;
}

// Polls until `label` has a window that X shows (or, with `shown` false, has none).
bool wait_for_window(GtkShell& shell, Display* display, const std::string& label, bool shown) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    auto handle = shell.native_handle(label);
    // Shown means the shell knows the label, has a native handle for it and X reports it viewable.
    // When shown is false, any missing piece ends the wait.
    bool there = shell.has_window(label) && handle && viewable(display, *handle);
    if (there == shown) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

void drive(GtkShell& shell, App& app) {
  Display* display = XOpenDisplay(nullptr);
  check(display != nullptr, "a display for looking at the windows");
  if (!display) shell.exit(1);

  std::string label;
  // Up to 300 tries, about 30 seconds. The sleep sits in the increment, so it runs only after a
  // try found no note window.
  for (int i = 0; i < 300 && label.empty(); ++i, std::this_thread::sleep_for(std::chrono::milliseconds(100)))
    label = note_label(shell);
  check(!label.empty(), "the welcome note has a window");
  check(wait_for_window(shell, display, label, true), "the welcome note shows", label);

  const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/backup target";
  std::filesystem::create_directories(folder);
  Reply backup = call(shell, app, "backup_to_folder", {{"folder", folder}});
  check(backup.ok, "backup_to_folder", backup.body);
  // The backup's JSON reply carries the path that restore_backup is given. A failed backup leaves
  // an empty object, which gives restore an empty path.
  const Json summary = backup.ok ? Json::parse(backup.body) : Json::object();

  Reply trashed = call(shell, app, "trash_note", {{"id", label.substr(5)}});
  check(trashed.ok, "trash_note", trashed.body);
  check(wait_for_window(shell, display, label, false), "the trashed note's window is gone");

  Reply restored = call(shell, app, "restore_backup", {{"path", summary.value("path", "")}, {"replace", true}});
  // One note back, no boards and none off the desktop.
  check(restored.ok && restored.body == R"({"notes":1,"boards":0,"offDesktop":0})", "restore_backup",
        restored.body);
  check(wait_for_window(shell, display, label, true), "the note's window is back and shows", label);

  XCloseDisplay(display);
  shell.exit(failures == 0 ? 0 : 1);
}

}  // namespace
}  // namespace quova

int main(int argc, char** argv) {
  using namespace quova;
  try {
    prepare_x11_threads();
    GtkShell shell(argc, argv);
    LinuxPlatform linux_platform;
    App app(shell, linux_platform.platform());
    install_handlers(app);
    // setup_app runs in run's start callback. drive then goes on a detached thread and ends the
    // program through shell.exit.
    shell.run([&] {
      setup_app(app);
      std::thread([&] { drive(shell, app); }).detach();
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "restore check could not start: %s\n", error_text(e).c_str());
    // 101 sets a failure to start apart from failed checks, which exit with 1.
    return 101;
  }
}
