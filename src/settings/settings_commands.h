#pragma once
#include "commands/command.h"

namespace quova::settings_commands {

// The stored settings, or the defaults when none are stored or readable.
Json get_settings(const Call& call);

}  // namespace quova::settings_commands
