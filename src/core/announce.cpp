#include "core/announce.h"

#include "model/record_json.h"

namespace quova {

void announce(App& app, std::string_view event, const Json& payload, std::optional<std::string> target) {
  try {
    app.shell().announce(event, to_compact(payload), std::move(target));
  } catch (...) {
    // Nobody to tell: an undeliverable announcement is dropped.
  }
}

void emit_data_changed(App& app) {
  announce(app, "data-changed", nullptr);
  try {
    app.follow_data_changed();
  } catch (...) {
    // What follows an announcement has nobody to report to either.
  }
}

void emit_note_changed(App& app, const Note& note) { announce(app, "note-changed", note_to_json(note)); }

void emit_board_changed(App& app, const Board& board) { announce(app, "board-changed", board_to_json(board)); }

}  // namespace quova
