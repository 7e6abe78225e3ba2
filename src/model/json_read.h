#pragma once
// Reading single JSON values with clear, uniform messages. Every reader of the
// program (command arguments, records, settings, patches, backups) words its
// faults the same way:
//   invalid type: integer `42`, expected a string
//   invalid value: integer `-1`, expected u32
//   missing field `touchedAt`
// All failures throw quova::Error.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/error.h"
#include "model/record_json.h"

namespace quova {

// How a message names a value: null, boolean `true`, integer `42`,
// floating point `1.5`, string "abc", map, sequence.
std::string describe_value(const Json& value);

// "invalid type: {value}, expected {expected}"
Error invalid_type(const Json& value, std::string_view expected);
// "invalid value: {value}, expected {expected}"
Error invalid_value(const Json& value, std::string_view expected);
// "invalid length {found}, expected {expected}"
Error invalid_length(std::size_t found, std::string_view expected);
// "missing field `{key}`"
Error missing_field(std::string_view key);
// "duplicate field `{key}`"
Error duplicate_field(std::string_view key);
// "unknown variant `{name}`, expected one of `a`, `b`, `c`"
Error unknown_variant(std::string_view name, std::span<const std::string_view> variants);

// Scalar readers. Each takes exactly its own JSON kind; null is never accepted.
std::string read_string(const Json& value);
bool read_bool(const Json& value);
// Any JSON number; infinity and NaN are refused, so they never reach a record.
double read_f64(const Json& value);
// An integer in range, written without fraction or exponent.
std::int64_t read_i64(const Json& value);
// An integer from 0 to 4294967295, written without fraction or exponent.
std::uint32_t read_u32(const Json& value);

// How deeply arrays and objects may nest in JSON text that comes from outside
// (pages, a later start, stored rows, backup files). Deeper text is refused
// before any value is built: nesting without bound would exhaust the stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

// What a key given twice in one object becomes.
enum class RepeatedKeys {
  keep_each,  // every occurrence, in order (record readers refuse a known key twice)
  last_wins,  // one member, in the first one's place, holding the last value
};

// Text that is not one JSON value within the nesting limit. what() is the
// reader's whole message; reason() is the same without any place in it, and
// offset() how many bytes were read when reading stopped, for a caller that
// names the place in a form of its own.
class JsonTextError : public Error {
 public:
  JsonTextError(std::string message, std::string reason, std::size_t offset)
      : Error(std::move(message)), reason_(std::move(reason)), offset_(offset) {}
  const std::string& reason() const { return reason_; }
  std::size_t offset() const { return offset_; }

 private:
  std::string reason_;
  std::size_t offset_;
};

// Parses one JSON value from text: the one way text becomes JSON in this
// program. White space may surround the value; anything else after it fails,
// and so does nesting deeper than kMaxJsonDepth. With keep_each an object keeps
// every occurrence of a repeated key, so walk such objects with items(); find()
// and operator[] see only the first. Throws JsonTextError.
Json parse_json_text(std::string_view text, RepeatedKeys repeats = RepeatedKeys::keep_each);

}  // namespace quova
