#include "tray/tray_board_actions.h"

#include "core/error.h"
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

// The board commands are being built in the boards area; until each is there,
// its tray item reports this (the tray drops it, so nothing happens).
[[noreturn]] void not_available(const char* what) {
  throw Error(std::string(what) + " is not available yet");
}

}  // namespace

void tray_new_note_on_board(App& app, const std::string& board_id) {
  create_note(app, board_id, std::nullopt, false);
}

void tray_new_board(App&) { not_available("creating a board"); }

void tray_toggle_board(App& app, const std::string& board_id) {
  auto board = get_board_row(app.core(), board_id);
  if (!board) return;
  [[maybe_unused]] const BoardPatch patch = toggled_placement(*board);
  not_available("changing a board");
}

void tray_move_board_here(App&, const std::string&) { not_available("moving a board"); }

void tray_tidy_board(App&, const std::string&) { not_available("tidying a board"); }

}  // namespace quova
