// Rows holding values the program never writes (other storage kinds, unknown
// enumeration names, broken desktop texts) and how the reads meet them. The
// tables here have no declared column types, so every value keeps the storage
// kind it was written with.

#include <gtest/gtest.h>

#include <functional>

#include "core/error.h"
#include "model/record_json.h"
#include "store/database.h"
#include "store/store.h"
#include "store_fixture.h"
#include "support/nested_json.h"

namespace quova::testing {
namespace {

// Builds version-4 tables by hand with no declared column types, so an UPDATE can leave any
// storage kind in a column. It then migrates them and wraps the connection in a Core, and each
// case starts from the one valid note, board and link that reset_rows writes.
class StoredValues : public ::testing::Test {
 protected:
  void SetUp() override {
    Connection conn = open_database(dir_.path() / "wobbin.db");
    conn.execute_batch(
        "CREATE TABLE notes (id PRIMARY KEY, board_id, desktop, placement, hidden, content, plain, doodle, "
        "color, pen, ink, text_size, shape, paper, scale, collapsed, x, y, monitor, layer, created_at, "
        "updated_at, touched_at, deleted_at);"
        "CREATE TABLE boards (id PRIMARY KEY, name, emoji, color, placement, desktop, layer, sort, "
        "created_at, "
        "updated_at, surface, x, y, w, h, zoom, collapsed);"
        "CREATE TABLE links (id PRIMARY KEY, board_id, a, b, color, created_at);"
        "CREATE TABLE settings (key PRIMARY KEY, value);"
        "PRAGMA user_version = 4;");
    run_migrations(conn);  // no step at version 4, only the list indexes
    // The Core takes the connection; from here on every statement reaches it through the Core.
    core_ = std::make_unique<Core>(std::move(conn));
    reset_rows();
  }

  // One valid note, board and link.
  void reset_rows() {
    // Emptying the tables before inserting returns each one to a single known-good row, so a
    // column changed by one case never leaks into the next.
    exec(
        "DELETE FROM notes; DELETE FROM boards; DELETE FROM links;"
        "INSERT INTO notes VALUES ('n1', 'b1', NULL, 'desktop', 0, '{}', 'hello', '', 'canary', "
        "'handwriting', '', 'M', 'square', 'plain', 1.0, 0, 10.0, 20.0, NULL, NULL, 100, 200, 300, NULL);"
        "INSERT INTO boards VALUES ('b1', 'Work', '📌', 'canary', 'desktop', NULL, 'wallpaper', 1, 100, 200, "
        "'cork', 120.0, 120.0, 640.0, 440.0, 1.0, 0);"
        "INSERT INTO links VALUES ('l1', 'b1', 'n1', 'n2', 'red', 100);");
  }

  void exec(const std::string& sql) {
    // Runs on the Core's connection through with_db, the same connection the store's reads use.
    core_->with_db([&](Connection& conn) { conn.execute_batch(sql); });
  }

