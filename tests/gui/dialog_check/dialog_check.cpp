// Checks the shell's file dialogs against a real X server, driven with real
// keys: a dialog opens in the home folder, not in the folder the program was
// started from; a folder path typed into a folder dialog is taken by one Enter,
// even while the completion pop-up offers a longer name; the next dialogs open
// where the last one was answered, and a typed file path is taken too. Prints
// one line per check; exit code 0 when all pass.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "core/error.h"
#include "shell/gtk/gtk_shell.h"

namespace quova {
namespace {

namespace fs = std::filesystem;

int failed = 0;

void expect(bool ok, const std::string& name, const std::string& detail = "") {
  std::printf("%s %s%s\n", ok ? "ok   " : "FAIL ", name.c_str(), ok || detail.empty() ? "" : (": " + detail).c_str());
  std::fflush(stdout);
  if (!ok) ++failed;
}

GtkWidget* shown_dialog() {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* at = windows; at; at = at->next) {
    auto* widget = GTK_WIDGET(at->data);
    if (GTK_IS_FILE_CHOOSER_DIALOG(widget) && gtk_widget_get_mapped(widget)) found = widget;
  }
  g_list_free(windows);
  return found;
}

// Shown and holding the keyboard, so that typed keys reach it.
bool dialog_in_front() {
  GtkWidget* dialog = shown_dialog();
  return dialog && gtk_window_is_active(GTK_WINDOW(dialog));
}

// The completion pop-up of the location field, when it shows.
bool completion_shown() {
  GList* windows = gtk_window_list_toplevels();
  bool shown = false;
  for (GList* at = windows; at; at = at->next) {
    auto* window = GTK_WINDOW(at->data);
    if (gtk_window_get_window_type(window) == GTK_WINDOW_POPUP && gtk_widget_get_mapped(GTK_WIDGET(window)) &&
        gtk_window_get_transient_for(window) == GTK_WINDOW(shown_dialog()))
      shown = true;
  }
  g_list_free(windows);
  return shown;
}

std::string current_folder(GtkWidget* dialog);

// Shown, with the folder it shows known (the chooser reads it in the background).
bool dialog_with_folder() {
  GtkWidget* dialog = shown_dialog();
  return dialog && current_folder(dialog) != "(none)";
}

std::string current_folder(GtkWidget* dialog) {
  gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
  std::string out = folder ? folder : "(none)";
  g_free(folder);
  return out;
}

std::string location_text(GtkWidget* dialog) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
  return focus && GTK_IS_ENTRY(focus) ? gtk_entry_get_text(GTK_ENTRY(focus)) : "";
}

void run_xdotool(const std::vector<std::string>& args) {
  std::vector<gchar*> argv{const_cast<gchar*>("xdotool")};
  for (const auto& a : args) argv.push_back(const_cast<gchar*>(a.c_str()));
  argv.push_back(nullptr);
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error)) {
    expect(false, "xdotool starts", error->message);
    g_error_free(error);
  }
}

// One step after another, each polled on the main loop until it holds or 30 s pass.
struct Steps {
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> then;
    std::function<std::string()> seen;  // what there was instead, told when the step does not come
    std::function<void()> again;        // what a user does when it does not come at once
  };
  std::vector<Step> steps;
  std::size_t at = 0;
  int waited_ms = 0;
  GtkShell* shell = nullptr;

  void add(std::string what, std::function<bool()> ready, std::function<void()> then,
           std::function<std::string()> seen = nullptr, std::function<void()> again = nullptr) {
    steps.push_back({std::move(what), std::move(ready), std::move(then), std::move(seen), std::move(again)});
  }

  void start(GtkShell& s) {
    shell = &s;
    g_timeout_add(50, [](gpointer self) -> gboolean { return static_cast<Steps*>(self)->poll(); }, this);
  }

  gboolean poll() {
    if (at < steps.size()) {
      Step& step = steps[at];
      waited_ms += 50;
      const bool ready = step.ready();
      if (!ready && step.again && waited_ms % 2000 == 0) step.again();
      if (!ready && waited_ms < 30000) return G_SOURCE_CONTINUE;
      if (!ready) expect(false, "in time: " + step.what, step.seen ? step.seen() : "");
      if (ready) step.then();
      ++at;
      waited_ms = 0;
      if (ready) return G_SOURCE_CONTINUE;
    }
    std::printf("%d failed\n", failed);
    std::fflush(stdout);
    shell->exit(failed == 0 ? 0 : 1);
    return G_SOURCE_REMOVE;
  }
};

struct DialogCheck {
  GtkShell& shell;
  fs::path home;
  std::optional<std::optional<std::string>> answer;  // outer: answered at all
  Steps steps;

