#pragma once
// Making a new note: its fields from the settings, and where it lands (on a
// board given, on a board under the cursor, or loose under the cursor).

#include <optional>
#include <string>
#include <utility>

#include "core/app.h"
#include "model/records.h"
#include "model/settings.h"

namespace quova {

// The ink a pen writes with when the settings name none.
std::string pen_ink(const std::string& pen);

// A new note as the settings make it, not placed yet: no board, no desktop,
// at (0, 0), all three times `now`.
Note new_note_record(const Settings& settings, std::string id, std::int64_t now);

// A new note made and placed as create_note makes it, not stored yet.
Note new_placed_note(App& app, const std::optional<std::string>& board_id,
                     const std::optional<std::pair<double, double>>& at, bool loose);
// What follows the first save of a new note: its window (a loose note; in
// front, and focused when `focus`) or its arrival on its board, and "data-changed".
void show_new_note(App& app, const Note& note, bool focus = true);

// Creates, stores and announces a note. `board_id`: put it on that board;
// `at`: the point on that board (board units) under which the note's top strip
// goes; `loose`: never onto a board under the cursor. A loose note gets its
// window at once, in front and focused.
Note create_note(App& app, const std::optional<std::string>& board_id,
                 const std::optional<std::pair<double, double>>& at, bool loose);

}  // namespace quova
