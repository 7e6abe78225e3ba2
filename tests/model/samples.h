/*
 * Builds fixed sample records for tests: a desktop key, a note, a board and a link, each field
 * holding its own distinct value. Because the values differ, a write and read that drops or swaps
 * a field shows up as a mismatch. loose_note starts from sample_note and clears its optional
 * fields. sample_note and sample_board share sample_desktop and the board id "board-1". error_of
 * is brought into this namespace so tests can compare a failing call's message.
 */
#pragma once
// Records with every field set to something distinct, and a way to see the
// message a reader fails with.

#include <limits>
#include <string>

#include "model/records.h"
#include "support/error_of.h"

namespace quova::testing {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline DesktopKey sample_desktop() {
  return DesktopKey{"windows", "3F2504E0-4F89-11D3-9A0C-0305E82C3301", 2, "desktop", "Work"};
}

inline Note sample_note() {
  Note n;
  n.id = "0b8f3c2e-4d1a-4c3e-9f2a-1a2b3c4d5e6f";
  n.boardId = "board-1";
  n.desktop = sample_desktop();
  n.placement = Placement::All;
  n.hidden = true;
  n.content = R"({"type":"doc","content":[]})";
  // The plain text holds a newline, escaped quotes and an emoji, so any writer under test must
  // escape and encode them.
  n.plain = "buy milk\nand \"bread\" 🍞";
  n.doodle = "[]";
  n.color = "pink";
  n.pen = "marker";
  n.ink = "blue";
  n.textSize = "XL";
  n.shape = "wide";
  n.paper = "grid";
  n.scale = 1.25;
  n.collapsed = true;
  n.x = 100.5;
  n.y = -20;
  n.monitor = "HDMI-1";
  n.layer = Layer::Top;
  n.createdAt = 1700000000000;
  n.updatedAt = 1700000000001;
  n.touchedAt = 1700000000002;
  n.deletedAt = 1700000000003;
  return n;
}

// A loose live note: every optional field empty.
inline Note loose_note() {
  Note n = sample_note();
  // deletedAt is cleared along with the placement fields, so the note is live as well as unplaced.
  n.boardId.reset();
  n.desktop.reset();
  n.monitor.reset();
  n.layer.reset();
  n.deletedAt.reset();
  return n;
}

// Several board fields, such as the hidden placement, zoom 0.75 and sort -3, differ from what a
// new board would likely get.
inline Board sample_board() {
  Board b;
  b.id = "board-1";
  b.name = "Ideas";
  b.emoji = "💡";
  b.surface = "chalkboard";
  b.placement = Placement::Hidden;
  b.desktop = sample_desktop();
  b.layer = Layer::Normal;
  b.x = 10;
  b.y = 20.25;
  b.w = 640;
  b.h = 480;
  b.zoom = 0.75;
  b.collapsed = true;
  b.sort = -3;
  b.createdAt = 1700000000000;
  b.updatedAt = 1700000000005;
  return b;
}

inline Link sample_link() { return Link{"link-1", "board-1", "note-a", "note-b", "red", 1700000000000}; }

using support::error_of;

}  // namespace quova::testing
