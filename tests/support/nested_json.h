#pragma once
// JSON text nested `depth` levels deep, for tests of input that would exhaust
// the stack if it were built, copied or destroyed recursively.

#include <cstddef>
#include <string>

namespace quova::support {

// Arrays: [[[1]]]. Objects: {"a":{"a":1,"b":2},"b":2} -- each object gains a
// member after its nested one, which is when an ordered object grows and
// copies what it already holds.
inline std::string nested_json(std::size_t depth, bool objects = true) {
  const std::string open_one = objects ? "{\"a\":" : "[";
  const std::string close_one = objects ? ",\"b\":2}" : "]";
  std::string text;
  text.reserve(depth * (open_one.size() + close_one.size()) + 1);
  for (std::size_t i = 0; i < depth; ++i) text += open_one;
  text += "1";
  for (std::size_t i = 0; i < depth; ++i) text += close_one;
  return text;
}

// Deep enough to crash any reader that recurses over it.
inline constexpr std::size_t kCrushingDepth = 100000;

}  // namespace quova::support
