#include "commands/data_commands.h"

#include "store/statements.h"
#include "store/store.h"

namespace quova::data_commands {

namespace {

Json notes_json(const std::vector<Note>& notes) { return json_array(notes, note_to_json); }

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string like_pattern(const std::string& query) {
  std::string escaped = query;
  // Backslashes first, so the ones added for % and _ are not doubled.
  replace_all(escaped, "\\", "\\\\");
  replace_all(escaped, "%", "\\%");
  replace_all(escaped, "_", "\\_");
  return "%" + escaped + "%";
}

std::vector<Note> search_live_notes(Core& core, const std::string& query) {
  const std::string sql = select_sql(
      kNoteColumns,
      "FROM notes WHERE deleted_at IS NULL AND plain LIKE ?1 ESCAPE '\\' ORDER BY updated_at DESC LIMIT 200");
  const std::string pattern = like_pattern(query);
  return core.with_db([&](Connection& conn) {
    Statement stmt = prepare_checked(conn, sql, 1);
    stmt.bind(1, std::string_view(pattern));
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
