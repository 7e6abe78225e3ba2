#pragma once
// The boards as the pages list them: each board with where it shows and how
// many of its notes are visible on it.

#include <cstdint>
#include <string>
#include <vector>

#include "commands/command.h"
#include "core/app.h"
#include "model/records.h"

namespace quova {

struct BoardListItem {
  Board board;
  std::uint64_t noteCount = 0;  // live notes pinned to it that are not hidden
  std::string status;           // "everywhere", "hidden", "missing", "here" or "elsewhere"
  std::string location;         // "Every desktop", "Hidden", "Not on a desktop" or the desktop's label
};

// The Board's keys, then "noteCount", "status" and "location".
Json board_list_item_json(const BoardListItem& item);

// Every board in list order. Database errors are thrown.
std::vector<BoardListItem> list_board_items(App& app);

namespace board_commands {
Json list_boards(const Call& call);
}

}  // namespace quova
