/*
 * Shared helpers for the backup tests: a fixed sample backup, loading its records into a Core, and
 * whole-file reads, writes and directory listings.
 */
#include "backup_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "store/settings_store.h"
#include "store/store.h"
#include "support/sample_records.h"

namespace quova::testing {

// The golden file is compared against this output, so any value changed here changes it too. The
// loose note has no board, a desktop key, JSON content and plain text with quotes and a newline to
// test escaping. The trashed note carries deletedAt, and note-a has a fractional y.
BackupFile sample_backup() {
  BackupFile backup;
  backup.createdAt = 1'700'000'000'000;
  backup.device = "desk";
  Board board = support::plain_board("board-1", 1, 10);
  board.placement = Placement::All;
  backup.boards = {board};
  Note a = support::plain_note("note-a", 11);
  a.boardId = "board-1";
  a.x = 30;
  a.y = 40.5;
  Note b = support::plain_note("note-b", 12);
  b.boardId = "board-1";
  Note loose = support::plain_note("note-loose", 13);
  loose.placement = Placement::All;
  loose.desktop = DesktopKey{"windows", "__primary__", 1, "desktop", "Desktop 1"};
  loose.content = R"({"type":"doc","content":[]})";
  loose.plain = "hello \"world\"\n";
  Note trashed = support::plain_note("note-trashed", 14);
  trashed.placement = Placement::All;
  trashed.deletedAt = 99;
  backup.notes = {a, b, loose, trashed};
  backup.links = {Link{"link-1", "board-1", "note-a", "note-b", "red", 15}};
  Settings settings;
  settings.tilt = false;
  settings.defaultColor = "mint";
  backup.settings = settings;
  return backup;
}

void store_backup_records(Core& core, const BackupFile& backup) {
  for (const Board& board : backup.boards) save_board(core, board);
  for (const Note& note : backup.notes) save_note(core, note);
  for (const Link& link : backup.links) save_link(core, link);
  // Settings are stored only when the backup carries them; otherwise the core's current settings
  // stay as they are.
  if (backup.settings) store_settings(core, *backup.settings);
}

std::string read_file(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are, so comparisons with the golden file are exact.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code form makes a missing directory give an empty list instead of throwing.
  for (std::filesystem::directory_iterator it(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    names.push_back(it->path().filename().string());
  // Sorted so tests can index names in a predictable order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quova::testing