  void ask(FileDialogKind kind, bool directory, std::string default_name = "") {
    answer.reset();
    FileDialogRequest request;
    request.kind = kind;
    request.directory = directory;
    request.title = "Dialog check";
    request.default_name = std::move(default_name);
    shell.file_dialog("", request, [this](std::optional<std::string> path) {
      shell.post_main([this, path] { answer = path; });
    });
  }

  // Types `path` into the dialog's location field, waits until the field
  // holds it (and, when asked, until the completion pop-up shows), then
  // presses Enter. GTK offers its pop-up a moment after the last key, from
  // the folder's listing as far as it has been read by then: where the
  // listing comes later (a busy machine), nothing is offered until the next
  // key, so the last letter is typed again, as a user would.
  void type_and_enter(const std::string& what, const std::string& path, bool with_completion) {
    steps.add(what + ": the dialog shows, in front", [] { return dialog_in_front(); },
              [path] { run_xdotool({"type", "--delay", "20", path}); });
    steps.add(what + ": the typed path is in the field" + (with_completion ? ", the completion pop-up shows" : ""),
              [path, with_completion] {
                GtkWidget* dialog = shown_dialog();
                return dialog && location_text(dialog) == path && (!with_completion || completion_shown());
              },
              [] { run_xdotool({"key", "Return"}); },
              [] {
                GtkWidget* dialog = shown_dialog();
                if (!dialog) return std::string("no dialog shown");
                return "the field holds \"" + location_text(dialog) + "\", the pop-up " +
                       (completion_shown() ? "shows" : "does not show");
              },
              [path, with_completion] {
                GtkWidget* dialog = shown_dialog();
                if (!with_completion || !dialog || location_text(dialog) != path || completion_shown()) return;
                std::printf("      no pop-up yet: the last letter typed again\n");
                run_xdotool({"key", "BackSpace", "type", path.substr(path.size() - 1)});
              });
  }

  void plan() {
    const std::string bk1 = (home / "bk1").string();
    const std::string file = (home / "bk2" / "mine.json").string();

    steps.add("a folder dialog opens on a folder, not on its recent files", [] { return dialog_with_folder(); },
              [this] {
                expect(current_folder(shown_dialog()) == home.string(),
                       "a dialog opens in the home folder, not where the program started", current_folder(shown_dialog()));
              });
    type_and_enter("folder", bk1, true);
    steps.add("the folder dialog answers", [this] { return answer.has_value(); },
              [this, bk1] {
                expect(*answer == bk1, "one Enter takes the typed folder, not the pop-up's longer name",
                       answer->value_or("(cancelled)"));
                ask(FileDialogKind::Open, false);
              });
    steps.add("a file dialog opens on a folder", [] { return dialog_with_folder(); },
              [this, bk1] {
                expect(current_folder(shown_dialog()) == bk1, "the next dialog opens in the folder chosen last",
                       current_folder(shown_dialog()));
              });
    type_and_enter("file", file, false);
    steps.add("the file dialog answers", [this] { return answer.has_value(); },
              [this, file] {
                expect(*answer == file, "one Enter takes the typed file", answer->value_or("(cancelled)"));
                ask(FileDialogKind::Save, false, "backup.json");
              });
    steps.add("a save dialog opens on a folder", [] { return dialog_with_folder(); },
              [this] {
                const std::string folder = current_folder(shown_dialog());
                expect(folder == (home / "bk2").string(), "a save dialog opens in the folder of the file chosen last",
                       folder);
                gtk_dialog_response(GTK_DIALOG(shown_dialog()), GTK_RESPONSE_CANCEL);
              });
    steps.add("the save dialog answers", [this] { return answer.has_value(); },
              [this] { expect(!answer->has_value(), "a cancelled dialog answers no path"); });
  }
};

}  // namespace
}  // namespace quova

int main(int argc, char** argv) {
  using namespace quova;
  try {
    const char* home_text = g_getenv("HOME");
    if (!home_text) throw Error("no HOME");
    const fs::path home = home_text;
    // bk10 beside bk1: typing bk1 brings up the completion pop-up.
    for (const char* folder : {"bk1", "bk10", "bk2"}) fs::create_directories(home / folder);
    std::ofstream(home / "bk2" / "mine.json") << "{}";
    // Started from a folder that is neither home nor any of the above.
    if (chdir("/") != 0) throw Error("cannot leave the start folder");
    GtkShell shell(argc, argv);
    DialogCheck check{shell, home, std::nullopt, {}};
    check.plan();
    shell.run([&] {
      check.ask(FileDialogKind::Open, true);
      check.steps.start(shell);
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dialog check: %s\n", error_text(e).c_str());
    return 101;
  }
}
