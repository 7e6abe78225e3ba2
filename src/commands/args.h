#pragma once
// Reading a command's arguments out of its JSON object by their camelCase keys.
// Every failure throws an Error whose text is
// "invalid args `{key}` for command `{command}`: {reason}".

#include <optional>
#include <string>
#include <utility>

#include "core/error.h"
#include "model/record_json.h"

namespace quova {

class Args {
 public:
  // `object` is the call's argument object; null (or anything but an object)
  // counts as empty.
  Args(std::string command, const Json& object);

  const std::string& command() const { return command_; }

  std::string text(const char* key) const;
  std::optional<std::string> optional_text(const char* key) const;
  double number(const char* key) const;  // finite only
  bool boolean(const char* key) const;
  std::optional<bool> optional_boolean(const char* key) const;
  // An array of exactly two numbers, or absent.
  std::optional<std::pair<double, double>> optional_point(const char* key) const;

  // A required argument read by a record reader (e.g. desktop_key_from_value);
  // the reader's message becomes the reason.
  template <class Reader>
  auto record(const char* key, Reader&& read) const -> decltype(read(std::declval<const Json&>())) {
    const Json& value = required(key);
    try {
      return read(value);
    } catch (const std::exception& e) {
      fail(key, error_text(e));
    }
  }

 private:
  const Json* find(const char* key) const;  // null when missing or null
  const Json& required(const char* key) const;
  [[noreturn]] void fail(const char* key, const std::string& reason) const;
  template <class Reader>
  auto read_required(const char* key, Reader&& read) const;

  std::string command_;
  const Json& object_;
};

}  // namespace quova
