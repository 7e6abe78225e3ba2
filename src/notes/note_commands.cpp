/*
 * Adapts page calls to note bodies: most handlers read named arguments from call.args, pass them
 * with call.app to the matching body in quova, and reply with the returned Note through
 * note_to_json. Handlers whose body returns nothing reply with a JSON null. list_notes replies
 * with prebuilt compact JSON text, and reveal_note replies with its own result shape. The handlers
 * keep no state and need no order of calls.
 */
#include "notes/note_commands.h"

#include "model/patches.h"
#include "notes/create_note.h"
#include "notes/note_edits.h"
#include "notes/note_places.h"
#include "notes/trash.h"

namespace quova::note_commands {

Json new_note(const Call& call) {
  // boardId and at may both be absent, and loose is false when not given; create_note decides what
  // an absent board or point means.
  const auto board_id = call.args.optional_text("boardId");
  const auto at = call.args.optional_point("at");
  const bool loose = call.args.optional_boolean("loose").value_or(false);
  return note_to_json(create_note(call.app, board_id, at, loose));
}

Json update_note(const Call& call) {
  const std::string id = call.args.text("id");
  // The patch is read as a record through note_patch_from_value, and only the fields present in it
  // are applied later.
  const NotePatch patch = call.args.record("patch", note_patch_from_value);
  return note_to_json(apply_note_patch(call.app, id, patch));
}

Json set_note_scale(const Call& call) {
  const std::string id = call.args.text("id");
  const double scale = call.args.number("scale");
  // The call is qualified so that it names the body in quova and not this handler of the same
  // name.
  return note_to_json(quova::set_note_scale(call.app, id, scale));
}

Json set_note_collapsed(const Call& call) {
  const std::string id = call.args.text("id");
  const bool collapsed = call.args.boolean("collapsed");
  return note_to_json(quova::set_note_collapsed(call.app, id, collapsed));
}

Json touch_note(const Call& call) { return note_to_json(quova::touch_note(call.app, call.args.text("id"))); }

Json duplicate_note(const Call& call) {
  return note_to_json(quova::duplicate_note(call.app, call.args.text("id")));
}

Json trash_note(const Call& call) {
  quova::trash_note(call.app, call.args.text("id"));
  return nullptr;
}

Json restore_note(const Call& call) {
  quova::restore_note(call.app, call.args.text("id"));
  return nullptr;
}

Json purge_note(const Call& call) {
  quova::purge_note(call.app, call.args.text("id"));
  return nullptr;
}

// The reply is whatever the body returns, unlike trash, restore and purge, which reply null.
Json empty_trash(const Call& call) { return quova::empty_trash(call.app); }

// The text from list_notes_json is wrapped as is, so the list is not built a second time as a Json
// value.
CommandResult list_notes(const Call& call) { return CommandResult::compact_text(list_notes_json(call.app)); }

Json reveal_note(const Call& call) {
  return reveal_result_json(quova::reveal_note(call.app, call.args.text("id")));
}

Json show_note(const Call& call) {
  const std::string id = call.args.text("id");
  // here is required; when it is true, show_note puts the note on the current desktop under the
  // cursor.
  const bool here = call.args.boolean("here");
  return note_to_json(quova::show_note(call.app, id, here));
}

Json set_note_everywhere(const Call& call) {
  const std::string id = call.args.text("id");
  const bool everywhere = call.args.boolean("everywhere");
  return note_to_json(quova::set_note_everywhere(call.app, id, everywhere));
}

Json move_note_to_desktop(const Call& call) {
  const std::string id = call.args.text("id");
  // The desktop key is parsed from a record; the body throws when it matches no desktop.
  const DesktopKey desktop = call.args.record("desktop", desktop_key_from_value);
  return note_to_json(quova::move_note_to_desktop(call.app, id, desktop));
}

Json hide_note(const Call& call) {
  quova::hide_note(call.app, call.args.text("id"));
  return nullptr;
}

}  // namespace quova::note_commands
