#pragma once
// Typed reads and writes of notes, boards, links and settings rows. Every
// operation takes the Core's database lock itself, for one statement or one
// transaction, and releases it before returning; no statement text is ever built
// from data.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.h"
#include "model/records.h"
#include "model/settings.h"
#include "store/sqlite.h"

namespace quova {

struct DesktopEntry;  // desktops/desktops.h

// Column lists, in the order of the SELECT columns, the INSERT columns and the
// numbered parameters; the row mappers read columns in exactly this order.
inline constexpr std::string_view kNoteColumns =
    "id, board_id, desktop, placement, hidden, content, plain, doodle, color, pen, ink, text_size, shape, "
    "paper, scale, collapsed, x, y, monitor, layer, created_at, updated_at, touched_at, deleted_at";
inline constexpr std::string_view kBoardColumns =
    "id, name, emoji, surface, placement, desktop, layer, x, y, w, h, sort, created_at, updated_at, zoom, "
    "collapsed";
inline constexpr std::string_view kLinkColumns = "id, board_id, a, b, color, created_at";

// The fixed sets of notes that callers may list. Notes that tie on the time a
// list is ordered by keep the order in which they were first saved.
enum class NoteFilter {
  Live,   // deleted_at IS NULL, oldest first
  Trash,  // deleted_at IS NOT NULL, most recently trashed first
  All,    // every note, oldest first (backups)
};

// Reads (trashed notes are found too; only callers look at deletedAt).
std::optional<Note> get_note_row(Core& core, const std::string& id);
Note load_note(Core& core, const std::string& id);  // "note {} not found"
std::optional<Board> get_board_row(Core& core, const std::string& id);
Board load_board(Core& core, const std::string& id);  // "board {} not found"
std::vector<Note> query_notes(Core& core, NoteFilter filter);
// query_notes without the list: `count` hears how many notes will come, then
// each is moved to `take` in order. Both run under the database lock and must
// not call the store; a row that does not map stops the walk with its error.
void each_note(Core& core, NoteFilter filter, const std::function<void(std::size_t)>& count,
               const std::function<void(Note&&)>& take);
// A list as the compact JSON text of an array of Note objects, written
// straight from the rows: after a note's own members, `more` (when given) may
// append members of its own, knowing the note's place fields (NoteRowWriter).
std::string note_list_json(Core& core, NoteFilter filter, const std::function<void(const Note&, std::string&)>& more);
std::vector<Note> query_board_notes(Core& core, const std::string& board_id);
// The id of every note, trashed ones too, and nothing else of them.
std::set<std::string> all_note_ids(Core& core);
// Live notes whose plain text holds `query`, newest first, at most `limit`. A
// plain substring test: no character of the query is a wildcard, any length
// works, and ASCII letters match in either case (other letters as they are).
std::vector<Note> find_live_notes(Core& core, std::string_view query, std::size_t limit);
// The same notes as the compact JSON text of an array of Note objects, written
// straight from the rows as note_list_json writes its lists.
std::string find_live_notes_json(Core& core, std::string_view query, std::size_t limit);
// Per board id, the live notes pinned to it that are not hidden (boards without
// such notes are left out).
std::map<std::string, std::uint64_t> count_shown_board_notes(Core& core);
std::vector<Board> query_boards(Core& core);
std::vector<Link> query_board_links(Core& core, const std::string& board_id);
std::vector<Link> query_all_links(Core& core);
std::int64_t next_board_sort(Core& core);
std::optional<std::string> get_setting(Core& core, const std::string& key);

// Writes: insert, or overwrite every column but created_at.
void save_note(Core& core, const Note& note);
void save_board(Core& core, const Board& board);
void save_link(Core& core, const Link& link);  // insert only
void set_setting(Core& core, const std::string& key, const std::string& value);

// Read, change and write one existing record inside one transaction, so a change
// made meanwhile by another command (a trash, a hide, a purge) is never undone by
// a stale whole-record save. The UPDATE touches the existing row only: a record
// that is gone fails with "note {} not found" / "board {} not found".
// `change` runs under the database lock: it must not call the store. Its id and
// createdAt changes are ignored; an exception from it writes nothing. Returns the
// record as written.
Note modify_note(Core& core, const std::string& id, const std::function<void(Note&)>& change);
Board modify_board(Core& core, const std::string& id, const std::function<void(Board&)>& change);
// modify_note for a change that must read or write other rows (the note's board,
// its links) in the same transaction: `change` gets the connection too and may
// use the lock-free row functions below on it.
Note change_note(Core& core, const std::string& id, const std::function<void(Connection&, Note&)>& change);

struct ReplaceCounts {
  std::size_t notes = 0;   // given notes without deletedAt
  std::size_t boards = 0;  // given boards
  std::size_t hidden = 0;  // live loose visible notes hidden because their desktop is gone
};
// Replaces the three data tables in one transaction. Given settings are stored
// in the same transaction, so data and settings switch together or not at all;
// without them the settings row is untouched.
ReplaceCounts replace_all_data(Core& core, const std::vector<Board>& boards, std::vector<Note> notes,
                               const std::vector<Link>& links, const std::vector<DesktopEntry>& desktops,
                               const std::optional<Settings>& settings = std::nullopt);

// The same work without the lock, for use inside a transaction that holds it.
std::optional<Note> read_note_in(Connection& conn, const std::string& id);
std::optional<Board> read_board_in(Connection& conn, const std::string& id);
std::vector<Note> board_notes_in(Connection& conn, const std::string& board_id);  // query_board_notes
void upsert_note_row(Connection& conn, const Note& note);
void upsert_board_row(Connection& conn, const Board& board);
void insert_link_row(Connection& conn, const Link& link);
std::int64_t next_board_sort_in(Connection& conn);
void set_setting_in(Connection& conn, const std::string& key, const std::string& value);
Note note_from_row(const Statement& row);
// The desktop column of one statement's note rows: a text equal to the
// previous row's is not parsed again, as most notes share a few desktops.
class NoteDesktopColumn {
 public:
  // Reads the row's desktop; true when its text differs from the previous row's.
  bool read(const Statement& row);
  const std::optional<DesktopKey>& key() const { return key_; }

 private:
  bool read_any_ = false;
  std::optional<std::string> text_;
  std::optional<DesktopKey> key_;
};
// note_from_row for the rows of one statement.
class NoteRowReader {
 public:
  Note operator()(const Statement& row);

 private:
  NoteDesktopColumn desktop_;
};
// A note row written straight as the JSON members of its Note ("id" to
// "deletedAt", no braces), exactly as note_to_json writes the record, with the
// same strict reads as NoteRowReader (the same error for the same row). Fills
// `where` with what tells where the note shows (id, boardId, desktop,
// placement, hidden, deletedAt); its other fields are left as they were.
class NoteRowWriter {
 public:
  void operator()(const Statement& row, std::string& out, Note& where);

 private:
  NoteDesktopColumn desktop_;
  std::string desktop_json_;
};
Board board_from_row(const Statement& row);
Link link_from_row(const Statement& row);

}  // namespace quova
