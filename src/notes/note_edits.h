#pragma once
// Changing an existing note: its content and look, its size and fold, the time
// it was last handled, and copying it. Each change is read, made and written as
// one unit, so a trash, hide or purge that lands meanwhile is never undone.
// None of these looks at whether the note is in the trash or hidden.

#include <string>

#include "core/app.h"
#include "model/patches.h"
#include "model/records.h"

namespace quova {

// Applies the fields present in the patch; updatedAt and touchedAt become now.
// A new shape or layer refits and re-layers a loose note's window. Announces
// "note-changed".
Note apply_note_patch(App& app, const std::string& id, const NotePatch& patch);

// Limited to [0.5, 3] (1 for a value that is not a number); scaling unfolds.
// Announces "note-changed" only when the note was folded.
Note set_note_scale(App& app, const std::string& id, double scale);

Note set_note_collapsed(App& app, const std::string& id, bool collapsed);

// Marks the note handled now; announces "note-changed".
Note touch_note(App& app, const std::string& id);

// A copy 26 px (or board units) right of and below the note, with fresh times.
Note duplicate_note(App& app, const std::string& id);

}  // namespace quova