  TempDir dir_;
  std::unique_ptr<Core> core_;
};

// One case: a column set to a SQL literal, and either the exact error text the read must throw or
// a check on the record it returns; `check` stays empty whenever `error` is set.
template <class Record>
struct ValueCase {
  const char* column;
  const char* value;  // SQL literal
  const char* error;  // the read's error, or nullptr when the row reads
  std::function<void(const Record&)> check;
};

// Reads `read()` after setting one column of the first row, and checks the outcome.
template <class Record, class Read>
void expect_read(const ValueCase<Record>& c, Read read) {
  // One test runs many cases, so each trace names its column and literal.
  SCOPED_TRACE(std::string(c.column) + " = " + c.value);
  // A read that succeeds where an error was expected fails, and so does a throw where none was
  // expected; otherwise the check or the comparison of error texts decides.
  try {
    Record record = read();
    if (c.error) {
      ADD_FAILURE() << "read without error, expected: " << c.error;
    } else {
      c.check(record);
    }
  } catch (const Error& e) {
    if (c.error) {
      EXPECT_EQ(error_text(e), c.error);
    } else {
      ADD_FAILURE() << "unexpected error: " << error_text(e);
    }
  }
}

// The key that both desktop encodings below must decode to; the fields run in the array form's
// order: display, uuid, index, kind, label.
const DesktopKey kKey{"windows", "6A0E1F38-0000-4000-8000-000000000001", 2, "desktop", "Desktop 2"};

// Integers pass where a flag or a real is read (hidden 2 is true, scale 2 is 2.0); reals, NULL and
// text are refused, naming the column's index and name. Enum texts match only exact lowercase
// names: other text falls back to Wallpaper for layer and Desktop for placement. A NULL layer is
// none but a NULL placement is an error. Desktop text that is neither a key object nor a key array
// reads as none, yet a non-text desktop is an error.
const ValueCase<Note> kNoteCases[] = {
    {"hidden", "1.0", "Invalid column type Real at index: 4, name: hidden", {}},
    {"hidden", "NULL", "Invalid column type Null at index: 4, name: hidden", {}},
    {"hidden", "2", nullptr, [](const Note& n) { EXPECT_TRUE(n.hidden); }},
    {"collapsed", "'1'", "Invalid column type Text at index: 15, name: collapsed", {}},
    {"scale", "2", nullptr, [](const Note& n) { EXPECT_EQ(n.scale, 2.0); }},
    {"scale", "'2'", "Invalid column type Text at index: 14, name: scale", {}},
    {"x", "NULL", "Invalid column type Null at index: 16, name: x", {}},
    {"created_at", "1.5", "Invalid column type Real at index: 20, name: created_at", {}},
    {"touched_at", "'300'", "Invalid column type Text at index: 22, name: touched_at", {}},
    {"deleted_at", "400", nullptr, [](const Note& n) { EXPECT_EQ(n.deletedAt, 400); }},
    {"deleted_at", "'x'", "Invalid column type Text at index: 23, name: deleted_at", {}},
    {"content", "X'7B7D'", "Invalid column type Blob at index: 5, name: content", {}},
    {"color", "5", "Invalid column type Integer at index: 8, name: color", {}},
    {"plain", "CAST(X'68C328' AS TEXT)", "Invalid UTF-8 text at index: 6, name: plain", {}},
    {"board_id", "NULL", nullptr, [](const Note& n) { EXPECT_EQ(n.boardId, std::nullopt); }},
    {"monitor", "'HDMI-1'", nullptr, [](const Note& n) { EXPECT_EQ(n.monitor, "HDMI-1"); }},
    {"layer", "NULL", nullptr, [](const Note& n) { EXPECT_EQ(n.layer, std::nullopt); }},
    {"layer", "'top'", nullptr, [](const Note& n) { EXPECT_EQ(n.layer, Layer::Top); }},
    {"layer", "'normal'", nullptr, [](const Note& n) { EXPECT_EQ(n.layer, Layer::Normal); }},
    {"layer", "'Top'", nullptr, [](const Note& n) { EXPECT_EQ(n.layer, Layer::Wallpaper); }},
    {"layer", "'bogus'", nullptr, [](const Note& n) { EXPECT_EQ(n.layer, Layer::Wallpaper); }},
    {"layer", "''", nullptr, [](const Note& n) { EXPECT_EQ(n.layer, Layer::Wallpaper); }},
    {"layer", "7", "Invalid column type Integer at index: 19, name: layer", {}},
    {"placement", "'all'", nullptr, [](const Note& n) { EXPECT_EQ(n.placement, Placement::All); }},
    {"placement", "'hidden'", nullptr, [](const Note& n) { EXPECT_EQ(n.placement, Placement::Hidden); }},
    {"placement", "'everywhere'", nullptr, [](const Note& n) { EXPECT_EQ(n.placement, Placement::Desktop); }},
    {"placement", "'All'", nullptr, [](const Note& n) { EXPECT_EQ(n.placement, Placement::Desktop); }},
    {"placement", "NULL", "Invalid column type Null at index: 3, name: placement", {}},
    {"desktop", "'{'", nullptr, [](const Note& n) { EXPECT_EQ(n.desktop, std::nullopt); }},
    {"desktop", "'[]'", nullptr, [](const Note& n) { EXPECT_EQ(n.desktop, std::nullopt); }},
    {"desktop", "'null'", nullptr, [](const Note& n) { EXPECT_EQ(n.desktop, std::nullopt); }},
    {"desktop", "''", nullptr, [](const Note& n) { EXPECT_EQ(n.desktop, std::nullopt); }},
    {"desktop",
     "'{\"display\":\"windows\",\"uuid\":\"6A0E1F38-0000-4000-8000-000000000001\",\"index\":2,"
     "\"kind\":\"desktop\",\"label\":\"Desktop 2\"}'",
     nullptr, [](const Note& n) { EXPECT_EQ(n.desktop, kKey); }},
    {"desktop", "' [\"windows\",\"6A0E1F38-0000-4000-8000-000000000001\",2,\"desktop\",\"Desktop 2\"] '",
     nullptr, [](const Note& n) { EXPECT_EQ(n.desktop, kKey); }},
    {"desktop", "5", "Invalid column type Integer at index: 2, name: desktop", {}},
};

TEST_F(StoredValues, NoteColumns) {
  for (const auto& c : kNoteCases) {
    reset_rows();
    // The literal is spliced into the SQL rather than bound, so it keeps the storage kind written
    // in the case, such as 1.0 as a real or X'7B7D' as a blob.
    exec(std::string("UPDATE notes SET ") + c.column + " = " + c.value + " WHERE id = 'n1'");
    expect_read(c, [&] { return load_note(*core_, "n1"); });
  }
}

// Boards follow the note rules, except that a NULL layer is an error here, where a note's NULL
// layer reads as none.
const ValueCase<Board> kBoardCases[] = {
    {"layer", "'normal'", nullptr, [](const Board& b) { EXPECT_EQ(b.layer, Layer::Normal); }},
    {"layer", "'Top'", nullptr, [](const Board& b) { EXPECT_EQ(b.layer, Layer::Wallpaper); }},
    {"layer", "NULL", "Invalid column type Null at index: 6, name: layer", {}},
    {"placement", "'hidden'", nullptr, [](const Board& b) { EXPECT_EQ(b.placement, Placement::Hidden); }},
    {"placement", "'everywhere'", nullptr,
     [](const Board& b) { EXPECT_EQ(b.placement, Placement::Desktop); }},
    {"zoom", "2", nullptr, [](const Board& b) { EXPECT_EQ(b.zoom, 2.0); }},
    {"collapsed", "1.0", "Invalid column type Real at index: 15, name: collapsed", {}},
    {"sort", "1.5", "Invalid column type Real at index: 11, name: sort", {}},
    {"desktop", "'[]'", nullptr, [](const Board& b) { EXPECT_EQ(b.desktop, std::nullopt); }},
    {"name", "NULL", "Invalid column type Null at index: 1, name: name", {}},
};

// The desktop text nests kCrushingDepth (100000) objects; the read must treat it like any other
// unreadable desktop and return none.
TEST_F(StoredValues, ADesktopNestedTooDeeplyReadsAsNoDesktop) {
  exec("UPDATE notes SET desktop = '" + support::nested_json(support::kCrushingDepth) + "' WHERE id = 'n1'");
  EXPECT_EQ(load_note(*core_, "n1").desktop, std::nullopt);
}

TEST_F(StoredValues, BoardColumns) {
  for (const auto& c : kBoardCases) {
    reset_rows();
    exec(std::string("UPDATE boards SET ") + c.column + " = " + c.value + " WHERE id = 'b1'");
    expect_read(c, [&] { return load_board(*core_, "b1"); });
  }
}

// A link's NULL created_at and a non-text endpoint are errors, while any text color reads as
// stored.
const ValueCase<Link> kLinkCases[] = {
    {"created_at", "NULL", "Invalid column type Null at index: 5, name: created_at", {}},
    {"a", "7", "Invalid column type Integer at index: 2, name: a", {}},
    {"color", "'blue'", nullptr, [](const Link& l) { EXPECT_EQ(l.color, "blue"); }},
};

TEST_F(StoredValues, LinkColumns) {
  for (const auto& c : kLinkCases) {
    reset_rows();
    exec(std::string("UPDATE links SET ") + c.column + " = " + c.value + " WHERE id = 'l1'");
    // The link is read through its board's list; throwing unless there is exactly one link turns a
    // missing row into a failed case instead of an out-of-range index.
    expect_read(c, [&] {
      auto links = query_board_links(*core_, "b1");
      if (links.size() != 1) throw Error("expected one link");
      return links[0];
    });
  }
}

// n2 copies n1 but stores hidden as the real 1.0, with created_at and touched_at one higher. Every
// list that selects n2 must throw that column's error rather than skip the row.
TEST_F(StoredValues, OneUnreadableRowFailsEveryListThatHoldsIt) {
  exec(
      "INSERT INTO notes SELECT 'n2', board_id, desktop, placement, 1.0, content, plain, doodle, color, pen, "
      "ink, text_size, shape, paper, scale, collapsed, x, y, monitor, layer, created_at + 1, updated_at, "
      "touched_at + 1, deleted_at FROM notes WHERE id = 'n1'");
  const std::string error = "Invalid column type Real at index: 4, name: hidden";
  for (NoteFilter filter : {NoteFilter::Live, NoteFilter::All}) {
    try {
      query_notes(*core_, filter);
      ADD_FAILURE() << "a list with an unreadable row read";
    } catch (const Error& e) {
      EXPECT_EQ(error_text(e), error);
    }
  }
  // The unreadable row is the board's hidden note, so the board's list leaves it out by its WHERE.
  EXPECT_EQ(query_board_notes(*core_, "b1").size(), 1u);
  // Neither note is trashed, so the Trash list never meets the bad row and reads empty.
  EXPECT_EQ(query_notes(*core_, NoteFilter::Trash).size(), 0u);
  // The lock was released on the failure path.
  EXPECT_TRUE(get_note_row(*core_, "n1").has_value());
}

}  // namespace
}  // namespace quova::testing
