/*
 * Builds the program's uniform fault messages and reads single JSON scalars, throwing those
 * messages as Error. describe_value is the one way a value is named: invalid_type and
 * invalid_value both use it. Each reader first checks the JSON kind, then, for numbers, the range,
 * so a wrong kind gives "invalid type" and an out-of-range number gives "invalid value".
 */
#include "model/json_read.h"

#include <cmath>
#include <limits>

namespace quova {

namespace {

// NaN and the infinities are named by hand because to_compact writes any non-finite double as
// null. Every other double gets its shortest round-trip form, so 1.5 gives `1.5` and 240 gives
// `240.0`.
std::string describe_double(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  return to_compact(Json(d));
}

std::string backticked(std::string_view text) {
  std::string out = "`";
  out += text;
  out += '`';
  return out;
}

}  // namespace

// Strings are not backticked: to_compact quotes and escapes them, so "abc" appears as "abc" and
// broken UTF-8 cannot break the message.
std::string describe_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean " + backticked(value.get<bool>() ? "true" : "false");
    case Json::value_t::number_integer:
      return "integer " + backticked(std::to_string(value.get<std::int64_t>()));
    case Json::value_t::number_unsigned:
      return "integer " + backticked(std::to_string(value.get<std::uint64_t>()));
    case Json::value_t::number_float:
      return "floating point " + backticked(describe_double(value.get<double>()));
    case Json::value_t::string:
      return "string " + to_compact(value);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::binary:
      return "byte array";
    default:
      return "nothing";
  }
}

Error invalid_type(const Json& value, std::string_view expected) {
  return Error("invalid type: " + describe_value(value) + ", expected " + std::string(expected));
}

Error invalid_value(const Json& value, std::string_view expected) {
  return Error("invalid value: " + describe_value(value) + ", expected " + std::string(expected));
}

Error invalid_length(std::size_t found, std::string_view expected) {
  return Error("invalid length " + std::to_string(found) + ", expected " + std::string(expected));
}

Error missing_field(std::string_view key) { return Error("missing field " + backticked(key)); }

Error duplicate_field(std::string_view key) { return Error("duplicate field " + backticked(key)); }

// The names are joined in the order given. An empty span leaves the text ending in "expected one
// of ".
Error unknown_variant(std::string_view name, std::span<const std::string_view> variants) {
  std::string text = "unknown variant " + backticked(name) + ", expected one of ";
  bool first = true;
  for (auto variant : variants) {
    if (!first) text += ", ";
    first = false;
    text += backticked(variant);
  }
  return Error(std::move(text));
}

std::string read_string(const Json& value) {
  if (!value.is_string()) throw invalid_type(value, "a string");
  return value.get<std::string>();
}

bool read_bool(const Json& value) {
  if (!value.is_boolean()) throw invalid_type(value, "a boolean");
  return value.get<bool>();
}

double read_f64(const Json& value) {
  if (!value.is_number()) throw invalid_type(value, "f64");
  double d = value.get<double>();
  if (!std::isfinite(d)) throw invalid_value(value, "a finite number");
  return d;
}

std::int64_t read_i64(const Json& value) {
  // The library also counts unsigned numbers as integers, so they are kept out here and
  // range-checked below. For example, 9223372036854775808 is above the int64 maximum and gives
  // "invalid value: integer `9223372036854775808`, expected i64".
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      throw invalid_value(value, "i64");
    return static_cast<std::int64_t>(u);
  }
  throw invalid_type(value, "i64");
}

std::uint32_t read_u32(const Json& value) {
  // A float is refused by kind even when it is whole. For example, 5.0 gives "invalid type:
  // floating point `5.0`, expected u32".
  if (!value.is_number_integer()) throw invalid_type(value, "u32");
  if (value.is_number_unsigned()) {
    auto u = value.get<std::uint64_t>();
    if (u > std::numeric_limits<std::uint32_t>::max()) throw invalid_value(value, "u32");
    return static_cast<std::uint32_t>(u);
  }
  // Only signed-stored integers reach here, so negatives such as -1 fail as an invalid value, not
  // an invalid type.
  auto i = value.get<std::int64_t>();
  if (i < 0 || i > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max())) {
    throw invalid_value(value, "u32");
  }
  return static_cast<std::uint32_t>(i);
}

}  // namespace quova
