/*
 * Reads typed command arguments from a JSON object. Each reader looks up the key and passes the
 * value to a model reader. Any failure of that reader becomes the uniform invalid-args error
 * naming the key and the command.
 */
#include "commands/args.h"

#include "model/json_read.h"

namespace quova {

namespace {
// A static null gives the reference object_ something lasting to bind to when the call's argument
// is not an object.
const Json kNull = nullptr;
}

Args::Args(std::string command, const Json& object)
    : command_(std::move(command)), object_(object.is_object() ? object : kNull) {}

const Json* Args::find(const char* key) const {
  if (!object_.is_object()) return nullptr;
  auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

const Json& Args::required(const char* key) const {
  // A key present with a null value passes this check and reaches the reader, unlike find, which
  // treats null as absent.
  if (!object_.is_object() || object_.find(key) == object_.end()) {
    fail(key, "command " + command_ + " missing required key " + key);
  }
  return object_.at(key);
}

void Args::fail(const char* key, const std::string& reason) const {
  throw Error("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason);
}

template <class Reader>
auto Args::read_required(const char* key, Reader&& read) const {
  const Json& value = required(key);
  try {
    return read(value);
  } catch (const std::exception& e) {
    fail(key, error_text(e));
  }
}

std::string Args::text(const char* key) const { return read_required(key, read_string); }

std::optional<std::string> Args::optional_text(const char* key) const {
  // An absent or null key gives nullopt; any other value must read as text or the call fails.
  if (!find(key)) return std::nullopt;
  return read_required(key, read_string);
}

double Args::number(const char* key) const { return read_required(key, read_f64); }

bool Args::boolean(const char* key) const { return read_required(key, read_bool); }

std::optional<bool> Args::optional_boolean(const char* key) const {
  if (!find(key)) return std::nullopt;
  return read_required(key, read_bool);
}

std::optional<std::pair<double, double>> Args::optional_point(const char* key) const {
  if (!find(key)) return std::nullopt;
  return read_required(key, [](const Json& v) {
    if (!v.is_array()) throw invalid_type(v, "a tuple of size 2");
    if (v.size() != 2) throw invalid_length(v.size(), "a tuple of size 2");
    return std::pair{read_f64(v[0]), read_f64(v[1])};
  });
}

}  // namespace quova
