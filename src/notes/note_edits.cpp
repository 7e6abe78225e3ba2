/*
 * Changes one stored note through modify_note or a direct UPDATE. It then refits or reopens the
 * note's window when the note is loose, and tells the pages through emit_note_changed or
 * emit_data_changed. Each body reads now_ms once before the write, so every time field it sets
 * gets the same value. In apply_note_patch and duplicate_note, a window step that throws after the
 * store write still announces the change before the error passes on.
 */
#include "notes/note_edits.h"

#include "boards/board_geometry.h"
#include "boards/board_links.h"
#include "core/announce.h"
#include "core/clock.h"
#include "core/ids.h"
#include "notes/note_windows.h"
#include "store/statements.h"
#include "store/store.h"

namespace quova {

namespace {

// How far a copy lands from its original, right and down.
constexpr double kCopyOffset = 26;

// Each optional the patch carries overwrites its field, and an absent one leaves it alone. layer
// has three states, so a patch can clear it as well as set it.
void apply_fields(Note& note, const NotePatch& patch) {
  if (patch.content) note.content = *patch.content;
  if (patch.plain) note.plain = *patch.plain;
  if (patch.doodle) note.doodle = *patch.doodle;
  if (patch.color) note.color = *patch.color;
  if (patch.pen) note.pen = *patch.pen;
  if (patch.ink) note.ink = *patch.ink;
  if (patch.textSize) note.textSize = *patch.textSize;
  if (patch.shape) note.shape = *patch.shape;
  if (patch.paper) note.paper = *patch.paper;
  switch (patch.layer.kind) {
    case LayerChange::Kind::Unchanged:
      break;
    case LayerChange::Kind::Clear:
      note.layer.reset();
      break;
    case LayerChange::Kind::Set:
      note.layer = patch.layer.value;
      break;
  }
}

// Only a note with no board has its own window to fit; a pinned note is shown by its board.
void refit_if_loose(App& app, const Note& note) {
  if (!note.boardId) fit_note_window(app, note);
}

}  // namespace

Note apply_note_patch(App& app, const std::string& id, const NotePatch& patch) {
  const std::int64_t now = now_ms();
  Note note = modify_note(app.core(), id, [&](Note& n) {
    apply_fields(n, patch);
    // Both stamps get the same now, so after any patch updatedAt equals touchedAt.
    n.updatedAt = n.touchedAt = now;
  });
  // Only a new shape or any layer change refits and reopens the window, and only for a loose note.
  // Other fields, and pinned notes, go straight to the announcement.
  if ((patch.shape || patch.layer.given()) && !note.boardId) {
    try {
      fit_note_window(app, note);
      open_note_window(app, note, "", false);
    } catch (...) {
      emit_note_changed(app, note);  // stored all the same: the pages must see it
      throw;
    }
  }
  emit_note_changed(app, note);
  return note;
}

Note set_note_scale(App& app, const std::string& id, double scale) {
  const double limited = limit_note_scale(scale);
  const std::int64_t now = now_ms();
  bool was_folded = false;
  Note note = modify_note(app.core(), id, [&](Note& n) {
    // This is read inside the write, so it reflects the stored fold state just before this change.
    was_folded = n.collapsed;
    n.scale = limited;
    // Rescaling always unfolds, so a folded note comes back open at its new scale.
    n.collapsed = false;
    n.touchedAt = now;
  });
  refit_if_loose(app, note);
  // The note is announced only when it was folded, because unfolding changes what the pages show.
  if (was_folded) emit_note_changed(app, note);
  return note;
}

Note set_note_collapsed(App& app, const std::string& id, bool collapsed) {
  const std::int64_t now = now_ms();
  Note note = modify_note(app.core(), id, [&](Note& n) {
    n.collapsed = collapsed;
    n.touchedAt = now;
  });
  refit_if_loose(app, note);
  emit_note_changed(app, note);
  return note;
}

Note touch_note(App& app, const std::string& id) {
  const std::int64_t now = now_ms();
  app.core().with_db([&](Connection& conn) {
    // Only touched_at changes. An unknown id updates no row here and is left to load_note below.
    Statement stmt = prepare_checked(conn, "UPDATE notes SET touched_at = ?2 WHERE id = ?1", 2);
    stmt.bind(1, id);
    stmt.bind(2, now);
    stmt.run();
  });
  Note note = load_note(app.core(), id);
  emit_note_changed(app, note);
  return note;
}

Note duplicate_note(App& app, const std::string& id) {
  // The copy starts as the stored note, with its board, content and place, and then gets a fresh
  // id and times.
  Note copy = load_note(app.core(), id);
  copy.id = new_id();
  // The offset is in the note's own units: screen px when loose, board units when pinned. For
  // example, x 100 becomes 126.
  copy.x += kCopyOffset;
  copy.y += kCopyOffset;
  copy.createdAt = copy.updatedAt = copy.touchedAt = now_ms();
  save_note(app.core(), copy);

  // A pinned copy is announced to its board. A loose copy floats briefly and opens its own window
  // with the "slap" entrance and focus.
  if (copy.boardId) {
    emit_note_pinned(app, *copy.boardId, copy.id);
  } else {
    float_briefly(app, note_label(copy.id));
    try {
      open_note_window(app, copy, "slap", true);
    } catch (...) {
      emit_data_changed(app);  // the copy is stored: the lists must learn of it
      throw;
    }
  }
  emit_data_changed(app);
  return copy;
}

}  // namespace quova
