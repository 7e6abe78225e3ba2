#pragma once
// Compact JSON text written straight into a string, piece by piece, in exactly
// the form to_compact gives the same values: for replies of thousands of
// records, where a tree of values would cost more than the text itself.

#include <cstdint>
#include <string>
#include <string_view>

namespace quova {

// A JSON string: quoted, escaped, broken UTF-8 replaced as to_compact does.
void append_json_string(std::string& out, std::string_view text);
// The same for text that must be valid UTF-8: false, with `out` half written,
// when it is not.
bool append_json_utf8(std::string& out, std::string_view text);
// A double in its shortest round-trip form ("240.0", "100.5"); not finite: null.
void append_json_number(std::string& out, double value);
void append_json_number(std::string& out, std::int64_t value);
void append_json_bool(std::string& out, bool value);
// `"key":`, after a comma unless it is the object's first member; the key is
// one of our own (plain ASCII, nothing to escape).
void append_json_key(std::string& out, std::string_view key, bool first = false);

}  // namespace quova
