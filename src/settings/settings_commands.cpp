#include "settings/settings_commands.h"

#include "model/settings.h"
#include "store/settings_store.h"

namespace quova::settings_commands {

Json get_settings(const Call& call) { return settings_to_json(load_settings(call.app.core())); }

}  // namespace quova::settings_commands
