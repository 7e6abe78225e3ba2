#include "settings/backup_folder_check.h"

#include "backups/auto_backup.h"

namespace quova {

// A newly chosen folder gets its first backup now rather than within the hour.
void run_backup_check_for_new_folder(App& app) { run_auto_backup_if_due(app); }

}  // namespace quova
