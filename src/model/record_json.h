#pragma once
// JSON forms of the shared records.
//
// Writers produce every key in declaration order, absent values as null,
// integral doubles with ".0" and non-finite doubles as null. The compact form is
// used for command results, event payloads and the stored desktop key; the pretty
// (two-space) form only in backup files.
//
// Readers are strict: a missing required key, a value of the wrong kind or a
// repeated known key (when reading from text) is an error with a clear text;
// unknown keys are ignored; every record may also be given as an array of its
// values in declaration order.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/records.h"

namespace quova {

using Json = nlohmann::ordered_json;

// Compact text of any JSON value (no spaces, UTF-8 kept, ".0" on integral doubles,
// shortest round-trip digits). Never fails: text that is not valid UTF-8 is
// written with U+FFFD in place of each broken sequence.
std::string to_compact(const Json& value);
// Two-space indented text, as backup files hold it.
std::string to_pretty(const Json& value);

// A JSON array of `items`, each written by `write`.
template <class Items, class Write>
Json json_array(const Items& items, Write&& write) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(write(item));
  return out;
}

Json note_to_json(const Note& note);
Json board_to_json(const Board& board);
Json link_to_json(const Link& link);
Json desktop_key_to_json(const DesktopKey& key);
Json layer_to_json(Layer layer);
Json placement_to_json(Placement placement);

// Readers of a parsed value (command arguments: the caller's JSON was read
// whole first, so repeated keys arrived once). Throw Error with the reader's text.
Note note_from_value(const Json& value);
Board board_from_value(const Json& value);
Link link_from_value(const Json& value);
DesktopKey desktop_key_from_value(const Json& value);
Layer layer_from_value(const Json& value);
Placement placement_from_value(const Json& value);

// Readers of JSON text (backup files): as above, and a known key given twice
// fails with "duplicate field `{}`". Leading and trailing white space allowed;
// anything else after the value fails.
Note note_from_text(std::string_view text);
Board board_from_text(std::string_view text);
Link link_from_text(std::string_view text);
DesktopKey desktop_key_from_text(std::string_view text);

// The `desktop` column: NULL, or text that does not read as a DesktopKey, gives
// no desktop. Never fails.
std::optional<DesktopKey> desktop_key_from_json(const std::optional<std::string>& text);

}  // namespace quova
