#include "commands/data_commands.h"

#include "store/statements.h"
#include "store/store.h"

namespace quova::data_commands {

namespace {

Json notes_json(const std::vector<Note>& notes) { return json_array(notes, note_to_json); }

}  // namespace

std::vector<Note> search_live_notes(Core& core, const std::string& query) {
  // A plain substring test: the query's characters are never wildcards, and any
  // length works (a LIKE pattern fails past 50,000 bytes). lower() folds ASCII
  // letters only, as LIKE does.
  const std::string sql = select_sql(
      kNoteColumns,
      "FROM notes WHERE deleted_at IS NULL AND instr(lower(plain), lower(?1)) > 0 "
      "ORDER BY updated_at DESC LIMIT 200");
  return core.with_db([&](Connection& conn) {
    Statement stmt = prepare_checked(conn, sql, 1);
    stmt.bind(1, std::string_view(query));
    std::vector<Note> notes;
    while (stmt.step()) notes.push_back(note_from_row(stmt));
    return notes;
  });
}

Json get_note(const Call& call) { return note_to_json(load_note(call.app.core(), call.args.text("id"))); }

Json search_notes(const Call& call) {
  return notes_json(search_live_notes(call.app.core(), call.args.text("query")));
}

Json list_trash(const Call& call) { return notes_json(query_notes(call.app.core(), NoteFilter::Trash)); }

Json board_notes(const Call& call) {
  return notes_json(query_board_notes(call.app.core(), call.args.text("id")));
}

}  // namespace quova::data_commands
