#pragma once
#include "commands/command.h"

namespace quova::settings_commands {

// The stored settings, or the defaults when none are stored or readable.
Json get_settings(const Call& call);

// { settings } -> the settings stored. Stores, applies and announces them;
// saves run one at a time, so the shortcuts grabbed are always the ones of the
// settings stored last. A failure to apply is answered after the settings were
// stored and announced.
Json save_settings(const Call& call);

}  // namespace quova::settings_commands
