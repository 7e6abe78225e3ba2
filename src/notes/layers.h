#pragma once
// Process-wide window layer state: the registry of managed windows, the
// wallpaper set and the cached current desktop token.

namespace quova {

class Layers {
 public:
  Layers() = default;
};

}  // namespace quova
