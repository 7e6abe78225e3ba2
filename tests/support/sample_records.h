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

}  // namespace quova::support
