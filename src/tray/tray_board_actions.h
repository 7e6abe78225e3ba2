#pragma once
// The board work the tray menu asks for, in one place: the tray only names the
// board and the action; the boards area carries it out.

#include <string>

#include "core/app.h"

namespace quova {

void tray_new_board(App& app);
void tray_new_note_on_board(App& app, const std::string& board_id);
void tray_toggle_board(App& app, const std::string& board_id);
void tray_move_board_here(App& app, const std::string& board_id);
void tray_tidy_board(App& app, const std::string& board_id);

}  // namespace quova
