// Replacing every note, board and link at once, as a full restore does.

#include "desktops/desktops.h"
#include "store/settings_store.h"
#include "store/store.h"

namespace quova {

namespace {

// A live loose note that would show nowhere today (its desktop is gone, or it
// has none) comes back hidden rather than as a window nobody can reach.
bool hide_if_homeless(Note& note, const std::vector<DesktopEntry>& desktops) {
  if (note.deletedAt || note.boardId || note.hidden) return false;
  if (!std::holds_alternative<Nowhere>(resolve_desktop(note.placement, note.desktop, desktops))) return false;
  note.hidden = true;
  return true;
}

}  // namespace

ReplaceCounts replace_all_data(Core& core, const std::vector<Board>& boards, std::vector<Note> notes,
                               const std::vector<Link>& links, const std::vector<DesktopEntry>& desktops,
                               const std::optional<Settings>& settings) {
  ReplaceCounts counts;
  counts.boards = boards.size();
  for (Note& note : notes) {
    if (!note.deletedAt) ++counts.notes;
    if (hide_if_homeless(note, desktops)) ++counts.hidden;
  }
  core.with_db([&](Connection& conn) {
    Transaction tx(conn, "BEGIN DEFERRED");
    conn.execute_batch("DELETE FROM links; DELETE FROM notes; DELETE FROM boards;");
    for (const Board& board : boards) upsert_board_row(conn, board);
    for (const Note& note : notes) upsert_note_row(conn, note);
    for (const Link& link : links) insert_link_row(conn, link);
    if (settings) set_setting_in(conn, kSettingsKey, to_compact(settings_to_json(*settings)));
    tx.commit();
  });
  return counts;
}

}  // namespace quova
