/*
 * Backup commands for the pages. Each one reads its arguments from the call and passes every path
 * through absolute_path_argument. It then hands the work to the backup and restore code and
 * returns the result as JSON.
 */
#include "backups/backup_commands.h"

#include "backups/auto_backup.h"
#include "backups/backup_names.h"
#include "backups/backups.h"
#include "backups/restore.h"

namespace quova::backup_commands {

Json backup_to_file(const Call& call) {
  const std::filesystem::path path = absolute_path_argument(call.args.text("path"));
  // The backup is built and written here, at the exact path given.
  BackupFile backup = build_backup(call.app.core(), device_name());
  write_backup_file(path, backup);
  return summary_to_json(backup_summary(backup, path));
}

Json backup_to_folder(const Call& call) {
  const std::filesystem::path folder = absolute_path_argument(call.args.text("folder"));
  // Passes false where the automatic backup passes true for the same argument.
  return summary_to_json(write_backup_to_folder(call.app, folder, false));
}

Json read_backup(const Call& call) {
  const std::filesystem::path path = absolute_path_argument(call.args.text("path"));
  return summary_to_json(backup_summary(read_backup_file(path), path));
}

Json restore_backup(const Call& call) {
  const std::filesystem::path path = absolute_path_argument(call.args.text("path"));
  return restore_result_to_json(quova::restore_backup(call.app, path, call.args.boolean("replace")));
}

Json auto_backup_status(const Call& call) { return quova::auto_backup_status(call.app); }

Json cloud_folders(const Call&) { return cloud_folders_to_json(quova::cloud_folders()); }

}  // namespace quova::backup_commands
