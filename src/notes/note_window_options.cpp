/*
 * Builds the options a note window is created with. Paper colours are looked up by name, and the
 * window frame is the paper plus `margin` on every side. The transparency, shadow and background
 * flags are all chosen by `effects`.
 */
#include "notes/note_window_options.h"

#include <array>
#include <utility>

namespace quova {

Rgba paper_background(std::string_view color) {
  static constexpr std::array<std::pair<std::string_view, Rgba>, 7> kPapers{{
      {"sky", {0x9F, 0xD6, 0xF9, 255}},
      {"pink", {0xFF, 0x9E, 0xCF, 255}},
      {"mint", {0xB6, 0xF0, 0xB1, 255}},
      {"kraft", {0xD9, 0xBC, 0x8C, 255}},
      {"white", {0xFB, 0xFA, 0xF5, 255}},
      {"lavender", {0xD5, 0xBD, 0xF5, 255}},
      {"tangerine", {0xFF, 0xC2, 0x74, 255}},
  }};
  // The seven names are searched in a linear scan with exact, case-sensitive matching.
  for (const auto& [name, rgba] : kPapers)
    if (name == color) return rgba;
  return {0xFD, 0xF3, 0x8A, 255};  // canary
}

WindowOptions note_window_options(const Note& note, Point position, double margin, bool effects,
                                  std::string_view enter) {
  Size paper = note_window_size(note);
  WindowOptions o;
  o.label = note_label(note.id);
  o.page = note_page_address(note.id, margin, enter);
  o.title = "Quova Notes";
  // For example, a paper at (100, 200) with margin 12 and size 300 × 250 gives a window at (88,
  // 188) that is 324 × 274.
  o.x = position.x - margin;
  o.y = position.y - margin;
  o.width = paper.w + 2 * margin;
  o.height = paper.h + 2 * margin;
  o.decorations = false;
  o.resizable = false;
  o.visible = false;
  o.focused = false;
  o.skip_taskbar = true;
  o.transparent = effects;
  // With effects on, the background is not set and the shadow is off, because the window is
  // transparent instead.
  if (!effects) o.background = paper_background(note.color);
  o.shadow = !effects;
  o.accept_first_mouse = true;
  o.focus_web_view = false;
  return o;
}

}  // namespace quova
