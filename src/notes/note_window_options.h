#pragma once
// How a new note window starts: borderless, hidden, unfocused, out of the
// taskbar, and either see-through (effects on) or filled with the paper colour
// and given the system shadow (effects off).

#include <string_view>

#include "model/records.h"
#include "notes/note_windows.h"
#include "shell/shell.h"

namespace quova {

// The opaque paper colour of a note colour name; unknown names get canary.
Rgba paper_background(std::string_view color);

// `position` is the paper's top-left on screen (already kept on screen); the
// window begins `margin` further left and up and is 2 x margin larger.
WindowOptions note_window_options(const Note& note, Point position, double margin, bool effects,
                                  std::string_view enter);

}  // namespace quova
