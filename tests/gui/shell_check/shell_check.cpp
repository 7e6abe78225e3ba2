// Checks the GTK shell in a real X session: a page loaded through the page
// scheme drives the channel, events and the shell's own functions and reports
// back; then windows are created from another thread, moved and closed, and
// their events checked. Prints one line per check; exit code 0 when all pass.

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>

#include <unistd.h>

#include "core/error.h"
#include "shell/gtk/gtk_shell.h"

namespace quova {
namespace {

struct Checks {
  std::vector<std::string> failed;
  int passed = 0;

  void expect(bool ok, const std::string& name, const std::string& detail = "") {
    std::printf("%s %s%s\n", ok ? "ok   " : "FAIL ", name.c_str(), ok || detail.empty() ? "" : (": " + detail).c_str());
    std::fflush(stdout);
    if (ok) {
      ++passed;
    } else {
      failed.push_back(name);
    }
  }
};

WindowOptions window(std::string label, std::string page, double x, double y) {
  WindowOptions o;
  o.label = std::move(label);
  o.page = std::move(page);
  o.x = x;
  o.y = y;
  o.width = 320;
  o.height = 240;
  o.visible = true;
  return o;
}

enum class Stage { Page, Crashed, Shortcut, Focusing, Holding, Dragging, Moving, Closing };

const std::string kTinyPng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\x7f\x86\xe1\x3f\x00\x07\x64\x02\xcb\x07\x44\xa8\xa7\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82", 70);

// The web processes this program started.
std::vector<int> web_processes() {
  std::vector<int> found;
  const std::string self = std::to_string(::getpid());
  for (auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, comm, state, ppid;
    if (!(stat >> pid >> comm >> state >> ppid)) continue;
    if (ppid == self && comm.starts_with("(WebKitWebProc")) found.push_back(std::stoi(pid));
  }
  return found;
}

class ShellCheck {
 public:
  explicit ShellCheck(GtkShell& shell) : shell_(shell) {}

  void install() {
    shell_.set_invoke_handler([this](Invocation call, Responder respond) { return handle(call, respond); });
    shell_.set_window_event_handler([this](const std::string& label, const WindowEvent& e) { on_event(label, e); });
  }

  void setup() {
    shell_.create_window(window("check-main", "check.html", 40, 50));
    checks_.expect(shell_.has_window("check-main"), "a window exists once created");
    checks_.expect(shell_.native_handle("check-main").has_value(), "created on the main thread: handle at once");
    bool refused = false;
    try {
      shell_.create_window(window("check-main", "blank.html", 0, 0));
    } catch (const Error&) {
      refused = true;
    }
    checks_.expect(refused, "a second window with the same label is refused");
    std::thread([this] {
      shell_.create_window(window("check-worker", "blank.html", 420, 50));
      seen_from_worker_ = shell_.has_window("check-worker");
    }).join();
    checks_.expect(seen_from_worker_, "a window created from another thread is known at once");

    bool bad_image = false;
    try {
      shell_.build_tray(TrayIcon{"bad", "Bad", "not a png", {}, nullptr});
    } catch (const Error&) {
      bad_image = true;
    }
    checks_.expect(bad_image && !shell_.has_tray("bad"), "a tray icon that cannot be decoded is refused");
    TrayMenuItem quit;
    quit.id = "quit";
    quit.label = "Quit";
    shell_.build_tray(TrayIcon{"quova", "Quova Notes", kTinyPng, {quit}, nullptr});
    checks_.expect(shell_.has_tray("quova"), "a tray icon is built");
  }

