#pragma once
// Finding a value of JSON text again by its path, to say where in a file a
// fault lies. The text must already have parsed: nothing here checks syntax.
// Walks without recursion, so nesting depth costs no stack.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quova {

// One step down: the n-th (from 1) occurrence of a key, or an array index.
struct KeyStep {
  std::string key;
  int occurrence = 1;
};
using PathStep = std::variant<KeyStep, std::size_t>;
using JsonPath = std::vector<PathStep>;

struct TextPlace {
  std::size_t line = 1;    // from 1
  std::size_t column = 0;  // bytes from the line's start up to and including the last one read
};

// Where the value at `path` ends (just after its last byte), or none when the
// path leads nowhere.
std::optional<TextPlace> end_of_value(std::string_view text, const JsonPath& path);

TextPlace place_of_offset(std::string_view text, std::size_t offset);

// "at line {line} column {column}", the words that end a reader's message.
std::string place_words(const TextPlace& place);

}  // namespace quova
