// Checks saving the settings against a real X server: a chord that another X
// client grabbed first is reported in the save's "couldn't set" text while the
// settings are stored and the other shortcuts work (a key press brings up the
// dashboard); a chord registered twice keeps its first action. Prints one line
// per check; exit code 0 when all pass.

#include <cstdio>
#include <string>
#include <thread>

#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "commands/command.h"
#include "core/error.h"
#include "platform/linux/linux_platform.h"
#include "settings/settings_commands.h"
#include "shell/gtk/gtk_shell.h"
#include "store/database.h"
#include "store/migrations.h"
#include "store/settings_store.h"
#include "store/store.h"

namespace quova {
namespace {

int failed = 0;

void expect(bool ok, const std::string& name, const std::string& detail = "") {
  std::printf("%s %s%s\n", ok ? "ok   " : "FAIL ", name.c_str(), ok || detail.empty() ? "" : (": " + detail).c_str());
  std::fflush(stdout);
  if (!ok) ++failed;
}

// Another program holding ctrl+alt+n for itself, on a connection of its own.
Display* grab_elsewhere() {
  Display* other = XOpenDisplay(nullptr);
  if (!other) return nullptr;
  const KeyCode n = XKeysymToKeycode(other, XK_n);
  XGrabKey(other, n, ControlMask | Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);
  return other;
}

struct SettingsCheck {
  GtkShell& shell;
  App& app;
  Display* other = nullptr;
  int waited_ms = 0;

  void start() {
    other = grab_elsewhere();
    expect(other != nullptr, "another X client grabs ctrl+alt+n");
    // As the dispatcher runs the command: on a worker, while the main loop runs.
    shell.run_async([this] {
      std::string answer = "(no error)";
      try {
        const Json object{{"settings", settings_to_json(Settings{})}};
        const Args args("save_settings", object);
        const std::string caller = "dashboard";
        settings_commands::save_settings(Call{app, args, caller});
      } catch (const std::exception& e) {
        answer = error_text(e);
      }
      shell.post_main([this, answer] { saved(answer); });
    });
  }

  void saved(const std::string& answer) {
    expect(answer == "couldn't set Control+Alt+N: already taken by another program",
           "the save answers the chord taken elsewhere", answer);
    expect(get_setting(app.core(), "settings").has_value(), "the settings are stored all the same");
    expect(g_spawn_command_line_async("xdotool key --clearmodifiers ctrl+alt+d", nullptr), "xdotool started");
    g_timeout_add(50, [](gpointer self) -> gboolean { return static_cast<SettingsCheck*>(self)->poll(); }, this);
  }

  gboolean poll() {
    waited_ms += 50;
    if (!shell.has_window("dashboard") && waited_ms < 30000) return G_SOURCE_CONTINUE;
    expect(shell.has_window("dashboard"), "the dashboard shortcut, registered beside the failure, works");
    one_chord_twice();
    return G_SOURCE_REMOVE;
  }

  // The key grabs themselves never let a second registration of one chord
  // take it from the first.
  int first_presses = 0;
  int second_presses = 0;

  void one_chord_twice() {
    shell.register_shortcut("Control+Alt+M", [this] { ++first_presses; });
    std::string answer = "(no error)";
    try {
      shell.register_shortcut("Control+Alt+m", [this] { ++second_presses; });
    } catch (const std::exception& e) {
      answer = error_text(e);
    }
    expect(answer == "already used by another shortcut", "a chord registered twice is refused the second time",
           answer);
    expect(g_spawn_command_line_async("xdotool key --clearmodifiers ctrl+alt+m", nullptr), "xdotool started");
    waited_ms = 0;
    g_timeout_add(50, [](gpointer self) -> gboolean { return static_cast<SettingsCheck*>(self)->poll_chord(); }, this);
  }

  gboolean poll_chord() {
    waited_ms += 50;
    if (first_presses + second_presses == 0 && waited_ms < 30000) return G_SOURCE_CONTINUE;
    expect(first_presses == 1 && second_presses == 0, "the press runs the first registration's action",
           std::to_string(first_presses) + " and " + std::to_string(second_presses));
    std::printf("%d failed\n", failed);
    shell.exit(failed == 0 ? 0 : 1);
    return G_SOURCE_REMOVE;
  }
};

}  // namespace
}  // namespace quova

int main(int argc, char** argv) {
  using namespace quova;
  try {
    prepare_x11_threads();
    GtkShell shell(argc, argv);
    LinuxPlatform linux_platform;
    App app(shell, linux_platform.platform());
    const auto data = shell.app_data_dir();
    std::filesystem::create_directories(data);
    Connection conn = open_database(data / "wobbin.db");
    run_migrations(conn);
    app.set_core(std::make_shared<Core>(std::move(conn)));
    SettingsCheck check{shell, app};
    shell.run([&] { check.start(); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "settings check: %s\n", error_text(e).c_str());
    return 101;
  }
}
