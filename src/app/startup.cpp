#include "app/startup.h"

#include <malloc.h>

#include <cstdio>
#include <memory>

#include "app/start_actions.h"
#include "backups/auto_backup.h"
#include "commands/dispatcher.h"
#include "core/error.h"
#include "dashboard/dashboard_window.h"
#include "settings/apply_settings.h"
#include "tray/no_tray_host.h"
#include "tray/tray_menu.h"
#include "windows/desktop_watcher.h"
#include "windows/note_pictures.h"
#include "notes/note_windows.h"
#include "windows/sync_windows.h"
#include "notes/welcome_note.h"
#include "windows/quit.h"
#include "windows/window_events.h"
#include "store/database.h"
#include "store/settings_store.h"
#include "store/store.h"

namespace quova {

namespace {

std::shared_ptr<Core> open_storage(App& app) {
  const std::filesystem::path db_path = app.shell().app_data_dir() / "wobbin.db";
  with_context("creating data folder", [&] { std::filesystem::create_directories(db_path.parent_path()); });
  Connection conn = open_database(db_path);
  run_migrations(conn);
  return std::make_shared<Core>(std::move(conn));
}

// The dashboard's welcome page, once, even for an installation already
// welcomed. The key is written only once the page is up: a start that fails to
// show it shows it again next time.
void welcome_page_once(App& app) {
  Core& core = app.core();
  if (get_setting(core, "welcome-v2")) return;
  const std::string page = welcome_page(app);
  show_dashboard(app, page);
  set_setting(core, "welcome-v2", "1");
  welcomed_on(app, page);
}

void apply_stored_settings(App& app) {
  const Settings settings = load_settings(app.core());
  try {
    apply_settings(app, settings);
  } catch (const std::exception&) {
    // A shortcut another program holds must not stop the start.
  }
}

}  // namespace

void install_handlers(App& app) {
  app.shell().set_invoke_handler(
      [&app](Invocation call, Responder respond) { return invoke_handler(app, std::move(call), std::move(respond)); });
  install_window_event_handler(app);
  app.shell().set_compositing_handler([&app] { remake_note_windows(app); });
  app.set_data_changed_follower(refresh_tray_menu);
  app.shell().set_end_request_handler([&app] { end_program(app); });
}

// The steps of a start, in their order. A step that throws stops the start.
// The notes come first: the steps nothing on screen needs wait until they show.
void setup_app(App& app) {
  app.set_core(open_storage(app));
  start_note_pictures(app);
  open_all_windows(app);
  app.shell().after_first_paint([&app] {
    try {
      finish_setup(app);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "error while starting Quova Notes: %s\n", error_text(e).c_str());
      app.shell().exit(101);
    }
  });
}

void finish_setup(App& app) {
  build_tray_icon(app);
  follow_tray_host(app);
  apply_stored_settings(app);
  start_desktop_watcher(app, sync_windows);
  app.shell().start_thread("auto-backup", [&app] { auto_backup_loop(app); });
  // The welcome page, opened last, stands in front with the keyboard. It is
  // asked for before the welcome note shows, and the note then comes without
  // asking for the keyboard: a request made once the note showed would take
  // the keys from a user who clicked into the note at once.
  const bool page_first = !get_setting(app.core(), "welcome-v2");
  welcome_page_once(app);
  welcome_once(app, !page_first);
  tell_once_without_tray_host(app);
  // The start read the library whole (the windows to open, the pictures to
  // keep): what that freed stays in the heap unless it is given back, 16 MB
  // of a program that idles at 30 MB with 10,000 notes.
  malloc_trim(0);
}

// A second start asks for a launcher action, or, with any other arguments,
// brings up the dashboard as it is.
void on_second_instance(App& app, const std::vector<std::string>& args, const std::filesystem::path&) {
  const StartAction action = start_action_of(args);
  run_start_action(app, action == StartAction::None ? StartAction::Dashboard : action);
}

}  // namespace quova
