#pragma once
#include <span>
#include <string_view>

#include "commands/command.h"

namespace quova {

// Every command the program answers. A name missing from it is not handled.
std::span<const Command> command_table();
const Command* find_command(std::string_view name);

}  // namespace quova
