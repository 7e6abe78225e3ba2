#include "commands/data_commands.h"

#include "store/store.h"

namespace quova::data_commands {

namespace {

Json notes_json(const std::vector<Note>& notes) { return json_array(notes, note_to_json); }

}  // namespace

std::vector<Note> search_live_notes(Core& core, const std::string& query) {
  return find_live_notes(core, query, kSearchLimit);
}

Json get_note(const Call& call) { return note_to_json(load_note(call.app.core(), call.args.text("id"))); }

// Up to 200 whole notes, the page's cards among them: written as text from the
// rows, with no tree of values on the way.
CommandResult search_notes(const Call& call) {
  return CommandResult::compact_text(find_live_notes_json(call.app.core(), call.args.text("query"), kSearchLimit));
}

CommandResult list_trash(const Call& call) {
  return CommandResult::compact_text(note_list_json(call.app.core(), NoteFilter::Trash, nullptr));
}

Json board_notes(const Call& call) {
  return notes_json(query_board_notes(call.app.core(), call.args.text("id")));
}

}  // namespace quova::data_commands
