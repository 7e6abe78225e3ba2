#pragma once
// Shared pieces of the store's statements: preparing with a checked number of
// parameters, and binding whole records in their column order.

#include <string>
#include <string_view>

#include "model/records.h"
#include "store/store.h"
#include "store/sqlite.h"

namespace quova {

// "SELECT {columns} {rest}".
std::string select_sql(std::string_view columns, std::string_view rest);

// Prepares `sql` and checks that it takes exactly `parameters` numbered parameters.
Statement prepare_checked(Connection& conn, std::string_view sql, int parameters);

// Bind ?1.. in kNoteColumns / kBoardColumns / kLinkColumns order.
void bind_note(Statement& stmt, const Note& note);
void bind_board(Statement& stmt, const Board& board);
void bind_link(Statement& stmt, const Link& link);

// The UPDATE half of the note and board upserts, for rows that must already exist:
// every column but id and created_at, with the same parameters as bind_note/bind_board.
extern const std::string_view kUpdateNoteSql;
extern const std::string_view kUpdateBoardSql;

// The reads of the dashboard's lists, for the tests that check how SQLite runs
// them: query_notes's for each filter, find_live_notes's (?1 query, ?2 limit)
// and count_shown_board_notes's.
std::string note_list_sql(NoteFilter filter);
extern const std::string kFindLiveNotesSql;
extern const std::string kCountShownBoardNotesSql;

}  // namespace quova
