#include "settings/backup_folder_check.h"

namespace quova {

// The automatic backups are being built in the backups area; their due check
// is called from here once it exists. Until then a changed folder waits for
// nothing and writes nothing.
void run_backup_check_for_new_folder(App&) {}

}  // namespace quova
