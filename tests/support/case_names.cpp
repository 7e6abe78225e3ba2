/*
 * Turns arbitrary text and JSON values into test case names that are the same in every build.
 * case_name keeps ASCII letters and digits and joins each run of anything else with one
 * underscore. value_name chooses by JSON kind, and sends numbers through number_name and ASCII
 * strings through case_name.
 */
#include "support/case_names.h"

#include <cmath>

namespace quova::support {

namespace {

bool plain(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 0x7f) return false;
  }
  return true;
}

std::string number_name(const Json& value) {
  if (value.is_number_float() && !std::isfinite(value.get<double>())) {
    if (std::isnan(value.get<double>())) return "nan";
    return value.get<double>() < 0 ? "minus_inf" : "inf";
  }
  std::string text = to_compact(value);
  // "-3.5" becomes "minus3.5", which case_name then turns into "minus3_5".
  if (text.front() == '-') text.replace(0, 1, "minus");
  return case_name(text);
}

}  // namespace

std::string case_name(std::string_view text) {
  std::string name;
  bool gap = false;
  for (char c : text) {
    if (!plain(c)) {
      gap = true;
      continue;
    }
    // A gap before the first kept character adds nothing and a trailing one is never written, so "
    // a--b " gives "a_b".
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += c;
  }
  return name.empty() ? "empty" : name;
}

std::string value_name(const Json& value) {
  if (value.is_number()) return number_name(value);
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty()) return "text_empty";
    return "text_" + (ascii(text) ? case_name(text) : "non_ascii");
  }
  if (value.is_array()) return "list";
  if (value.is_object()) return "object";
  return to_compact(value);  // null, true, false
}

}  // namespace quova::support
