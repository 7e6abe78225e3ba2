#pragma once
// Global shortcut chords as the settings write them ("Control+Alt+N"): any
// number of modifiers and exactly one key, joined by "+".

#include <string>
#include <string_view>

namespace quova {

struct KeyChord {
  bool control = false, alt = false, shift = false, super = false;
  std::string key;  // X keysym name: "n", "F5", "space", "Return", ...
  bool operator==(const KeyChord&) const = default;
};

// Throws Error("invalid shortcut: {reason}") for anything else; the caller
// names the chord.
KeyChord parse_key_chord(std::string_view chord);

}  // namespace quova
