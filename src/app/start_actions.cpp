/*
 * Turns a start's arguments into a launcher action and carries it out through the tray menu's
 * handler. The scan starts at index 1 to skip the program's name, and the first matching flag
 * wins. A new note goes through the shell's run_async, while the dashboard opens on the calling
 * thread.
 */
#include "app/start_actions.h"

#include "tray/tray_menu.h"

namespace quova {

StartAction start_action_of(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--new-note") return StartAction::NewNote;
    if (args[i] == "--dashboard") return StartAction::Dashboard;
  }
  return StartAction::None;
}

void run_start_action(App& app, StartAction action) {
  switch (action) {
    case StartAction::NewNote:
      app.shell().run_async([&app] { handle_tray_menu_item(app, "new"); });
      break;
    case StartAction::Dashboard:
      handle_tray_menu_item(app, "dashboard");
      break;
    case StartAction::None:
      break;
  }
}

}  // namespace quova
