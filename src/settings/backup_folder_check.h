#pragma once
// What a changed automatic-backup folder sets off: the daily backup's check,
// run at once, so a new folder gets its backup without waiting a day.

#include "core/app.h"

namespace quova {

void run_backup_check_for_new_folder(App& app);

}  // namespace quova
