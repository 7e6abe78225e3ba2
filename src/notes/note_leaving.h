#pragma once
// A note leaving the desktop (hidden, trashed or purged): its page is told so it
// can play its exit, and its window closes once the exit is over, unless the
// note came back meanwhile.

#include <chrono>
#include <string>

#include "core/app.h"

namespace quova {

inline constexpr std::chrono::milliseconds kLeavingCloseAfter{520};
// A sleeping note wakes to play its exit; a page that never comes (its web
// process gone) holds the window no longer than this.
inline constexpr std::chrono::milliseconds kLeavingCloseLimit{5000};

// Announces "note-leaving" {noteId, kind} ("fly" or "crumple") and, when the
// note's window is open, closes it kLeavingCloseAfter after its page has heard
// it (kLeavingCloseLimit at the latest) unless by then the note is live, loose
// and not hidden.
void send_note_away(App& app, const std::string& note_id, const std::string& kind);

// The delayed half: closes `label` unless the note is back on the desktop. A
// note that cannot be read counts as gone.
void note_leaving_closer(App& app, const std::string& note_id, const std::string& label);

}  // namespace quova
