#include "backups/restore.h"

#include <chrono>
#include <map>
#include <set>
#include <utility>

#include "backups/backup_names.h"
#include "backups/backups.h"
#include "core/announce.h"
#include "core/clock.h"
#include "core/error.h"
#include "core/ids.h"
#include "desktops/desktops.h"
#include "notes/note_spots.h"
#include "windows/desktop_windows.h"
#include "windows/note_pictures.h"
#include "settings/apply_settings.h"
#include "store/settings_store.h"
#include "store/store.h"

namespace quova {

namespace {

constexpr std::size_t kSafetyCopiesKept = 5;
constexpr std::chrono::seconds kSettleTimeout{10};

// Pending saves of a note window must not land over restored data: the windows
// go first, then whatever they had sent is allowed to finish.
void close_note_and_board_windows(App& app) {
  for (const std::string& label : note_and_board_windows(app)) close_window(app, label);
  app.shell().flush_main();
}

void wait_for_their_calls(App& app) {
  if (!app.page_calls().wait_settled(is_note_or_board_label, kSettleTimeout))
    throw Error("a note is still being saved; try again in a moment");
}

void reopen_after_failure(App& app) {
  try {
    open_all_windows(app);
  } catch (const std::exception&) {
  }
  emit_data_changed(app);
}

void write_safety_copy(App& app, const std::filesystem::path& data_dir) {
  std::string device = device_name();
  BackupFile copy = build_backup(app.core(), device);
  copy.device = device + " (before restoring)";
  const std::filesystem::path dir = data_dir / kSafetyFolder;
  write_backup_as_new(dir, kSafetyPrefix, copy);
  prune_backups(dir, kSafetyPrefix, kSafetyCopiesKept);
}

// The backup's settings, but this computer's own launch-at-login: whether the
// program starts with the session is not the backup's to decide.
std::optional<Settings> settings_to_take(App& app, const BackupFile& backup) {
  if (!backup.settings) return std::nullopt;
  Settings settings = *backup.settings;
  settings.launchAtLogin = load_settings(app.core()).launchAtLogin;
  return settings;
}

// Where the restored settings take effect (shortcuts, launch at login). The
// effects belong to the settings area; failing to apply them is not a failure
// of the restore.
void apply_restored_settings(App& app, const Settings& settings) { apply_settings(app, settings); }

void announce_settings(App& app, const Settings& settings) {
  try {
    apply_restored_settings(app, settings);
  } catch (const std::exception&) {
  }
  try {
    emit_settings_changed(app, settings);
  } catch (const std::exception&) {
  }
}

// A live note pinned to a board that the file does not hold (a file written
// while a board was deleted, or by hand) would keep the id of a board that does
// not exist and get no window: it comes loose instead, onto the desktop the
// user is on.
std::vector<Note> notes_on_boards_held(const BackupFile& backup, const NoteSpotContext& here) {
  std::set<std::string> boards;
  for (const Board& board : backup.boards) boards.insert(board.id);
  std::vector<Note> notes = backup.notes;
  for (Note& note : notes) {
    if (note.deletedAt || !note.boardId || boards.count(*note.boardId)) continue;
    default_note_spot(note, here);
  }
  return notes;
}

}  // namespace

Json restore_result_to_json(const RestoreResult& result) {
  Json out = Json::object();
  out["notes"] = result.notes;
  out["boards"] = result.boards;
  out["offDesktop"] = result.offDesktop;
  return out;
}

RestoreResult replace_with_backup(App& app, const BackupFile& backup) {
  const std::filesystem::path data_dir = app.shell().app_data_dir();
  close_note_and_board_windows(app);
  RestoreResult result;
  std::optional<Settings> settings;
  try {
    wait_for_their_calls(app);
    write_safety_copy(app, data_dir);
    settings = settings_to_take(app, backup);
    std::vector<DesktopEntry> desktops = read_desktop_list(app.platform().registry);
    std::vector<Note> notes = notes_on_boards_held(backup, note_spot_context(app));
    ReplaceCounts counts =
        replace_all_data(app.core(), backup.boards, std::move(notes), backup.links, desktops, settings);
    result = {counts.notes, counts.boards, counts.hidden};
  } catch (const std::exception&) {
    // Nothing was replaced: the old notes come back as they were.
    reopen_after_failure(app);
    throw;
  }
  if (settings) announce_settings(app, *settings);
  // The replaced notes' pictures go with them.
  sweep_note_pictures(app);
  open_all_windows(app);
  emit_data_changed(app);
  return result;
}

RestoreResult merge_backup(App& app, const BackupFile& backup) {
  const std::int64_t now = now_ms();
  RestoreResult result;
  result.boards = backup.boards.size();
  app.core().with_db([&](Connection& conn) {
    // One transaction: a merge that fails part way imports nothing, so trying
    // again cannot leave duplicates behind.
    Transaction tx(conn, "BEGIN IMMEDIATE");
    std::map<std::string, std::string> board_ids;
    std::map<std::string, std::string> note_ids;
    std::int64_t sort = next_board_sort_in(conn);
    for (Board board : backup.boards) {
      const std::string old_id = std::exchange(board.id, new_id());
      board_ids[old_id] = board.id;
      if (board.placement == Placement::Desktop) board.desktop.reset();
      board.sort = sort++;
      board.updatedAt = now;
      upsert_board_row(conn, board);
    }
    for (Note note : backup.notes) {
      if (note.deletedAt) continue;
      const std::string old_id = std::exchange(note.id, new_id());
      note_ids[old_id] = note.id;
      auto board = note.boardId ? board_ids.find(*note.boardId) : board_ids.end();
      note.boardId = board != board_ids.end() ? std::optional(board->second) : std::nullopt;
      if (!note.boardId) {
        note.hidden = true;
        note.desktop.reset();
        ++result.offDesktop;
      }
      note.updatedAt = now;
      upsert_note_row(conn, note);
      ++result.notes;
    }
    for (Link link : backup.links) {
      auto board = board_ids.find(link.boardId);
      auto a = note_ids.find(link.a);
      auto b = note_ids.find(link.b);
      if (board == board_ids.end() || a == note_ids.end() || b == note_ids.end()) continue;
      link.id = new_id();
      link.boardId = board->second;
      link.a = a->second;
      link.b = b->second;
      insert_link_row(conn, link);
    }
    tx.commit();
  });
  open_all_windows(app);
  emit_data_changed(app);
  return result;
}

RestoreResult restore_backup(App& app, const std::filesystem::path& path, bool replace) {
  BackupFile backup = read_backup_file(path);
  return replace ? replace_with_backup(app, backup) : merge_backup(app, backup);
}

}  // namespace quova
