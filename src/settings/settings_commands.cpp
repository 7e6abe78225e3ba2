#include "settings/settings_commands.h"

#include <mutex>

#include "core/error.h"
#include "model/settings.h"
#include "notes/note_windows.h"
#include "settings/apply_settings.h"
#include "settings/backup_folder_check.h"
#include "store/settings_store.h"

namespace quova::settings_commands {

namespace {

// Two saves in quick succession must not interleave their steps: the one that
// stores last is the one whose shortcuts stay grabbed.
std::mutex& save_order() {
  static std::mutex mutex;
  return mutex;
}

// Note windows that follow the default layer are made again in the new one.
void reopen_note_windows(App& app) {
  for (const auto& label : app.shell().window_labels())
    if (label.starts_with("note-")) close_window(app, label);
  open_all_windows(app);
}

}  // namespace

Json get_settings(const Call& call) { return settings_to_json(load_settings(call.app.core())); }

Json save_settings(const Call& call) {
  const Settings wanted = call.args.record("settings", [](const Json& value) { return settings_from_value(value); });
  App& app = call.app;
  std::lock_guard order(save_order());
  const Settings old = load_settings(app.core());
  store_settings(app.core(), wanted);
  std::optional<std::string> apply_error;
  try {
    apply_settings(app, wanted);
  } catch (const std::exception& e) {
    apply_error = error_text(e);
  }
  if (old.defaultLayer != wanted.defaultLayer) reopen_note_windows(app);
  try {
    emit_settings_changed(app, wanted);
  } catch (const std::exception&) {
    // The pages read the settings again on their next load.
  }
  if (old.autoBackupFolder != wanted.autoBackupFolder) run_backup_check_for_new_folder(app);
  if (apply_error) throw Error(*apply_error);
  return settings_to_json(wanted);
}

}  // namespace quova::settings_commands
