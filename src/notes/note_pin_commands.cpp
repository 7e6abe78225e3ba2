/*
 * Page handlers for board pins: each reads its arguments, calls the body in note_pins, and replies
 * with the note as JSON or with null.
 */
#include "notes/note_commands.h"
#include "notes/note_pins.h"

namespace quova::note_commands {

Json pin_note_to_board(const Call& call) {
  const std::string id = call.args.text("id");
  const std::string board_id = call.args.text("boardId");
  // No place is given, so pin_note_at picks the board's free spot.
  return note_to_json(pin_note_at(call.app, id, board_id, std::nullopt));
}

Json move_note_on_board(const Call& call) {
  const std::string id = call.args.text("id");
  const double x = call.args.number("x");
  const double y = call.args.number("y");
  quova::move_note_on_board(call.app, id, x, y);
  return nullptr;
}

Json take_note_off_board(const Call& call) {
  return note_to_json(quova::take_note_off_board(call.app, call.args.text("id")));
}

Json tear_off_note(const Call& call) {
  const std::string id = call.args.text("id");
  // sx, sy are the pointer and dx, dy the grab offset within the note; the body subtracts one from
  // the other to place the window.
  const Point pointer{call.args.number("sx"), call.args.number("sy")};
  const Point grab{call.args.number("dx"), call.args.number("dy")};
  return note_to_json(quova::tear_off_note(call.app, id, pointer, grab));
}

Json delete_board(const Call& call) {
  const std::string id = call.args.text("id");
  quova::delete_board(call.app, id, call.args.boolean("keepNotes"));
  return nullptr;
}

}  // namespace quova::note_commands
