#pragma once
// Change announcements to every page. None reports failure to its caller: an
// announcement that cannot be delivered is dropped.

#include <optional>
#include <string>
#include <string_view>

#include "core/app.h"
#include "model/records.h"

namespace quova {

// Sends `payload` as compact JSON; errors are dropped.
void announce(App& app, std::string_view event, const Json& payload,
              std::optional<std::string> target = std::nullopt);

// Also runs what follows every data change (the tray menu is rebuilt).
void emit_data_changed(App& app);
void emit_note_changed(App& app, const Note& note);
void emit_board_changed(App& app, const Board& board);

}  // namespace quova