 private:
  bool handle(const Invocation& call, const Responder& respond) {
    if (call.command == "echo") {
      checks_.expect(call.caller == "check-main", "the caller is the calling view's label", call.caller);
      respond(Reply::result(call.args.dump()));
    } else if (call.command == "slow_echo") {
      shell_.run_async([this, args = call.args, respond] {
        Json out = args;
        out["thread"] = shell_.on_main_thread() ? "main" : "worker";
        respond(Reply::result(out.dump()));
      });
    } else if (call.command == "failing") {
      throw Error::wrap("loading", Error("broken"));
    } else if (call.command == "emit") {
      shell_.run_async([this] {
        for (int n = 0; n < 10; ++n) shell_.announce("e", Json{{"n", n}}.dump());
        shell_.announce("only-for-the-other", "1", "check-worker");
        shell_.announce("last", "null");
      });
      respond(Reply::result("null"));
    } else if (call.command == "pick_menu_item") {
      respond(Reply::result(pick_menu_item("check-main", call.args.at("index").get<int>()) ? "true" : "false"));
    } else if (call.command == "loaded") {
      if (call.caller == "check-worker") ++worker_loads_;
      respond(Reply::result("null"));
      next_step();
    } else if (call.command == "drag_started") {
      respond(Reply::result("null"));
      // Held still but for a hair's breadth: the page must go on hearing the pointer.
      if (stage_ == Stage::Holding) g_spawn_command_line_async("xdotool mousemove 103 101", nullptr);
      // The page asked for the move: now the pointer travels, as a hand does,
      // until the window follows.
      if (stage_ == Stage::Dragging) travel();
    } else if (call.command == "held_move") {
      respond(Reply::result("null"));
      if (stage_ == Stage::Holding) {
        held_move_seen_ = true;
        g_spawn_command_line_async("xdotool mouseup 1", nullptr);
      }
    } else if (call.command == "move_released") {
      respond(Reply::result("null"));
      if (stage_ == Stage::Holding) {
        after_holding();
      } else {
        move_released_ = true;
      }
    } else if (call.command == "report") {
      ++reports_;
      const std::string round = reports_ == 1 ? "page: " : "page after reload: ";
      for (const Json& r : call.args.at("results"))
        checks_.expect(r.at("ok").get<bool>(), round + r.at("name").get<std::string>(),
                       r.at("detail").get<std::string>());
      respond(Reply::result("null"));
      next_step();
    } else {
      return false;
    }
    return true;
  }

