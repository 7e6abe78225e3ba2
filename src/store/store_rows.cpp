// Rows <-> records: the strict mappers and the writes of one row.

#include <cmath>
#include <string>

#include "model/json_text.h"
#include "model/places.h"
#include "model/record_json.h"
#include "store/statements.h"
#include "store/store.h"

namespace quova {

namespace {

// Stored enumerations read leniently: an unknown name falls back rather than
// making the whole row unreadable.
Placement placement_from_stored(const std::string& text) {
  // Only the exact texts "all" and "hidden" pick those placements; any other text, a misspelt or
  // unknown name included, reads as Desktop, so a bad value never stops the row from loading.
  if (text == "all") return Placement::All;
  if (text == "hidden") return Placement::Hidden;
  return Placement::Desktop;
}

// Only "top" and "normal" are matched by name; any other text reads as Wallpaper, so an unknown
// stored name puts the window on the bottom layer.
Layer layer_from_stored(const std::string& text) {
  if (text == "top") return Layer::Top;
  if (text == "normal") return Layer::Normal;
  return Layer::Wallpaper;
}

// A NULL column stays no layer at all, which is kept apart from Wallpaper; only text that is
// present goes through the lenient mapping above.
std::optional<Layer> optional_layer_from_stored(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return layer_from_stored(*text);
}

// An infinite place, left by an older version, reads as one out of every
// screen's reach: the window comes back onto a monitor and the next backup can
// hold the note; an infinite scale or zoom reads as no scaling.
double finite_or_one(double value) { return std::isfinite(value) ? value : 1.0; }

// A key is stored as its compact JSON text, which the row mappers read back through
// desktop_key_from_json; no key gives no text.
std::optional<std::string> desktop_text(const std::optional<DesktopKey>& key) {
  if (!key) return std::nullopt;
  return to_compact(desktop_key_to_json(*key));
}

// An absent layer is kept absent rather than given a name, so it reads back through
// optional_layer_from_stored as no layer, not as Wallpaper.
std::optional<std::string> layer_text(const std::optional<Layer>& layer) {
  if (!layer) return std::nullopt;
  return std::string(layer_name(*layer));
}

// Placeholders are numbered so the assignment lists can reuse them by number; for count 3 the loop
// gives "?1", then ",?2", then ",?3", making "INSERT INTO t (cols) VALUES (?1,?2,?3)".
std::string insert_sql(std::string_view table, std::string_view columns, int count) {
  std::string sql = "INSERT INTO " + std::string(table) + " (" + std::string(columns) + ") VALUES (";
  for (int i = 1; i <= count; ++i) sql += (i > 1 ? ",?" : "?") + std::to_string(i);
  return sql + ")";
}

}  // namespace

namespace {

// What an existing row takes from a record: every column but id (?1) and
// created_at, which keeps its first value. Shared by the upserts and the plain
// UPDATEs, so the two can never disagree.
constexpr std::string_view kNoteAssignments =
    "board_id=?2, desktop=?3, placement=?4, hidden=?5, content=?6, plain=?7, doodle=?8, color=?9, pen=?10, "
    "ink=?11, text_size=?12, shape=?13, paper=?14, scale=?15, collapsed=?16, x=?17, y=?18, monitor=?19, "
    "layer=?20, updated_at=?22, touched_at=?23, deleted_at=?24";
// As with the notes, id (?1) and created_at are left out: created_at is ?13 here as bind_board
// binds it, just as it is ?21 in bind_note, so these numbers must follow the bind functions'
// order.
constexpr std::string_view kBoardAssignments =
    "name=?2, emoji=?3, surface=?4, placement=?5, desktop=?6, layer=?7, x=?8, y=?9, w=?10, h=?11, sort=?12, "
    "updated_at=?14, zoom=?15, collapsed=?16";

// The WHERE on ?1 means a missing id matches no row and the statement changes nothing; it never
// inserts.
std::string update_sql(std::string_view table, std::string_view assignments) {
  return "UPDATE " + std::string(table) + " SET " + std::string(assignments) + " WHERE id = ?1";
}

// A new id inserts every bound column; an id already present keeps its row and takes only the
// assignments, which read the same numbered parameters the INSERT was bound with.
std::string upsert_sql(std::string_view table, std::string_view columns, int count,
                       std::string_view assignments) {
  return insert_sql(table, columns, count) + " ON CONFLICT(id) DO UPDATE SET " + std::string(assignments);
}

// Built once, when the program starts; the exported views below point into these strings.
const std::string kUpdateNoteText = update_sql("notes", kNoteAssignments);
const std::string kUpdateBoardText = update_sql("boards", kBoardAssignments);

}  // namespace

const std::string_view kUpdateNoteSql = kUpdateNoteText;
const std::string_view kUpdateBoardSql = kUpdateBoardText;

// For example, columns "id, name" and rest "FROM boards" give "SELECT id, name FROM boards".
std::string select_sql(std::string_view columns, std::string_view rest) {
  return "SELECT " + std::string(columns) + " " + std::string(rest);
}

// SQLite counts numbered parameters by their highest index, so a statement using ?1 to ?24 reports
// 24; a mismatch throws an SqliteError with SQLITE_RANGE before anything is bound or run.
Statement prepare_checked(Connection& conn, std::string_view sql, int parameters) {
  Statement stmt = conn.prepare(sql);
  if (stmt.parameter_count() != parameters) {
    throw SqliteError(SQLITE_RANGE, "wrong number of parameters: the statement takes " +
                                        std::to_string(stmt.parameter_count()) + ", " +
                                        std::to_string(parameters) + " given");
  }
  return stmt;
}

// The parameter numbers follow kNoteColumns and kNoteAssignments: ?21 (createdAt) is used only by
// the INSERT, so an UPDATE never changes it.
void bind_note(Statement& stmt, const Note& note) {
  stmt.bind(1, note.id);
  stmt.bind(2, note.boardId);
  stmt.bind(3, desktop_text(note.desktop));
  stmt.bind(4, std::string_view(placement_name(note.placement)));
  stmt.bind(5, note.hidden);
  stmt.bind(6, note.content);
  stmt.bind(7, note.plain);
  stmt.bind(8, note.doodle);
  stmt.bind(9, note.color);
  stmt.bind(10, note.pen);
  stmt.bind(11, note.ink);
  stmt.bind(12, note.textSize);
  stmt.bind(13, note.shape);
  stmt.bind(14, note.paper);
  stmt.bind(15, note.scale);
  stmt.bind(16, note.collapsed);
  stmt.bind(17, note.x);
  stmt.bind(18, note.y);
  stmt.bind(19, note.monitor);
  stmt.bind(20, layer_text(note.layer));
  stmt.bind(21, note.createdAt);
  stmt.bind(22, note.updatedAt);
  stmt.bind(23, note.touchedAt);
  stmt.bind(24, note.deletedAt);
}

// ?13 (createdAt) appears only in the INSERT column list, not in kBoardAssignments, so a board
// keeps its first created_at.
void bind_board(Statement& stmt, const Board& board) {
  stmt.bind(1, board.id);
  stmt.bind(2, board.name);
  stmt.bind(3, board.emoji);
  stmt.bind(4, board.surface);
  stmt.bind(5, std::string_view(placement_name(board.placement)));
  stmt.bind(6, desktop_text(board.desktop));
  stmt.bind(7, std::string_view(layer_name(board.layer)));
  stmt.bind(8, board.x);
  stmt.bind(9, board.y);
  stmt.bind(10, board.w);
  stmt.bind(11, board.h);
  stmt.bind(12, board.sort);
  stmt.bind(13, board.createdAt);
  stmt.bind(14, board.updatedAt);
  stmt.bind(15, board.zoom);
  stmt.bind(16, board.collapsed);
}

// Six parameters, matching the count insert_link_row checks.
void bind_link(Statement& stmt, const Link& link) {
  stmt.bind(1, link.id);
  stmt.bind(2, link.boardId);
  stmt.bind(3, link.a);
  stmt.bind(4, link.b);
  stmt.bind(5, link.color);
  stmt.bind(6, link.createdAt);
}

// A fresh reader per call, so no desktop from an earlier row is carried over; lists that read many
// rows keep one NoteRowReader to reuse its cache.
Note note_from_row(const Statement& row) { return NoteRowReader{}(row); }

// Returns false when this row's desktop text equals the last one read, so the key is parsed only
// when it changes; the first call always parses because nothing has been read yet, and two NULLs
// in a row count as equal.
bool NoteDesktopColumn::read(const Statement& row) {
  auto text = row.optional_text(2);
  if (read_any_ && text == text_) return false;
  key_ = desktop_key_from_json(text);
  text_ = std::move(text);
  read_any_ = true;
  return true;
}

// Column indexes 0 to 23 follow the kNoteColumns order; scale becomes 1.0 when it is not finite,
// and x and y pass through within_reach.
Note NoteRowReader::operator()(const Statement& row) {
  Note note;
  note.id = row.text(0);
  note.boardId = row.optional_text(1);
  desktop_.read(row);
  note.desktop = desktop_.key();
  note.placement = placement_from_stored(row.text(3));
  note.hidden = row.boolean(4);
  note.content = row.text(5);
  note.plain = row.text(6);
  note.doodle = row.text(7);
  note.color = row.text(8);
  note.pen = row.text(9);
  note.ink = row.text(10);
  note.textSize = row.text(11);
  note.shape = row.text(12);
  note.paper = row.text(13);
  // NaN or infinity becomes 1.0; for example an infinite stored scale reads as 1.0.
  note.scale = finite_or_one(row.real(14));
  note.collapsed = row.boolean(15);
  note.x = within_reach(row.real(16));
  note.y = within_reach(row.real(17));
  note.monitor = row.optional_text(18);
  note.layer = optional_layer_from_stored(row.optional_text(19));
  note.createdAt = row.integer(20);
  note.updatedAt = row.integer(21);
  note.touchedAt = row.integer(22);
  note.deletedAt = row.optional_integer(23);
  return note;
}

namespace {

// Checked and written in one pass over the text.
void append_text_column(const Statement& row, int column, std::string& out) {
  // append_json_utf8 checks the bytes as it escapes them, so the unchecked view is not walked
  // twice; when it reports bad UTF-8 the column is passed to the row's invalid_utf8.
  if (!append_json_utf8(out, row.unchecked_text_view(column))) row.invalid_utf8(column);
}

void append_optional_text_column(const Statement& row, int column, std::string& out) {
  // A NULL column writes JSON null; every other kind goes through the checked text path.
  if (row.kind(column) == ColumnKind::Null) {
    out += "null";
  } else {
    append_text_column(row, column, out);
  }
}

}  // namespace

// Writes one note's fields as JSON in the order the keys appear, and fills only id, boardId,
// desktop, placement, hidden and deletedAt of `where`; its other fields keep whatever an earlier
// row left, since callers reuse one Note across rows.
void NoteRowWriter::operator()(const Statement& row, std::string& out, Note& where) {
  where.id = row.text(0);
  append_json_key(out, "id", true);
  append_json_string(out, where.id);
  where.boardId = row.optional_text(1);
  append_json_key(out, "boardId");
  if (where.boardId) {
    append_json_string(out, *where.boardId);
  } else {
    out += "null";
  }
  // The desktop JSON is rebuilt only when the column changed; a run of notes on the same desktop
  // reuses desktop_json_ as it stands.
  if (desktop_.read(row)) desktop_json_ = desktop_.key() ? to_compact(desktop_key_to_json(*desktop_.key())) : "null";
  where.desktop = desktop_.key();
  append_json_key(out, "desktop");
  out += desktop_json_;
  where.placement = placement_from_stored(row.text(3));
  append_json_key(out, "placement");
  append_json_string(out, placement_name(where.placement));
  where.hidden = row.boolean(4);
  append_json_key(out, "hidden");
  append_json_bool(out, where.hidden);
  // Columns 5 to 13 are written as checked JSON strings under these keys, in this order.
  static constexpr std::pair<int, std::string_view> kTexts[] = {
      {5, "content"}, {6, "plain"}, {7, "doodle"}, {8, "color"},   {9, "pen"},
      {10, "ink"},    {11, "textSize"}, {12, "shape"}, {13, "paper"},
  };
  for (const auto& [column, key] : kTexts) {
    append_json_key(out, key);
    append_text_column(row, column, out);
  }
  append_json_key(out, "scale");
  // The same corrections as NoteRowReader, so the JSON and the records read from the same row
  // agree.
  append_json_number(out, finite_or_one(row.real(14)));
  append_json_key(out, "collapsed");
  append_json_bool(out, row.boolean(15));
  append_json_key(out, "x");
  append_json_number(out, within_reach(row.real(16)));
  append_json_key(out, "y");
  append_json_number(out, within_reach(row.real(17)));
  append_json_key(out, "monitor");
  append_optional_text_column(row, 18, out);
  append_json_key(out, "layer");
  // An unknown layer name comes out as Wallpaper's name, as it does in the record.
  const auto layer = optional_layer_from_stored(row.optional_text(19));
  if (layer) {
    append_json_string(out, layer_name(*layer));
  } else {
    out += "null";
  }
  append_json_key(out, "createdAt");
  append_json_number(out, row.integer(20));
  append_json_key(out, "updatedAt");
  append_json_number(out, row.integer(21));
  append_json_key(out, "touchedAt");
  append_json_number(out, row.integer(22));
  append_json_key(out, "deletedAt");
  where.deletedAt = row.optional_integer(23);
  if (where.deletedAt) {
    append_json_number(out, *where.deletedAt);
  } else {
    out += "null";
  }
}

// Unlike notes, the desktop is parsed for every row, and layer is required, so an unknown name
// always reads as Wallpaper.
Board board_from_row(const Statement& row) {
  Board board;
  board.id = row.text(0);
  board.name = row.text(1);
  board.emoji = row.text(2);
  board.surface = row.text(3);
  board.placement = placement_from_stored(row.text(4));
  board.desktop = desktop_key_from_json(row.optional_text(5));
  board.layer = layer_from_stored(row.text(6));
  board.x = within_reach(row.real(7));
  board.y = within_reach(row.real(8));
  board.w = within_reach(row.real(9));
  board.h = within_reach(row.real(10));
  board.sort = row.integer(11);
  board.createdAt = row.integer(12);
  board.updatedAt = row.integer(13);
  board.zoom = finite_or_one(row.real(14));
  board.collapsed = row.boolean(15);
  return board;
}

// Column indexes 0 to 5 follow kLinkColumns; boardId is read as required text.
Link link_from_row(const Statement& row) {
  Link link;
  link.id = row.text(0);
  link.boardId = row.text(1);
  link.a = row.text(2);
  link.b = row.text(3);
  link.color = row.text(4);
  link.createdAt = row.integer(5);
  return link;
}

// The SQL text is built once, on the first call, but the statement is prepared on every call.
void upsert_note_row(Connection& conn, const Note& note) {
  static const std::string sql = upsert_sql("notes", kNoteColumns, 24, kNoteAssignments);
  Statement stmt = prepare_checked(conn, sql, 24);
  bind_note(stmt, note);
  stmt.run();
}

void upsert_board_row(Connection& conn, const Board& board) {
  static const std::string sql = upsert_sql("boards", kBoardColumns, 16, kBoardAssignments);
  Statement stmt = prepare_checked(conn, sql, 16);
  bind_board(stmt, board);
  stmt.run();
}

// A plain INSERT with no conflict clause, unlike the note and board writes.
void insert_link_row(Connection& conn, const Link& link) {
  static const std::string sql = insert_sql("links", kLinkColumns, 6);
  Statement stmt = prepare_checked(conn, sql, 6);
  bind_link(stmt, link);
  stmt.run();
}

}  // namespace quova
