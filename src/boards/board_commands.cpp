/*
 * Each command reads its named arguments from the call, passes them to the function that owns the
 * board, link or window in question, and returns that result as JSON, or null when there is
 * nothing to report. Nothing here catches errors, so a failed argument read or a failing call ends
 * the command with that error. Only fit_board_strip checks which window is calling.
 */
#include "boards/board_commands.h"

#include "boards/board_desktops.h"
#include "boards/board_edits.h"
#include "boards/board_fold.h"
#include "boards/board_layout.h"
#include "boards/board_strings.h"
#include "boards/board_window.h"
#include "core/error.h"
#include "model/patches.h"
#include "store/store.h"

namespace quova::board_commands {

Json new_board(const Call& call) { return board_to_json(create_board(call.app, call.args.text("name"))); }

Json get_board(const Call& call) { return board_to_json(load_board(call.app.core(), call.args.text("id"))); }

Json update_board(const Call& call) {
  const std::string id = call.args.text("id");
  // The patch is parsed before the board is loaded, so a malformed patch fails before anything is
  // read or written.
  const BoardPatch patch = call.args.record("patch", board_patch_from_value);
  return board_to_json(apply_board_patch(call.app, id, patch));
}

Json set_board_collapsed(const Call& call) {
  const std::string id = call.args.text("id");
  return board_to_json(quova::set_board_collapsed(call.app, id, call.args.boolean("collapsed")));
}

Json fit_board_strip(const Call& call) {
  const std::string id = call.args.text("id");
  const double width = call.args.number("width");
  // A page measures its own board's strip only.
  if (call.caller != board_label(id)) throw Error("only the board's own window fits its strip");
  quova::fit_board_strip(call.app, id, width);
  return nullptr;
}

Json resize_board(const Call& call) {
  const std::string id = call.args.text("id");
  const double w = call.args.number("w");
  const double h = call.args.number("h");
  // proportional chooses whether the board's content scales along with it or the board only gains
  // room.
  const bool proportional = call.args.boolean("proportional");
  return board_to_json(quova::resize_board(call.app, id, w, h, proportional));
}

Json tidy_board(const Call& call) {
  tidy_board_notes(call.app, call.args.text("id"));
  return nullptr;
}

Json move_board_here(const Call& call) {
  // Unlike move_board_to_desktop, this one focuses the board's window and recentres it onto the
  // monitor under the cursor.
  return board_to_json(move_board_to_cursor_desktop(call.app, call.args.text("id")));
}

Json move_board_to_desktop(const Call& call) {
  const std::string id = call.args.text("id");
  const DesktopKey desktop = call.args.record("desktop", desktop_key_from_value);
  return board_to_json(quova::move_board_to_desktop(call.app, id, desktop));
}

Json board_links(const Call& call) {
  return json_array(quova::board_links(call.app, call.args.text("id")), link_to_json);
}

Json add_link(const Call& call) {
  // Links name their board under "boardId", while the other link commands take the link's own id
  // under "id".
  const std::string board_id = call.args.text("boardId");
  const std::string a = call.args.text("a");
  const std::string b = call.args.text("b");
  return link_to_json(quova::add_link(call.app, board_id, a, b));
}

Json set_link_color(const Call& call) {
  quova::set_link_color(call.app, call.args.text("id"), call.args.text("color"));
  return nullptr;
}

Json delete_link(const Call& call) {
  quova::delete_link(call.app, call.args.text("id"));
  return nullptr;
}

}  // namespace quova::board_commands
