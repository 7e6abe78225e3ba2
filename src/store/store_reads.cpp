// Reads: each takes the database lock for its one statement.

#include "store/statements.h"
#include "store/store.h"

namespace quova {

namespace {

template <class Record, class Map>
std::optional<Record> first_row(Statement& stmt, Map map) {
  if (!stmt.step()) return std::nullopt;
  return map(stmt);
}

// Every row is mapped before the lock is released; the first row that does not
// map fails the whole list.
template <class Record, class Map>
std::vector<Record> all_rows(Statement& stmt, Map map) {
  std::vector<Record> out;
  while (stmt.step()) out.push_back(map(stmt));
  return out;
}

std::string_view note_filter_where(NoteFilter filter) {
  switch (filter) {
    case NoteFilter::Live:
      return "WHERE deleted_at IS NULL";
    case NoteFilter::Trash:
      return "WHERE deleted_at IS NOT NULL";
    case NoteFilter::All:
      return "";
  }
  throw Error("unknown note filter");
}

// The rowid breaks ties in the order the notes were first saved; the live and
// trash lists walk their partial indexes in exactly this order.
std::string_view note_filter_order(NoteFilter filter) {
  switch (filter) {
    case NoteFilter::Live:
    case NoteFilter::All:
      return "ORDER BY created_at, rowid";
    case NoteFilter::Trash:
      return "ORDER BY deleted_at DESC, rowid";
  }
  throw Error("unknown note filter");
}

// Counted from the same index the list walks, without reading a note, so the
// list is made room for at once: growing a list of thousands of notes step by
// step moves every note already read, into fresh memory each time.
std::size_t count_notes_in(Connection& conn, NoteFilter filter) {
  Statement stmt =
      prepare_checked(conn, "SELECT count(*) FROM notes " + std::string(note_filter_where(filter)), 0);
  stmt.step();
  return static_cast<std::size_t>(stmt.integer(0));
}

}  // namespace

std::string note_list_sql(NoteFilter filter) {
  return select_sql(kNoteColumns, "FROM notes " + std::string(note_filter_where(filter)) + " " +
                                      std::string(note_filter_order(filter)));
}

// Walks the live notes newest first through their index, which holds the
// plain text, and stops at the limit: only a note whose text matches is read
// from the table.
const std::string kFindLiveNotesSql = select_sql(
    kNoteColumns,
    "FROM notes WHERE deleted_at IS NULL AND holds_text(plain, ?1) ORDER BY updated_at DESC, rowid LIMIT ?2");

const std::string kCountShownBoardNotesSql =
    "SELECT board_id, count(*) FROM notes WHERE board_id IS NOT NULL AND deleted_at IS NULL AND hidden = 0 "
    "GROUP BY board_id";

std::optional<Note> read_note_in(Connection& conn, const std::string& id) {
  Statement stmt = prepare_checked(conn, select_sql(kNoteColumns, "FROM notes WHERE id = ?1"), 1);
  stmt.bind(1, id);
  return first_row<Note>(stmt, note_from_row);
}

std::optional<Board> read_board_in(Connection& conn, const std::string& id) {
  Statement stmt = prepare_checked(conn, select_sql(kBoardColumns, "FROM boards WHERE id = ?1"), 1);
  stmt.bind(1, id);
  return first_row<Board>(stmt, board_from_row);
}

std::optional<Note> get_note_row(Core& core, const std::string& id) {
  return core.with_db([&](Connection& conn) { return read_note_in(conn, id); });
}

Note load_note(Core& core, const std::string& id) {
  auto note = get_note_row(core, id);
  if (!note) throw Error("note " + id + " not found");
  return std::move(*note);
}

std::optional<Board> get_board_row(Core& core, const std::string& id) {
  return core.with_db([&](Connection& conn) { return read_board_in(conn, id); });
}

Board load_board(Core& core, const std::string& id) {
  auto board = get_board_row(core, id);
  if (!board) throw Error("board " + id + " not found");
  return std::move(*board);
}

void each_note(Core& core, NoteFilter filter, const std::function<void(std::size_t)>& count,
               const std::function<void(Note&&)>& take) {
  const std::string sql = note_list_sql(filter);
  core.with_db([&](Connection& conn) {
    count(count_notes_in(conn, filter));
    Statement stmt = prepare_checked(conn, sql, 0);
    NoteRowReader read;
    while (stmt.step()) take(read(stmt));
  });
}

namespace {

// The rows a list's text is sized from before the rest are written.
constexpr std::size_t kSampleRows = 32;

// Room for a list of `count` rows, judged from the first `rows` (`written`
// bytes), a quarter more for rows longer than those and for the characters the
// reply escapes on its way to the page. Room never written costs no memory.
std::size_t list_room(std::size_t written, std::size_t rows, std::size_t count) {
  return written / rows * count / 4 * 5 + 4096;
}

}  // namespace

// A list of megabytes grown by doubling would be copied into fresh memory at
// each step; sized once from its first rows, it is written where it stays.
std::string note_list_json(Core& core, NoteFilter filter, const std::function<void(const Note&, std::string&)>& more) {
  const std::string sql = note_list_sql(filter);
  std::string out = "[";
  core.with_db([&](Connection& conn) {
    const std::size_t count = count_notes_in(conn, filter);
    Statement stmt = prepare_checked(conn, sql, 0);
    NoteRowWriter write;
    Note where;
    std::size_t rows = 0;
    while (stmt.step()) {
      if (out.size() > 1) out += ',';
      out += '{';
      write(stmt, out, where);
      if (more) more(where, out);
      out += '}';
      if (++rows == kSampleRows && count > rows) out.reserve(list_room(out.size(), rows, count));
    }
  });
  out += ']';
  return out;
}

std::vector<Note> query_notes(Core& core, NoteFilter filter) {
  std::vector<Note> notes;
  each_note(
      core, filter, [&](std::size_t n) { notes.reserve(n); },
      [&](Note&& note) { notes.push_back(std::move(note)); });
  return notes;
}

std::set<std::string> all_note_ids(Core& core) {
  return core.with_db([](Connection& conn) {
    Statement stmt = prepare_checked(conn, "SELECT id FROM notes", 0);
    std::set<std::string> ids;
    while (stmt.step()) ids.insert(stmt.text(0));
    return ids;
  });
}

std::vector<Note> find_live_notes(Core& core, std::string_view query, std::size_t limit) {
  return core.with_db([&](Connection& conn) {
    Statement stmt = prepare_checked(conn, kFindLiveNotesSql, 2);
    stmt.bind(1, query);
    stmt.bind(2, static_cast<std::int64_t>(limit));
    return all_rows<Note>(stmt, NoteRowReader{});
  });
}

std::string find_live_notes_json(Core& core, std::string_view query, std::size_t limit) {
  std::string out = "[";
  core.with_db([&](Connection& conn) {
    Statement stmt = prepare_checked(conn, kFindLiveNotesSql, 2);
    stmt.bind(1, query);
    stmt.bind(2, static_cast<std::int64_t>(limit));
    NoteRowWriter write;
    Note where;
    while (stmt.step()) {
      out += out.size() > 1 ? ",{" : "{";
      write(stmt, out, where);
      out += '}';
    }
  });
  out += ']';
  return out;
}

std::map<std::string, std::uint64_t> count_shown_board_notes(Core& core) {
  return core.with_db([](Connection& conn) {
    Statement stmt = prepare_checked(conn, kCountShownBoardNotesSql, 0);
    std::map<std::string, std::uint64_t> counts;
    while (stmt.step()) counts.emplace(stmt.text(0), static_cast<std::uint64_t>(stmt.integer(1)));
    return counts;
  });
}

std::vector<Note> board_notes_in(Connection& conn, const std::string& board_id) {
  Statement stmt = prepare_checked(
      conn,
      select_sql(kNoteColumns,
                 "FROM notes WHERE deleted_at IS NULL AND hidden = 0 AND board_id = ?1 ORDER BY touched_at"),
      1);
  stmt.bind(1, board_id);
  return all_rows<Note>(stmt, NoteRowReader{});
}

std::vector<Note> query_board_notes(Core& core, const std::string& board_id) {
  return core.with_db([&](Connection& conn) { return board_notes_in(conn, board_id); });
}

std::vector<Board> query_boards(Core& core) {
  return core.with_db([&](Connection& conn) {
    Statement stmt =
        prepare_checked(conn, select_sql(kBoardColumns, "FROM boards ORDER BY sort, created_at"), 0);
    return all_rows<Board>(stmt, board_from_row);
  });
}

std::vector<Link> query_board_links(Core& core, const std::string& board_id) {
  return core.with_db([&](Connection& conn) {
    Statement stmt = prepare_checked(
        conn, select_sql(kLinkColumns, "FROM links WHERE board_id = ?1 ORDER BY created_at"), 1);
    stmt.bind(1, board_id);
    return all_rows<Link>(stmt, link_from_row);
  });
}

std::vector<Link> query_all_links(Core& core) {
  return core.with_db([&](Connection& conn) {
    Statement stmt = prepare_checked(conn, select_sql(kLinkColumns, "FROM links ORDER BY created_at"), 0);
    return all_rows<Link>(stmt, link_from_row);
  });
}

std::int64_t next_board_sort_in(Connection& conn) {
  Statement stmt = prepare_checked(conn, "SELECT COALESCE(MAX(sort), 0) + 1 FROM boards", 0);
  stmt.step();
  return stmt.integer(0);
}

std::int64_t next_board_sort(Core& core) { return core.with_db(next_board_sort_in); }

std::optional<std::string> get_setting(Core& core, const std::string& key) {
  return core.with_db([&](Connection& conn) -> std::optional<std::string> {
    Statement stmt = prepare_checked(conn, "SELECT value FROM settings WHERE key = ?1", 1);
    stmt.bind(1, key);
    if (!stmt.step()) return std::nullopt;
    return stmt.text(0);
  });
}

}  // namespace quova
