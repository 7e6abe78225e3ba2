// Fills a fresh data folder for the start-up benchmark: the program's database
// with N canary notes, shown on every desktop, on a grid (five to a row, 252 px apart, three rows, then
// the grid starts again over the first notes), already welcomed so that the
// start opens the notes and nothing else. Prints each note's paper rectangle,
// one "x y w h" a line, in the order the notes were created.
//
//   seed_notes <data folder> <count>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/core.h"
#include "core/error.h"
#include "store/database.h"
#include "store/store.h"
#include "windows/window_geometry.h"

#include "../support/welcomed_core.h"

namespace quova {
namespace {

Note seeded_note(int i) {
  Note n;
  n.id = "bench-" + std::to_string(i);
  n.plain = "Milk, eggs";
  n.content = R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"Milk, eggs"}]}]})";
  n.color = "canary";
  n.pen = "handwriting";
  n.textSize = "M";
  n.shape = "square";
  n.paper = "plain";
  n.placement = Placement::All;  // on every desktop: no desktop to match at start
  n.x = 30 + (i % 5) * 252;
  n.y = 30 + ((i / 5) % 3) * 252;
  n.createdAt = 1'700'000'000'000 + i;
  n.updatedAt = n.createdAt;
  n.touchedAt = n.createdAt;
  return n;
}

void seed(const std::filesystem::path& folder, int count) {
  const std::unique_ptr<Core> core = welcomed_core(folder);
  for (int i = 0; i < count; ++i) {
    const Note note = seeded_note(i);
    save_note(*core, note);
    const Size size = note_window_size(note);
    std::printf("%g %g %g %g\n", note.x, note.y, size.w, size.h);
  }
}

}  // namespace
}  // namespace quova

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: seed_notes <data folder> <count>\n");
    return 2;
  }
  try {
    quova::seed(argv[1], std::atoi(argv[2]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "seed_notes: %s\n", quova::error_text(e).c_str());
    return 1;
  }
}