  // Chooses the item at `index` of the menu open over the window (or dismisses
  // it for -1), as a click would; false when no menu is open.
  static bool pick_menu_item(const std::string& role, int index) {
    GtkWidget* window = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l; l = l->next) {
      const char* r = gtk_window_get_role(GTK_WINDOW(l->data));
      if (r && role == r) window = GTK_WIDGET(l->data);
    }
    g_list_free(toplevels);
    if (!window) return false;
    GtkWidget* menu = nullptr;
    for (GList* l = gtk_menu_get_for_attach_widget(window); l; l = l->next)
      if (gtk_widget_get_visible(GTK_WIDGET(l->data))) menu = GTK_WIDGET(l->data);
    if (!menu) return false;
    if (index < 0) {
      gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
      return true;
    }
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    GtkWidget* item = static_cast<GtkWidget*>(g_list_nth_data(items, static_cast<guint>(index)));
    g_list_free(items);
    if (!item) return false;
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), item, TRUE);
    return true;
  }

  // Once both pages ran, the shared web process is killed; both pages must
  // come back and run again before the window checks go on.
  void next_step() {
    if (stage_ == Stage::Page && reports_ == 1 && worker_loads_ == 1) {
      auto processes = web_processes();
      checks_.expect(processes.size() == 1, "both windows share one web process",
                     std::to_string(processes.size()) + " web processes");
      stage_ = Stage::Crashed;
      for (int pid : processes) ::kill(pid, SIGKILL);
    } else if (stage_ == Stage::Crashed && reports_ == 2 && worker_loads_ == 2) {
      checks_.expect(true, "every view reloads after the web process died");
      after_page();
    }
  }

  void after_page() {
    auto labels = shell_.window_labels();
    checks_.expect(labels == std::vector<std::string>{"check-main", "check-worker"}, "labels in the order opened");
    checks_.expect(shell_.native_handle("check-worker").has_value(), "the other window got its handle");
    checks_.expect(shell_.scale_factor("check-main") == 1.0, "scale factor known");
    gchar* found = nullptr;
    const std::string handle = std::to_string(shell_.native_handle("check-main").value_or(0));
    g_spawn_command_line_sync(("xprop -id " + handle + " WM_WINDOW_ROLE").c_str(), &found, nullptr, nullptr, nullptr);
    checks_.expect(found && std::string(found) == "WM_WINDOW_ROLE(STRING) = \"check-main\"\n",
                   "its X window carries the label as its role", found ? found : "");
    g_free(found);
    stage_ = Stage::Shortcut;
    shell_.register_shortcut("Control+Alt+N", [this] { on_shortcut(); });
    // A key press from outside, as the user's keyboard would send it.
    checks_.expect(g_spawn_command_line_async("xdotool key --clearmodifiers ctrl+alt+n", nullptr),
                   "xdotool started");
  }

  void on_shortcut() {
    checks_.expect(stage_ == Stage::Shortcut && shell_.on_main_thread(), "a global shortcut runs on the main thread");
    stage_ = Stage::Focusing;
    shell_.clear_shortcuts();
    shell_.focus_window("check-worker");
  }

  // A press let go where it was made is the page's alone: it hears the
  // pointer and the real release, and the window manager is never asked to
  // move the window (one that took the pointer late would take the second
  // press of a double press).
  void after_holding() {
    checks_.expect(held_move_seen_, "a press held without travel leaves the pointer to the page",
                   "the page heard a release while the button was still down");
    if (!held_move_seen_) g_spawn_command_line_sync("xdotool mouseup 1", nullptr, nullptr, nullptr, nullptr);
    checks_.expect(*shell_.outer_position("check-main") == drag_from_, "a press without travel moves nothing");
    stage_ = Stage::Dragging;
    g_spawn_command_line_async("xdotool mousemove 100 100 mousedown 1", nullptr);
  }

  // One step of the pointer's travel every 100 ms while the button is held;
  // a window manager slow to take the move on gets the steps after it did.
  // After the last, the button is let go (a window that has not moved by
  // then is carried to the release).
  static constexpr int kLastStep = 30;
  void travel() {
    g_timeout_add(100, [](gpointer self) -> gboolean {
      auto& check = *static_cast<ShellCheck*>(self);
      if (check.steps_ >= kLastStep) return G_SOURCE_REMOVE;
      ++check.steps_;
      const std::string to = std::to_string(100 + 10 + 2 * check.steps_) + " " + std::to_string(100 + 8 + check.steps_);
      g_spawn_command_line_sync(("xdotool mousemove " + to + (check.steps_ == kLastStep ? " mouseup 1" : "")).c_str(),
                                nullptr, nullptr, nullptr, nullptr);
      return check.steps_ < kLastStep ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }, this);
  }

  void on_event(const std::string& label, const WindowEvent& e) {
    if (stage_ == Stage::Focusing && label == "check-worker" && e.kind == WindowEventKind::Focused) {
      checks_.expect(shell_.is_focused("check-worker") && !shell_.is_focused("check-main"),
                     "focusing a window reports Focused and records it");
      stage_ = Stage::Holding;
      drag_from_ = *shell_.outer_position("check-main");
      g_spawn_command_line_async("xdotool mousemove 100 100 mousedown 1", nullptr);
      return;
    }
    if (stage_ == Stage::Dragging && label == "check-main" && e.kind == WindowEventKind::Moved) {
      checks_.expect(!(e.position == drag_from_), "a press in the page starts a window move that moves it");
      if (steps_ < kLastStep) g_spawn_command_line_sync("xdotool mouseup 1", nullptr, nullptr, nullptr, nullptr);
      steps_ = kLastStep;
      stage_ = Stage::Moving;
      shell_.move_window("check-main", 200, 150);
      return;
    }
    if (stage_ == Stage::Moving && label == "check-main" && e.kind == WindowEventKind::Moved &&
        e.position == PhysicalPoint{200, 150}) {
      checks_.expect(shell_.outer_position("check-main") == PhysicalPoint{200, 150}, "moved: position recorded");
      stage_ = Stage::Closing;
      shell_.close_window("check-worker");
      checks_.expect(!shell_.has_window("check-worker"), "a closed window is gone at once");
      return;
    }
    if (stage_ == Stage::Closing && label == "check-worker" && e.kind == WindowEventKind::Destroyed) {
      checks_.expect(true, "closing a window reports Destroyed");
      checks_.expect(move_released_, "the page hears the button's release once a window move has begun");
      std::printf("%d passed, %zu failed\n", checks_.passed, checks_.failed.size());
      shell_.exit(checks_.failed.empty() ? 0 : 1);
    }
  }

  GtkShell& shell_;
  Checks checks_;
  Stage stage_ = Stage::Page;
  bool seen_from_worker_ = false;
  bool move_released_ = false;
  bool held_move_seen_ = false;
  int steps_ = 0;  // of the pointer's travel in the drag
  int reports_ = 0;
  PhysicalPoint drag_from_;
  int worker_loads_ = 0;
};

}  // namespace
}  // namespace quova

int main(int argc, char** argv) {
  try {
    quova::GtkShell shell(argc, argv);
    quova::ShellCheck check(shell);
    check.install();
    shell.run([&] { check.setup(); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "shell check: %s\n", quova::error_text(e).c_str());
    return 101;
  }
}
