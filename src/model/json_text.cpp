// The pieces of compact JSON text that are not in json_write.cpp.

#include "model/json_text.h"

namespace quova {

void append_json_key(std::string& out, std::string_view key, bool first) {
  if (!first) out += ',';
  out += '"';
  out += key;
  out += "\":";
}

void append_json_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

void append_json_number(std::string& out, std::int64_t value) { out += std::to_string(value); }

}  // namespace quova
