#pragma once
// The simple data commands answered by the dispatcher itself.

#include <string>
#include <vector>

#include "commands/command.h"
#include "core/core.h"
#include "model/records.h"

namespace quova::data_commands {

Json get_note(const Call& call);
CommandResult search_notes(const Call& call);
CommandResult list_trash(const Call& call);
Json board_notes(const Call& call);

inline constexpr std::size_t kSearchLimit = 200;

// Live notes whose plain text contains `query`, newest change first, at most
// kSearchLimit.
std::vector<Note> search_live_notes(Core& core, const std::string& query);

}  // namespace quova::data_commands
