#pragma once
// Records with every required field filled, for tests to adjust.

#include <cstdint>
#include <string>

#include "model/records.h"

namespace quova::support {

// A loose, live, visible square note of scale 1, created, updated and touched at `time`.
inline Note plain_note(const std::string& id, std::int64_t time = 1) {
  Note n;
  n.id = id;
  n.color = "canary";
  n.pen = "handwriting";
  n.ink = "graphite";
  n.textSize = "M";
  n.shape = "square";
  n.paper = "plain";
  n.createdAt = n.updatedAt = n.touchedAt = time;
  return n;
}

// An unfolded 640 x 440 cork board at (120, 120) of zoom 1, created and updated at `time`.
inline Board plain_board(const std::string& id, std::int64_t sort = 1, std::int64_t time = 1) {
  Board b;
  b.id = id;
  b.name = "Board " + id;
  b.emoji = "\xF0\x9F\x93\x8C";  // the pushpin emoji
  b.surface = "cork";
  b.x = 120;
  b.y = 120;
  b.w = 640;
  b.h = 440;
  b.sort = sort;
  b.createdAt = b.updatedAt = time;
  return b;
}

}  // namespace quova::support
