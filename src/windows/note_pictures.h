#pragma once
// The pictures note windows show while they sleep: which picture a note's page
// would show now, where it is kept, and clearing away the pictures of notes
// that are gone, so that no deleted writing stays on disk.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/app.h"
#include "model/records.h"
#include "model/settings.h"

namespace quova {

// How old the paper looks, 0 (fresh) to 3: a step at 3, 7 and 21 days since
// the note was last handled, as the note page draws it.
int paper_age_level(std::int64_t touched_at, std::int64_t now);

// What a note page draws, from the page's own point of view.
struct PictureInputs {
  Note note;
  Settings settings;
  int age = 0;          // the age level the page draws
  double margin = 0;    // the transparent margin of the window's page
  bool composited = false;
  std::string look;     // the shell's look stamp
};

// A short text that differs whenever anything the page draws differs: the
// writing, the drawing, colour, pen, ink, size, shape, paper, scale, fold, the
// front pin, the effects, tilt and aging settings, the age level, the margin,
// whether the screen is composited and the pages' look.
std::string picture_key(const PictureInputs& inputs);

// The folder of the pictures: `cache`/pictures.
std::filesystem::path pictures_folder(const std::filesystem::path& cache);

// The file of a note's picture of one key; none for an id that cannot name a
// file safely (only letters, digits and '-' do).
std::optional<std::filesystem::path> picture_file(const std::filesystem::path& folder, std::string_view note_id,
                                                  std::string_view key);

// Makes the folder (readable by the user alone, 0700) or tightens it; false
// when it cannot be had or is not the user's own, and then notes keep their
// web views. A folder that cannot be written shows when a picture is saved:
// the shell then keeps the view.
bool prepare_pictures_folder(const std::filesystem::path& folder);

// Removes every picture (and every half-written one) whose note id is not in
// `keep`; returns how many files went.
std::size_t remove_pictures_except(const std::filesystem::path& folder, const std::set<std::string>& keep);

// The picture a loose note's page shows now in a window of that margin; none
// when pictures cannot be kept.
std::optional<WindowPicture> expected_note_picture(App& app, const Note& note, double margin);

// Installs how the shell keys note pictures, and the clock that ages the
// paper of sleeping notes. Once at set-up.
void start_note_pictures(App& app);

// Removes the pictures of notes that no longer exist (purged, trash emptied,
// everything replaced by a restore). Errors are dropped.
void sweep_note_pictures(App& app);

// The note id a picture file belongs to, or none for a file that is no picture.
std::optional<std::string> picture_note_id(const std::filesystem::path& file);

}  // namespace quova
