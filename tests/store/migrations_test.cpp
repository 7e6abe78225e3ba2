/*
 * Tests open_database and run_migrations on files rebuilt here at each earlier schema version by
 * schema_at. Every version from 0 to 4 ends with the same tables, columns and indexes at
 * user_version 4. The list indexes are added apart from the numbered steps, and a file an earlier
 * build left at 5 keeps 5. Versions outside the steps are left untouched. Version 1 notes take
 * desktop, placement, hidden and layer from their boards. A failing step is rolled back, keeps the
 * version and runs again once its obstacle is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "store/database.h"
#include "store/store.h"
#include "store_fixture.h"

namespace quova::testing {
namespace {

// --- schema as it stands at each earlier version, written out here on its own

const char* kBoardsV1 =
    "CREATE TABLE boards (id TEXT PRIMARY KEY, name TEXT NOT NULL, emoji TEXT NOT NULL DEFAULT '📌', "
    "color TEXT NOT NULL DEFAULT 'canary', placement TEXT NOT NULL DEFAULT 'desktop', desktop TEXT, "
    "layer TEXT NOT NULL DEFAULT 'wallpaper', sort INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL);";
// Every note here needs a board_id, and there are no desktop, placement, hidden, doodle or
// touched_at columns; step 2 fills those from the board.
const char* kNotesV1 =
    "CREATE TABLE notes (id TEXT PRIMARY KEY, board_id TEXT NOT NULL, content TEXT NOT NULL DEFAULT '', "
    "plain TEXT NOT NULL DEFAULT '', color TEXT NOT NULL, pen TEXT NOT NULL, ink TEXT NOT NULL, "
    "text_size TEXT NOT NULL, shape TEXT NOT NULL, paper TEXT NOT NULL, scale REAL NOT NULL DEFAULT 1, "
    "collapsed INTEGER NOT NULL DEFAULT 0, x REAL NOT NULL, y REAL NOT NULL, monitor TEXT, layer TEXT, "
    "created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, deleted_at INTEGER);"
    "CREATE INDEX notes_board ON notes(board_id);";
// The same settings table at every version.
const char* kSettings = "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);";
// Each added column has a default, so boards already stored read it without a rewrite.
const char* kBoardsV2Columns =
    "ALTER TABLE boards ADD COLUMN surface TEXT NOT NULL DEFAULT 'cork';"
    "ALTER TABLE boards ADD COLUMN x REAL NOT NULL DEFAULT 120;"
    "ALTER TABLE boards ADD COLUMN y REAL NOT NULL DEFAULT 120;"
    "ALTER TABLE boards ADD COLUMN w REAL NOT NULL DEFAULT 640;"
    "ALTER TABLE boards ADD COLUMN h REAL NOT NULL DEFAULT 440;";
// The notes table from version 2 on: board_id may be NULL, and the note carries its own desktop,
// placement, hidden, doodle and touched_at.
const char* kNotesV2 =
    "CREATE TABLE notes (id TEXT PRIMARY KEY, board_id TEXT, desktop TEXT, "
    "placement TEXT NOT NULL DEFAULT 'desktop', hidden INTEGER NOT NULL DEFAULT 0, "
    "content TEXT NOT NULL DEFAULT '', plain TEXT NOT NULL DEFAULT '', doodle TEXT NOT NULL DEFAULT '', "
    "color TEXT NOT NULL, pen TEXT NOT NULL, ink TEXT NOT NULL, text_size TEXT NOT NULL, "
    "shape TEXT NOT NULL, paper TEXT NOT NULL, scale REAL NOT NULL DEFAULT 1, "
    "collapsed INTEGER NOT NULL DEFAULT 0, x REAL NOT NULL, y REAL NOT NULL, monitor TEXT, layer TEXT, "
    "created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, touched_at INTEGER NOT NULL DEFAULT 0, "
    "deleted_at INTEGER);"
    "CREATE INDEX notes_board ON notes(board_id);";
const char* kLinks =
    "CREATE TABLE links (id TEXT PRIMARY KEY, board_id TEXT NOT NULL, a TEXT NOT NULL, b TEXT NOT NULL, "
    "color TEXT NOT NULL DEFAULT 'red', created_at INTEGER NOT NULL);"
    "CREATE INDEX links_board ON links(board_id);";
const char* kZoom = "ALTER TABLE boards ADD COLUMN zoom REAL NOT NULL DEFAULT 1;";
const char* kCollapsed = "ALTER TABLE boards ADD COLUMN collapsed INTEGER NOT NULL DEFAULT 0;";
// What earlier builds ran as a fifth step, which left their files at version 5.
const char* kFormerStepFive =
    "CREATE INDEX notes_live_created ON notes(created_at) WHERE deleted_at IS NULL;"
    "CREATE INDEX notes_live_updated ON notes(updated_at DESC, plain) WHERE deleted_at IS NULL;"
    "CREATE INDEX notes_trashed ON notes(deleted_at DESC) WHERE deleted_at IS NOT NULL;";

// Builds a version cumulatively. Version 1 alone uses the first notes table, and from 2 up the
// version 2 table is made instead of it. For example, schema_at(3) is boards and settings, the
// board columns, the version 2 notes, links and zoom, then user_version 3. schema_at(0) only sets
// user_version 0.
std::string schema_at(int version) {
  std::string sql;
  if (version >= 1) sql += std::string(kBoardsV1) + kSettings;
  if (version == 1) sql += kNotesV1;
  if (version >= 2) sql += std::string(kBoardsV2Columns) + kNotesV2 + kLinks;
  if (version >= 3) sql += kZoom;
  if (version >= 4) sql += kCollapsed;
  if (version >= 5) sql += kFormerStepFive;
  return sql + "PRAGMA user_version = " + std::to_string(version) + ";";
}

// --- looking at a file

std::int64_t user_version(Connection& conn) { return scalar_int(conn, "PRAGMA user_version"); }

// Tables and indexes share one namespace, so a name finds either.
bool in_schema(Connection& conn, const std::string& name) {
  // True only when exactly one table or index has the name.
  return scalar_int(conn, "SELECT count(*) FROM sqlite_master WHERE name = '" + name + "'") == 1;
}

// "name TYPE [NOT NULL] [DEFAULT x] [PRIMARY KEY]" for each column, in table order.
std::vector<std::string> columns_of(Connection& conn, const std::string& table) {
  // quote(dflt_value) turns a missing default into the text NULL, which the check below uses to
  // tell no default apart from any real one.
  Statement stmt =
      conn.prepare("SELECT name, type, \"notnull\", quote(dflt_value), pk FROM pragma_table_info(?1)");
  stmt.bind(1, table);
  std::vector<std::string> out;
  while (stmt.step()) {
    std::string column = stmt.text(0) + " " + stmt.text(1);
    if (stmt.integer(2)) column += " NOT NULL";
    if (stmt.text(3) != "NULL") column += " DEFAULT " + stmt.text(3);
    if (stmt.integer(4)) column += " PRIMARY KEY";
    out.push_back(column);
  }
  return out;
}

// Collects the first column of every row, in the order the query returns them.
std::vector<std::string> names_of(Connection& conn, const std::string& sql) {
  Statement stmt = conn.prepare(sql);
  std::vector<std::string> out;
  while (stmt.step()) out.push_back(stmt.text(0));
  return out;
}

// Defaults as pragma_table_info quotes them: the default's own text, quoted again.
const std::vector<std::string> kNotesFinal = {
    "id TEXT PRIMARY KEY",
    "board_id TEXT",
    "desktop TEXT",
    "placement TEXT NOT NULL DEFAULT '''desktop'''",
    "hidden INTEGER NOT NULL DEFAULT '0'",
    "content TEXT NOT NULL DEFAULT ''''''",
    "plain TEXT NOT NULL DEFAULT ''''''",
    "doodle TEXT NOT NULL DEFAULT ''''''",
    "color TEXT NOT NULL",
    "pen TEXT NOT NULL",
    "ink TEXT NOT NULL",
    "text_size TEXT NOT NULL",
    "shape TEXT NOT NULL",
    "paper TEXT NOT NULL",
    "scale REAL NOT NULL DEFAULT '1'",
    "collapsed INTEGER NOT NULL DEFAULT '0'",
    "x REAL NOT NULL",
    "y REAL NOT NULL",
    "monitor TEXT",
    "layer TEXT",
    "created_at INTEGER NOT NULL",
    "updated_at INTEGER NOT NULL",
    "touched_at INTEGER NOT NULL DEFAULT '0'",
    "deleted_at INTEGER",
};
// Board columns in the order they were added: the version 1 ones, then surface to h, then zoom and
// collapsed.
const std::vector<std::string> kBoardsFinal = {
    "id TEXT PRIMARY KEY",
    "name TEXT NOT NULL",
    "emoji TEXT NOT NULL DEFAULT '''📌'''",
    "color TEXT NOT NULL DEFAULT '''canary'''",
    "placement TEXT NOT NULL DEFAULT '''desktop'''",
    "desktop TEXT",
    "layer TEXT NOT NULL DEFAULT '''wallpaper'''",
    "sort INTEGER NOT NULL DEFAULT '0'",
    "created_at INTEGER NOT NULL",
    "updated_at INTEGER NOT NULL",
    "surface TEXT NOT NULL DEFAULT '''cork'''",
    "x REAL NOT NULL DEFAULT '120'",
    "y REAL NOT NULL DEFAULT '120'",
    "w REAL NOT NULL DEFAULT '640'",
    "h REAL NOT NULL DEFAULT '440'",
    "zoom REAL NOT NULL DEFAULT '1'",
    "collapsed INTEGER NOT NULL DEFAULT '0'",
};
const std::vector<std::string> kLinksFinal = {
    "id TEXT PRIMARY KEY",
    "board_id TEXT NOT NULL",
    "a TEXT NOT NULL",
    "b TEXT NOT NULL",
    "color TEXT NOT NULL DEFAULT '''red'''",
    "created_at INTEGER NOT NULL",
};
const std::vector<std::string> kSettingsFinal = {"key TEXT PRIMARY KEY", "value TEXT NOT NULL"};

// A migrated file reports version 4 unless it already held 5. The index list has one row per
// indexed column, so notes_live_updated appears twice, once for updated_at and once for plain.
void expect_final_schema(Connection& conn, std::int64_t version = 4) {
  EXPECT_EQ(user_version(conn), version);
  EXPECT_EQ(names_of(conn, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            (std::vector<std::string>{"boards", "links", "notes", "settings"}));
  EXPECT_EQ(columns_of(conn, "notes"), kNotesFinal);
  EXPECT_EQ(columns_of(conn, "boards"), kBoardsFinal);
  EXPECT_EQ(columns_of(conn, "links"), kLinksFinal);
  EXPECT_EQ(columns_of(conn, "settings"), kSettingsFinal);
  EXPECT_EQ(names_of(conn,
                     "SELECT m.name || ' ON ' || m.tbl_name || '(' || i.name || ')' FROM sqlite_master m, "
                     "pragma_index_info(m.name) i WHERE m.type = 'index' AND m.name NOT LIKE 'sqlite_%' "
                     "ORDER BY m.name"),
            (std::vector<std::string>{"links_board ON links(board_id)", "notes_board ON notes(board_id)",
                                      "notes_live_created ON notes(created_at)",
                                      "notes_live_updated ON notes(updated_at)",
                                      "notes_live_updated ON notes(plain)", "notes_trashed ON notes(deleted_at)"}));
  // Each list's index holds only the notes of that list, in its order.
  EXPECT_EQ(names_of(conn,
                     "SELECT substr(sql, instr(sql, ' ON ')) FROM sqlite_master WHERE name IN "
                     "('notes_live_created', 'notes_live_updated', 'notes_trashed') ORDER BY name"),
            (std::vector<std::string>{" ON notes(created_at) WHERE deleted_at IS NULL",
                                      " ON notes(updated_at DESC, plain) WHERE deleted_at IS NULL",
                                      " ON notes(deleted_at DESC) WHERE deleted_at IS NOT NULL"}));
}

// --- opening

TEST(OpenDatabase, CreatesAMissingFileInWalModeWithForeignKeysOn) {
  // A new file is created in WAL mode with foreign keys on and is still at version 0 until
  // run_migrations runs.
  TempDir dir;
  const auto path = dir.path() / "wobbin.db";
  Connection conn = open_database(path);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(scalar_text(conn, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(scalar_int(conn, "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(user_version(conn), 0);
}

// The error wraps SQLite's message in the opening context, giving a chain of two.
TEST(OpenDatabase, AFileThatCannotBeCreatedFailsWithTheOpeningContext) {
  TempDir dir;
  try {
    open_database(dir.path() / "no-such-folder" / "wobbin.db");
    FAIL() << "opened a file in a missing folder";
  } catch (const Error& e) {
    EXPECT_EQ(error_text(e), "opening database: unable to open database file");
    EXPECT_EQ(e.chain().size(), 2u);
  }
}

// --- running the steps

TEST(RunMigrations, EveryEarlierVersionEndsWithTheSameSchema) {
  // A nonzero autocommit means every step's transaction was closed, whether committed or rolled
  // back.
  for (int version : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE("from version " + std::to_string(version));
    TempDir dir;
    Connection conn = open_database(dir.path() / "wobbin.db");
    conn.execute_batch(schema_at(version));
    run_migrations(conn);
    expect_final_schema(conn);
    EXPECT_NE(sqlite3_get_autocommit(conn.get()), 0) << "a transaction was left open";
  }
}

// Running again at the current version reruns no step; a rerun step 1 would meet existing tables.
// The settings row written between the opens survives.
TEST(RunMigrations, AFileAtTheCurrentVersionRunsNothingTwice) {
  TempDir dir;
  {
    Connection conn = open_database(dir.path() / "wobbin.db");
    run_migrations(conn);
    conn.execute_batch("INSERT INTO settings (key, value) VALUES ('welcomed', '1')");
  }
  Connection conn = open_database(dir.path() / "wobbin.db");
  run_migrations(conn);
  expect_final_schema(conn);
  EXPECT_EQ(scalar_text(conn, "SELECT value FROM settings WHERE key = 'welcomed'"), "1");
}

// The list indexes are not a numbered step, so a version 4 file gains them without its version
// changing.
TEST(RunMigrations, AFileOfVersionFourGainsTheListIndexesAndKeepsItsVersion) {
  TempDir dir;
  Connection conn = open_database(dir.path() / "wobbin.db");
  conn.execute_batch(schema_at(4));
  run_migrations(conn);
  expect_final_schema(conn);
}

// Earlier builds took files to version 5 with the list indexes; such a file is
// not taken back, and every read and write works on it as on one of version 4.
TEST(RunMigrations, AFileAnEarlierBuildLeftAtVersionFiveKeepsItAndWorks) {
  TempDir dir;
  const auto path = dir.path() / "wobbin.db";
  {
    Connection conn = open_database(path);
    conn.execute_batch(schema_at(5));
    run_migrations(conn);
    expect_final_schema(conn, 5);
  }
  Connection conn = open_database(path);
  run_migrations(conn);
  expect_final_schema(conn, 5);
  // Core takes the connection by move, so reads and writes below use the migrated file.
  Core core(std::move(conn));
  Note live = sample_note("live", 10);
  Note trashed = sample_note("trashed", 20);
  trashed.deletedAt = 30;
  save_note(core, live);
  save_note(core, trashed);
  save_board(core, sample_board("board"));
  EXPECT_EQ(query_notes(core, NoteFilter::Live), std::vector<Note>{live});
  EXPECT_EQ(query_notes(core, NoteFilter::Trash), std::vector<Note>{trashed});
  EXPECT_EQ(query_boards(core).size(), 1u);
}

// -1, 6 and 7 match no step, so nothing is created and the version stays.
TEST(RunMigrations, VersionsOutsideTheStepsAreLeftAlone) {
  for (int version : {-1, 6, 7}) {
    SCOPED_TRACE("version " + std::to_string(version));
    TempDir dir;
    Connection conn = open_database(dir.path() / "wobbin.db");
    conn.execute_batch("PRAGMA user_version = " + std::to_string(version));
    run_migrations(conn);
    EXPECT_EQ(user_version(conn), version);
    EXPECT_FALSE(in_schema(conn, "boards"));
    EXPECT_FALSE(in_schema(conn, "notes"));
  }
}

// A board stored at version 2 or 3 keeps its values. zoom reads 1.0, collapsed 0 and color canary
// from their defaults. w, stored as REAL, prints as 700.0.
TEST(RunMigrations, BoardsOfVersionsTwoAndThreeReadWithTheNewColumnsDefaulted) {
  for (int version : {2, 3}) {
    SCOPED_TRACE("from version " + std::to_string(version));
    TempDir dir;
    Connection conn = open_database(dir.path() / "wobbin.db");
    conn.execute_batch(schema_at(version));
    conn.execute_batch(
        "INSERT INTO boards (id, name, placement, layer, sort, created_at, updated_at, surface, x, y, w, h) "
        "VALUES ('b1', 'Work', 'all', 'top', 3, 10, 20, 'chalk', 5, 6, 700, 500)");
    run_migrations(conn);
    EXPECT_EQ(
        scalar_text(conn,
                    "SELECT name || '|' || placement || '|' || layer || '|' || sort || '|' || surface || "
                    "'|' || w || '|' || zoom || '|' || collapsed || '|' || color FROM boards"),
        "Work|all|top|3|chalk|700.0|1.0|0|canary");
  }
}

// One board of the first schema with one note on it (or a note whose board row is missing).
struct VersionOneCase {
  const char* name;
  // When false no board row is inserted, so the note's board_id points at nothing.
  bool board_exists;
  const char* board_placement;
  const char* board_layer;
  const char* note_layer;  // SQL literal
  // after the step: quote() of desktop, placement, hidden, quote() of layer
  const char* desktop;
  const char* placement;
  int hidden;
  const char* layer;
};

// A hidden board gives its notes desktop placement with hidden 1. The board's layer fills a note's
// NULL layer unless it is wallpaper, which leaves NULL. A missing board gives a NULL desktop and
// desktop placement, and a note's own layer is always kept.
const VersionOneCase kVersionOneCases[] = {
    {"hidden top board, note with its own layer", true, "hidden", "top", "'normal'", "'desk-1'", "desktop", 1,
     "'normal'"},
    {"hidden top board, note without a layer", true, "hidden", "top", "NULL", "'desk-1'", "desktop", 1,
     "'top'"},
    {"board on every desktop in the wallpaper layer", true, "all", "wallpaper", "NULL", "'desk-1'", "all", 0,
     "NULL"},
    {"board on every desktop, note with its own layer", true, "all", "wallpaper", "'top'", "'desk-1'", "all",
     0, "'top'"},
    {"desktop board in the normal layer", true, "desktop", "normal", "NULL", "'desk-1'", "desktop", 0,
     "'normal'"},
    {"missing board, note with its own layer", false, "", "", "'top'", "NULL", "desktop", 0, "'top'"},
    {"missing board, note without a layer", false, "", "", "NULL", "NULL", "desktop", 0, "NULL"},
};

// After migration board_id is NULL, touched_at takes updated_at (250) and doodle is empty. The
// version 1 boards are gone once their values are copied onto the notes.
TEST(RunMigrations, VersionOneNotesTakeTheirBoardsDesktopPlacementAndLayer) {
  for (const auto& c : kVersionOneCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Connection conn = open_database(dir.path() / "wobbin.db");
    conn.execute_batch(schema_at(1));
    if (c.board_exists) {
      conn.execute_batch(std::string("INSERT INTO boards (id, name, placement, desktop, layer, created_at, "
                                     "updated_at) VALUES ('b1', 'Old', '") +
                         c.board_placement + "', 'desk-1', '" + c.board_layer + "', 1, 2)");
    }
    conn.execute_batch(
        std::string("INSERT INTO notes (id, board_id, content, plain, color, pen, ink, "
                    "text_size, shape, paper, scale, collapsed, x, y, monitor, layer, "
                    "created_at, updated_at, deleted_at) VALUES ('n1', 'b1', '{}', 'hello', "
                    "'pink', 'marker', 'red', 'L', 'wide', 'grid', 1.5, 1, 10, 20, 'HDMI-1', ") +
        c.note_layer + ", 100, 250, 300)");
    run_migrations(conn);

    EXPECT_EQ(user_version(conn), 4);
    EXPECT_EQ(scalar_text(conn,
                          "SELECT quote(board_id) || '|' || quote(desktop) || '|' || placement || '|' || "
                          "hidden || '|' || quote(layer) || '|' || touched_at || '|' || quote(doodle) "
                          "FROM notes WHERE id = 'n1'"),
              std::string("NULL|") + c.desktop + "|" + c.placement + "|" + std::to_string(c.hidden) + "|" +
                  c.layer + "|250|''");
    // The note's own fields come across untouched.
    EXPECT_EQ(scalar_text(conn,
                          "SELECT content || '|' || plain || '|' || color || '|' || pen || '|' || ink || "
                          "'|' || text_size || '|' || shape || '|' || paper || '|' || scale || '|' || "
                          "collapsed || '|' || x || '|' || y || '|' || monitor || '|' || created_at || "
                          "'|' || updated_at || '|' || deleted_at FROM notes WHERE id = 'n1'"),
              "{}|hello|pink|marker|red|L|wide|grid|1.5|1|10.0|20.0|HDMI-1|100|250|300");
    EXPECT_EQ(scalar_int(conn, "SELECT count(*) FROM boards"), 0);
  }
}

// tie-2 and tie-1 share created_at 20 and updated_at 40. tie-2 was inserted first, so it has the
// lower rowid and comes first in both live lists. The trash orders deleted_at 70 before 60.
// INDEXED BY fails the query if the named index is missing, so each list also proves its index
// exists.
TEST(RunMigrations, VersionFourNotesAreListedFromTheNewIndexesInTheirOrder) {
  TempDir dir;
  Connection conn = open_database(dir.path() / "wobbin.db");
  conn.execute_batch(schema_at(4));
  // (id, created_at, updated_at, deleted_at), in the order first saved.
  conn.execute_batch(
      "INSERT INTO notes (id, plain, color, pen, ink, text_size, shape, paper, x, y, created_at, updated_at, "
      "deleted_at) VALUES "
      "('late', 'milk', 'c', 'p', 'i', 'M', 's', 'p', 0, 0, 30, 31, NULL), "
      "('tie-2', 'Milk', 'c', 'p', 'i', 'M', 's', 'p', 0, 0, 20, 40, NULL), "
      "('tie-1', 'MILK', 'c', 'p', 'i', 'M', 's', 'p', 0, 0, 20, 40, NULL), "
      "('trash-1', 'milk', 'c', 'p', 'i', 'M', 's', 'p', 0, 0, 10, 50, 60), "
      "('trash-2', 'milk', 'c', 'p', 'i', 'M', 's', 'p', 0, 0, 5, 50, 70)");
  run_migrations(conn);
  const struct {
    const char* sql;
    std::vector<std::string> ids;
  } lists[] = {
      {"SELECT id FROM notes INDEXED BY notes_live_created WHERE deleted_at IS NULL ORDER BY created_at, rowid",
       {"tie-2", "tie-1", "late"}},
      {"SELECT id FROM notes INDEXED BY notes_live_updated WHERE deleted_at IS NULL "
       "ORDER BY updated_at DESC, rowid",
       {"tie-2", "tie-1", "late"}},
      {"SELECT id FROM notes INDEXED BY notes_trashed WHERE deleted_at IS NOT NULL ORDER BY deleted_at DESC, rowid",
       {"trash-2", "trash-1"}},
  };
  for (const auto& list : lists) EXPECT_EQ(names_of(conn, list.sql), list.ids) << list.sql;
}

// Step 2 deletes only keys that begin with "active-board:", including one with nothing after the
// colon. "my-active-board:b1" merely contains the text and stays.
TEST(RunMigrations, StepTwoDropsOnlyTheActiveBoardSettings) {
  TempDir dir;
  Connection conn = open_database(dir.path() / "wobbin.db");
  conn.execute_batch(schema_at(1));
  conn.execute_batch(
      "INSERT INTO settings (key, value) VALUES ('active-board:b1', 'x'), ('active-board:', 'y'), "
      "('welcomed', '1'), ('settings', '{}'), ('my-active-board:b1', 'z')");
  run_migrations(conn);
  EXPECT_EQ(names_of(conn, "SELECT key FROM settings ORDER BY key"),
            (std::vector<std::string>{"my-active-board:b1", "settings", "welcomed"}));
}

// --- a step that fails

struct FailingStepCase {
  const char* name;
  int start_version;
  const char* obstacle;
  const char* remove_obstacle;
  const char* error;
  const char* made_by_the_failed_step;  // a table or index made before the failure, so gone again after the rollback
};

// Each obstacle makes one step fail. Steps 3 and 4 only add a column, so they leave nothing of
// their own to check after the rollback.
const FailingStepCase kFailingSteps[] = {
    {"step 1 meets a table named settings", 0, "CREATE TABLE settings (x);", "DROP TABLE settings;",
     "running migration 1: table settings already exists", "boards"},
    {"step 2 meets a table named links", 1, "CREATE TABLE links (x);", "DROP TABLE links;",
     "running migration 2: table links already exists", "notes2"},
    {"step 3 meets a zoom column", 2, "ALTER TABLE boards ADD COLUMN zoom REAL;",
     "ALTER TABLE boards DROP COLUMN zoom;", "running migration 3: duplicate column name: zoom", nullptr},
    {"step 4 meets a collapsed column", 3, "ALTER TABLE boards ADD COLUMN collapsed INTEGER;",
     "ALTER TABLE boards DROP COLUMN collapsed;", "running migration 4: duplicate column name: collapsed", nullptr},
    {"the list indexes meet notes without a plain column", 4, "ALTER TABLE notes RENAME COLUMN plain TO plain_text;",
     "ALTER TABLE notes RENAME COLUMN plain_text TO plain;", "creating the list indexes: no such column: plain",
     "notes_live_created"},
};

// A failed step rolls back what it made and leaves the version at its start. The obstacle is then
// removed on the same connection. Reopening shows that removal was kept and the version unchanged,
// and the rerun reaches the final schema.
TEST(RunMigrations, AFailingStepIsRolledBackAndRunsAgainOnceTheObstacleIsGone) {
  for (const auto& c : kFailingSteps) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = dir.path() / "wobbin.db";
    {
      Connection conn = open_database(path);
      conn.execute_batch(schema_at(c.start_version));
      conn.execute_batch(c.obstacle);
      try {
        run_migrations(conn);
        FAIL() << "the step ran over its obstacle";
      } catch (const Error& e) {
        EXPECT_EQ(error_text(e), c.error);
      }
      // A transaction still open here would hold the obstacle's removal below uncommitted.
      EXPECT_NE(sqlite3_get_autocommit(conn.get()), 0) << "the failed step's transaction is still open";
      EXPECT_EQ(user_version(conn), c.start_version);
      if (c.made_by_the_failed_step) {
        EXPECT_FALSE(in_schema(conn, c.made_by_the_failed_step));
      }
      // Work done on the connection after the failure is kept, not swallowed by
      // a transaction that never ends.
      conn.execute_batch(c.remove_obstacle);
    }
    Connection conn = open_database(path);
    EXPECT_EQ(user_version(conn), c.start_version);
    run_migrations(conn);
    expect_final_schema(conn);
  }
}

}  // namespace
}  // namespace quova::testing
