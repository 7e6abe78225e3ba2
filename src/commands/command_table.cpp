#include "commands/command_table.h"

#include <vector>

#include "commands/data_commands.h"
#include "settings/settings_commands.h"

namespace quova {

// The one list of command names. Each area keeps its bodies next to its own
// code and adds its lines here.
std::span<const Command> command_table() {
  static const std::vector<Command> table = {
      {"get_note", Runs::Sync, data_commands::get_note},
      {"search_notes", Runs::Sync, data_commands::search_notes},
      {"list_trash", Runs::Sync, data_commands::list_trash},
      {"board_notes", Runs::Sync, data_commands::board_notes},
      {"get_settings", Runs::Sync, settings_commands::get_settings},
  };
  return table;
}

const Command* find_command(std::string_view name) {
  for (const auto& command : command_table()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace quova
