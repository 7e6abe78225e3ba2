#include "store/migrations.h"

#include <array>

#include "core/error.h"
#include "store/database.h"

namespace quova {

namespace {

// From an empty file: boards carry the desktop, placement and layer; every note
// sits on a board.
constexpr std::string_view kStep1 =
    "CREATE TABLE boards ("
    "id TEXT PRIMARY KEY, "
    "name TEXT NOT NULL, "
    "emoji TEXT NOT NULL DEFAULT '📌', "
    "color TEXT NOT NULL DEFAULT 'canary', "
    "placement TEXT NOT NULL DEFAULT 'desktop', "
    "desktop TEXT, "
    "layer TEXT NOT NULL DEFAULT 'wallpaper', "
    "sort INTEGER NOT NULL DEFAULT 0, "
    "created_at INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL); "
    "CREATE TABLE notes ("
    "id TEXT PRIMARY KEY, "
    "board_id TEXT NOT NULL, "
    "content TEXT NOT NULL DEFAULT '', "
    "plain TEXT NOT NULL DEFAULT '', "
    "color TEXT NOT NULL, "
    "pen TEXT NOT NULL, "
    "ink TEXT NOT NULL, "
    "text_size TEXT NOT NULL, "
    "shape TEXT NOT NULL, "
    "paper TEXT NOT NULL, "
    "scale REAL NOT NULL DEFAULT 1, "
    "collapsed INTEGER NOT NULL DEFAULT 0, "
    "x REAL NOT NULL, "
    "y REAL NOT NULL, "
    "monitor TEXT, "
    "layer TEXT, "
    "created_at INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL, "
    "deleted_at INTEGER); "
    "CREATE INDEX notes_board ON notes(board_id); "
    "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)";

// Notes become loose and take their board's desktop, placement and layer; the
// old boards go, boards gain a surface and a frame, and links appear.
constexpr std::string_view kStep2 =
    "CREATE TABLE notes2 ("
    "id TEXT PRIMARY KEY, "
    "board_id TEXT, "
    "desktop TEXT, "
    "placement TEXT NOT NULL DEFAULT 'desktop', "
    "hidden INTEGER NOT NULL DEFAULT 0, "
    "content TEXT NOT NULL DEFAULT '', "
    "plain TEXT NOT NULL DEFAULT '', "
    "doodle TEXT NOT NULL DEFAULT '', "
    "color TEXT NOT NULL, "
    "pen TEXT NOT NULL, "
    "ink TEXT NOT NULL, "
    "text_size TEXT NOT NULL, "
    "shape TEXT NOT NULL, "
    "paper TEXT NOT NULL, "
    "scale REAL NOT NULL DEFAULT 1, "
    "collapsed INTEGER NOT NULL DEFAULT 0, "
    "x REAL NOT NULL, "
    "y REAL NOT NULL, "
    "monitor TEXT, "
    "layer TEXT, "
    "created_at INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL, "
    "touched_at INTEGER NOT NULL DEFAULT 0, "
    "deleted_at INTEGER); "
    "INSERT INTO notes2 (id, board_id, desktop, placement, hidden, content, plain, color, pen, ink, "
    "text_size, shape, paper, scale, collapsed, x, y, monitor, layer, created_at, updated_at, touched_at, "
    "deleted_at) "
    "SELECT n.id, NULL, b.desktop, "
    "CASE b.placement WHEN 'all' THEN 'all' ELSE 'desktop' END, "
    "CASE b.placement WHEN 'hidden' THEN 1 ELSE 0 END, "
    "n.content, n.plain, n.color, n.pen, n.ink, n.text_size, n.shape, n.paper, n.scale, n.collapsed, "
    "n.x, n.y, n.monitor, "
    "COALESCE(n.layer, CASE b.layer WHEN 'wallpaper' THEN NULL ELSE b.layer END), "
    "n.created_at, n.updated_at, n.updated_at, n.deleted_at "
    "FROM notes n LEFT JOIN boards b ON b.id = n.board_id; "
    "DROP TABLE notes; "
    "ALTER TABLE notes2 RENAME TO notes; "
    "CREATE INDEX notes_board ON notes(board_id); "
    "DELETE FROM boards; "
    "ALTER TABLE boards ADD COLUMN surface TEXT NOT NULL DEFAULT 'cork'; "
    "ALTER TABLE boards ADD COLUMN x REAL NOT NULL DEFAULT 120; "
    "ALTER TABLE boards ADD COLUMN y REAL NOT NULL DEFAULT 120; "
    "ALTER TABLE boards ADD COLUMN w REAL NOT NULL DEFAULT 640; "
    "ALTER TABLE boards ADD COLUMN h REAL NOT NULL DEFAULT 440; "
    "DELETE FROM settings WHERE key LIKE 'active-board:%'; "
    "CREATE TABLE links ("
    "id TEXT PRIMARY KEY, "
    "board_id TEXT NOT NULL, "
    "a TEXT NOT NULL, "
    "b TEXT NOT NULL, "
    "color TEXT NOT NULL DEFAULT 'red', "
    "created_at INTEGER NOT NULL); "
    "CREATE INDEX links_board ON links(board_id)";

constexpr std::string_view kStep3 = "ALTER TABLE boards ADD COLUMN zoom REAL NOT NULL DEFAULT 1";

constexpr std::string_view kStep4 = "ALTER TABLE boards ADD COLUMN collapsed INTEGER NOT NULL DEFAULT 0";

constexpr std::array<std::string_view, 4> kSteps{kStep1, kStep2, kStep3, kStep4};
static_assert(kSteps.size() == kSchemaVersion, "one step per schema version");

// Indexes in the order each list is read, over only the notes it lists, so a
// list walks its index instead of sorting the table and a search stops at its
// limit. The search's index carries the plain text, so a note that does not
// match is never read from the table. They are no step of their own: a file
// keeps the version every build before them wrote, and gains them at its next
// start.
constexpr std::string_view kListIndexes =
    "CREATE INDEX IF NOT EXISTS notes_live_created ON notes(created_at) WHERE deleted_at IS NULL; "
    "CREATE INDEX IF NOT EXISTS notes_live_updated ON notes(updated_at DESC, plain) WHERE deleted_at IS NULL; "
    "CREATE INDEX IF NOT EXISTS notes_trashed ON notes(deleted_at DESC) WHERE deleted_at IS NOT NULL";

}  // namespace

std::string_view migration_step(std::int64_t k) {
  if (k < 1 || k > static_cast<std::int64_t>(kSteps.size())) {
    throw Error("no migration step " + std::to_string(k));
  }
  return kSteps[static_cast<std::size_t>(k - 1)];
}

std::string_view list_indexes() { return kListIndexes; }

}  // namespace quova
