#include "tray/tray_board_actions.h"

#include "boards/board_desktops.h"
#include "boards/board_edits.h"
#include "boards/board_layout.h"
#include "model/patches.h"
#include "notes/create_note.h"
#include "store/store.h"

namespace quova {

namespace {

// A hidden board comes back where it was (its desktop, or every desktop when
// it has none); a shown one goes off the desktop.
BoardPatch toggled_placement(const Board& board) {
  BoardPatch patch;
  if (board.placement == Placement::Hidden) {
    patch.placement = board.desktop ? Placement::Desktop : Placement::All;
  } else {
    patch.placement = Placement::Hidden;
  }
  return patch;
}

}  // namespace

void tray_new_note_on_board(App& app, const std::string& board_id) {
  create_note(app, board_id, std::nullopt, false);
}

void tray_new_board(App& app) { create_board(app, ""); }

void tray_toggle_board(App& app, const std::string& board_id) {
  auto board = get_board_row(app.core(), board_id);
  if (!board) return;
  apply_board_patch(app, board_id, toggled_placement(*board));
}

void tray_move_board_here(App& app, const std::string& board_id) { move_board_to_cursor_desktop(app, board_id); }

void tray_tidy_board(App& app, const std::string& board_id) { tidy_board_notes(app, board_id); }

}  // namespace quova
