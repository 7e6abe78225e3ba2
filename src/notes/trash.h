#pragma once
// The trash: throwing a note away, bringing it back, and deleting notes for
// good with their strings.

#include <cstdint>
#include <string>

#include "core/app.h"
#include "model/records.h"

namespace quova {

// Marks the note trashed now (again: it moves to the top of the trash) and
// sends it away with a crumple.
void trash_note(App& app, const std::string& id);

// Takes the note out of the trash, visible again, back on its board when the
// board still exists, else loose: on its own desktop when that still exists,
// else on the current one under the cursor. Opens its window when loose.
void restore_note(App& app, const std::string& id);

// Deletes the note and every link to it, as one unit; an unknown id deletes
// nothing and is no error. The note is sent away only once it is gone.
void purge_note(App& app, const std::string& id);

// Deletes every trashed note and the links to them, as one unit; returns how
// many notes went.
std::int64_t empty_trash(App& app);

// Opens a restored note's window (with "slap", no focus) when it is loose,
// visible and live; otherwise makes sure it has none.
void after_restore_window(App& app, const Note& note);

}  // namespace quova
