#pragma once
// What happens to a note's strings and to the pages when a note arrives on or
// leaves a board.

#include <string>

#include "core/app.h"
#include "core/core.h"
#include "store/sqlite.h"

namespace quova {

// Deletes every link that ties the note at either end.
void delete_note_links(Core& core, const std::string& note_id);
// The same statement on a connection whose lock (and transaction) the caller holds.
void delete_note_links_in(Connection& conn, const std::string& note_id);

// Announces "note-pinned" {boardId, noteId}; a failure to send is dropped.
void emit_note_pinned(App& app, const std::string& board_id, const std::string& note_id);

}  // namespace quova
