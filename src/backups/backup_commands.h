#pragma once
#include "commands/command.h"

namespace quova::backup_commands {

Json backup_to_file(const Call& call);      // {path} -> BackupSummary
Json backup_to_folder(const Call& call);    // {folder} -> BackupSummary
Json read_backup(const Call& call);         // {path} -> BackupSummary
Json restore_backup(const Call& call);      // {path, replace} -> RestoreResult
Json auto_backup_status(const Call& call);  // -> AutoBackupStatus
Json cloud_folders(const Call& call);       // -> [CloudFolder]

}  // namespace quova::backup_commands
