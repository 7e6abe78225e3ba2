#pragma once
// One way of reading every record-like value (records, settings, patches) from
// JSON: an object by its keys, or an array of the values in field order.
// Each record lists its fields once in a table; the table drives both forms.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/json_read.h"

namespace quova {

template <class R>
struct FieldReader {
  std::string_view key;
  bool required;                               // missing -> "missing field `key`"
  void (*read)(R& record, const Json& value);  // throws on a value of the wrong kind
};

struct StructShape {
  std::string_view name;   // "struct Note"
  std::size_t min_length;  // fewest values the array form may hold
};

// Index of the field whose key is exactly `key`, or none.
template <class R, std::size_t N>
std::optional<std::size_t> field_index(const std::array<FieldReader<R>, N>& fields, std::string_view key) {
  for (std::size_t i = 0; i < N; ++i) {
    if (fields[i].key == key) return i;
  }
  return std::nullopt;
}

// Reads `value` into `record` (which holds the defaults of fields that are not
// required). Unknown keys are skipped; a key seen twice (possible only in a value
// from parse_json_text) fails; the first missing required field in table order
// is reported.
template <class R, std::size_t N>
R read_struct(const Json& value, R record, const StructShape& shape,
              const std::array<FieldReader<R>, N>& fields) {
  if (value.is_object()) {
    std::array<bool, N> seen{};
    for (const auto& [key, element] : value.items()) {
      auto i = field_index(fields, key);
      if (!i) continue;
      if (seen[*i]) throw duplicate_field(key);
      seen[*i] = true;
      fields[*i].read(record, element);
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (fields[i].required && !seen[i]) throw missing_field(fields[i].key);
    }
    return record;
  }
  if (value.is_array()) {
    if (value.size() < shape.min_length || value.size() > N) {
      throw invalid_length(value.size(),
                           std::string(shape.name) + " with " + std::to_string(N) + " elements");
    }
    for (std::size_t i = 0; i < value.size(); ++i) fields[i].read(record, value[i]);
    return record;
  }
  throw invalid_type(value, shape.name);
}

}  // namespace quova
