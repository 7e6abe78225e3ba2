// Fills a fresh data folder for the dashboard benchmark: the program's
// database with a library of N notes as years of use leave it, already
// welcomed so that the start opens nothing but the boards and a few notes.
//
//   seed_library <data folder> <count> [--no-windows]
//
// Ten boards; one note in 25 pinned to one of them, 20 notes on every desktop,
// every other note off the desktop (so a start opens no window for it). With
// --no-windows the boards and the 20 notes are off the desktop too, so the
// program starts with no window at all, as the real-app benchmark wants. The
// writing varies as people's does: most notes a line or three, one in five a
// checklist, one in seven a long page of text, one in twenty with a drawing;
// one note in twelve mentions "milk", the word the benchmark searches for.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/core.h"
#include "core/error.h"
#include "model/record_json.h"
#include "store/database.h"
#include "store/store.h"

#include "../support/welcomed_core.h"

namespace quova {
namespace {

constexpr int kBoards = 10;
constexpr int kEverywhere = 20;
constexpr std::int64_t kStart = 1'600'000'000'000;

const char* const kWords[] = {"call",    "dentist", "meeting", "ideas",   "groceries", "tax",   "birthday",
                              "project", "plumber", "books",   "garden",  "invoice",   "flight", "recipe",
                              "gym",     "paint",   "the",     "and",     "before",    "after", "friday",
                              "bring",   "check",   "renew",   "passport", "tickets",  "email", "notes"};
const char* const kColors[] = {"canary", "canary", "canary", "pink", "mint", "sky", "tangerine", "lavender"};
const char* const kPens[] = {"handwriting", "handwriting", "sharpie", "ballpoint", "pencil", "typewriter", "clean"};
const char* const kShapes[] = {"square", "square", "square", "wide", "tall"};
const char* const kSizes[] = {"S", "M", "M", "M", "L"};
const char* const kPapers[] = {"plain", "plain", "lined", "grid"};

// A small deterministic generator, so every run seeds the same library.
struct Dice {
  std::uint64_t state;
  std::uint64_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 33;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

std::string sentence(Dice& dice, int words, bool milk) {
  std::string text;
  for (int w = 0; w < words; ++w) {
    if (w > 0) text += ' ';
    text += kWords[dice.below(static_cast<int>(std::size(kWords)))];
  }
  if (milk) text += " milk";
  return text;
}

Json text_node(const std::string& text) { return Json{{"type", "text"}, {"text", text}}; }

Json paragraph(const std::string& text) {
  Json p{{"type", "paragraph"}};
  if (!text.empty()) p["content"] = Json::array({text_node(text)});
  return p;
}

Json task_item(const std::string& text, bool checked) {
  return Json{{"type", "taskItem"}, {"attrs", {{"checked", checked}}}, {"content", Json::array({paragraph(text)})}};
}

// The editor document and its plain text (one line a block).
void write_content(Note& n, Dice& dice, int i) {
  const bool milk = i % 12 == 3;
  Json blocks = Json::array();
  std::string plain;
  auto add_line = [&](const std::string& line) {
    if (!plain.empty() || blocks.size() > 0) plain += '\n';
    plain += line;
  };
  const int kind = i % 35;
  if (kind % 5 == 1) {  // a checklist
    Json items = Json::array();
    const int count = 3 + dice.below(6);
    for (int k = 0; k < count; ++k) {
      const std::string line = sentence(dice, 2 + dice.below(4), milk && k == 0);
      add_line(line);
      items.push_back(task_item(line, dice.below(3) == 0));
    }
    blocks.push_back(Json{{"type", "taskList"}, {"content", items}});
  } else if (kind % 7 == 2) {  // a long page
    const int count = 12 + dice.below(30);
    for (int k = 0; k < count; ++k) {
      const std::string line = k % 4 == 3 ? "" : sentence(dice, 6 + dice.below(12), milk && k == 5);
      add_line(line);
      blocks.push_back(paragraph(line));
    }
  } else {
    const int count = 1 + dice.below(3);
    for (int k = 0; k < count; ++k) {
      const std::string line = sentence(dice, 2 + dice.below(7), milk && k == 0);
      add_line(line);
      blocks.push_back(paragraph(line));
    }
  }
  n.content = to_compact(Json{{"type", "doc"}, {"content", blocks}});
  n.plain = plain;
}

// A few strokes of about 40 points each, as the page stores them.
std::string drawing(Dice& dice) {
  Json strokes = Json::array();
  for (int s = 0; s < 3; ++s) {
    Json points = Json::array();
    double x = 30 + dice.below(150), y = 60 + dice.below(120);
    for (int k = 0; k < 40; ++k) {
      x += dice.below(7) - 3;
      y += dice.below(7) - 3;
      points.push_back(Json::array({x, y, 0.5 + dice.below(50) / 100.0}));
    }
    strokes.push_back(Json{{"c", "#1F3A93"}, {"w", 2.4}, {"p", points}});
  }
  return to_compact(strokes);
}

template <class Table>
const char* pick(Dice& dice, const Table& table) {
  return table[dice.below(static_cast<int>(std::size(table)))];
}

Note library_note(int i, bool windows) {
  Dice dice{static_cast<std::uint64_t>(i) * 2654435761ULL + 17};
  Note n;
  n.id = "lib-" + std::to_string(i);
  write_content(n, dice, i);
  if (i % 20 == 7) n.doodle = drawing(dice);
  n.color = pick(dice, kColors);
  n.pen = pick(dice, kPens);
  n.textSize = pick(dice, kSizes);
  n.shape = pick(dice, kShapes);
  n.paper = pick(dice, kPapers);
  n.x = 40 + (i % 9) * 90;
  n.y = 40 + (i % 7) * 80;
  n.createdAt = kStart + static_cast<std::int64_t>(i) * 60'000;
  n.updatedAt = n.createdAt + dice.below(1000) * 60'000;
  n.touchedAt = n.updatedAt;
  if (i % 25 == 11) {
    n.boardId = "lib-board-" + std::to_string(i / 25 % kBoards);
  } else if (i < kEverywhere && windows) {
    n.placement = Placement::All;
  } else {
    n.hidden = true;
  }
  return n;
}

Board library_board(int i, bool windows) {
  Board b;
  b.id = "lib-board-" + std::to_string(i);
  b.name = "Board " + std::to_string(i + 1);
  b.emoji = "📌";
  b.surface = i % 3 == 0 ? "cork" : i % 3 == 1 ? "whiteboard" : "chalkboard";
  b.placement = windows ? Placement::All : Placement::Hidden;
  b.x = 100 + i * 40;
  b.y = 100 + i * 30;
  b.w = 640;
  b.h = 420;
  b.sort = i + 1;
  b.createdAt = kStart - 1000 + i;
  b.updatedAt = b.createdAt;
  return b;
}

void seed(const std::filesystem::path& folder, int count, bool windows) {
  const std::unique_ptr<Core> core = welcomed_core(folder);
  // One transaction: ten thousand commits would take longer than the benchmark.
  core->with_db([&](Connection& db) {
    Transaction tx(db, "BEGIN IMMEDIATE");
    for (int i = 0; i < kBoards; ++i) upsert_board_row(db, library_board(i, windows));
    for (int i = 0; i < count; ++i) upsert_note_row(db, library_note(i, windows));
    tx.commit();
  });
}

}  // namespace
}  // namespace quova

int main(int argc, char** argv) {
  const bool windows = !(argc == 4 && std::string(argv[3]) == "--no-windows");
  if (argc != 3 && windows) {
    std::fprintf(stderr, "usage: seed_library <data folder> <count> [--no-windows]\n");
    return 2;
  }
  try {
    quova::seed(argv[1], std::atoi(argv[2]), windows);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "seed_library: %s\n", quova::error_text(e).c_str());
    return 1;
  }
}
