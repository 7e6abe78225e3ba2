/*
 * Builds the board list the pages show. The desktops are read once and the shown-note counts are
 * gathered once per board id. Each queried board is then paired with its count and a place
 * description, chosen by how its placement resolves against those desktops.
 */
#include "boards/board_list.h"

#include <map>

#include "desktops/desktops.h"
#include "store/store.h"

namespace quova {

namespace {

// The order of checks matters: a resolved place wins (every desktop, or a named desktop marked
// here or elsewhere). Only a board that resolves nowhere is told apart by its placement, as hidden
// or missing.
void describe_place(BoardListItem& item, const std::vector<DesktopEntry>& desktops, bool several) {
  const WindowDesktop where = resolve_desktop(item.board.placement, item.board.desktop, desktops);
  if (std::holds_alternative<Everywhere>(where)) {
    item.location = "Every desktop";
    item.status = "everywhere";
  } else if (const auto* entry = std::get_if<DesktopEntry>(&where)) {
    item.location = desktop_label(*entry, several);
    item.status = entry->active ? "here" : "elsewhere";
  } else if (item.board.placement == Placement::Hidden) {
    item.location = "Hidden";
    item.status = "hidden";
  } else {
    item.location = "Not on a desktop";
    item.status = "missing";
  }
}

}  // namespace

Json board_list_item_json(const BoardListItem& item) {
  Json json = board_to_json(item.board);
  json["noteCount"] = item.noteCount;
  json["status"] = item.status;
  json["location"] = item.location;
  return json;
}

std::vector<BoardListItem> list_board_items(App& app) {
  const auto desktops = read_desktop_list(app.platform().registry);
  const bool several = spans_several_displays(desktops);
  // A board absent from the map counts zero, because operator[] inserts a default 0 for its id.
  std::map<std::string, std::uint64_t> visible_notes = count_shown_board_notes(app.core());
  std::vector<BoardListItem> items;
  for (auto& board : query_boards(app.core())) {
    BoardListItem item{std::move(board), 0, {}, {}};
    item.noteCount = visible_notes[item.board.id];
    describe_place(item, desktops, several);
    items.push_back(std::move(item));
  }
  return items;
}

namespace board_commands {

Json list_boards(const Call& call) { return json_array(list_board_items(call.app), board_list_item_json); }

}  // namespace board_commands

}  // namespace quova
