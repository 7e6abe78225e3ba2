// Parsing JSON text into a value, with a limit on nesting.
//
// Two faults of an ordinary parse are avoided here. Text nested tens of
// thousands of levels deep would exhaust the stack: the library copies and
// destroys values recursively, and an ordered object copies every member it
// holds when it grows. So nesting is counted while reading and deeper text is
// refused before any value is built, and objects are collected in plain
// vectors and made whole once, so that no member is ever copied.
// And an ordinary parse keeps only the last of a repeated key, which would let
// a backup file or a stored desktop key with two different `x` values read as
// if nothing were wrong; by default every occurrence is kept, so the readers
// see each one and can refuse a known key given twice.

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/json_read.h"

namespace quova {

namespace {

class LimitedBuilder : public nlohmann::json_sax<Json> {
 public:
  explicit LimitedBuilder(RepeatedKeys repeats) : repeats_(repeats) {}

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t& v) override { return put(Json::binary(std::move(v))); }

  bool start_object(std::size_t) override { return open(true); }
  bool key(string_t& k) override {
    open_.back().key = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    if (!message_.empty()) return false;  // the depth limit already said why
    message_ = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag: callers show the text.
    if (auto end = message_.find("] ");
        message_.starts_with("[json.exception.") && end != std::string::npos) {
      message_.erase(0, end + 2);
    }
    // "parse error at line 1, column 1: syntax error ...": the reason is what
    // follows the place.
    reason_ = message_;
    if (auto colon = reason_.find(": "); reason_.starts_with("parse error") && colon != std::string::npos)
      reason_.erase(0, colon + 2);
    offset_ = position;
    return false;
  }

  Json take() { return std::move(root_); }
  const std::string& message() const { return message_; }
  const std::string& reason() const { return reason_; }
  // Bytes read when the library stopped; none when the depth limit stopped it.
  std::optional<std::size_t> offset() const { return offset_; }

 private:
  // An array or object still being read. Members wait in a vector of their own
  // (which moves them when it grows) until the object is complete.
  struct Open {
    bool object;
    std::string key;
    std::vector<std::pair<std::string, Json>> members;
    Json::array_t elements;
  };

  bool put(Json v) {
    if (open_.empty()) {
      root_ = std::move(v);
    } else if (Open& parent = open_.back(); parent.object) {
      parent.members.emplace_back(std::move(parent.key), std::move(v));
    } else {
      parent.elements.push_back(std::move(v));
    }
    return true;
  }

  bool open(bool object) {
    if (open_.size() >= kMaxJsonDepth) {
      message_ = "JSON nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
      return false;
    }
    open_.push_back(Open{object, {}, {}, {}});
    return true;
  }

  bool close() {
    Open done = std::move(open_.back());
    open_.pop_back();
    return put(done.object ? object_of(std::move(done.members)) : Json(std::move(done.elements)));
  }

  Json object_of(std::vector<std::pair<std::string, Json>> members) const {
    Json object = Json::object();
    auto& map = object.get_ref<Json::object_t&>();
    // Room for every member first: the map never grows, so nothing in it is copied.
    map.reserve(members.size());
    if (repeats_ == RepeatedKeys::keep_each) {
      // Appended past the map's own emplace, which would fold a repeat into the first.
      for (auto& [key, value] : members) map.Container::emplace_back(std::move(key), std::move(value));
      return object;
    }
    // As an ordinary parse: a repeated key keeps its first place and its last value.
    std::unordered_map<std::string_view, std::size_t> place;
    for (auto& [key, value] : members) {
      if (auto seen = place.find(key); seen != place.end()) {
        map.Container::operator[](seen->second).second = std::move(value);
        continue;
      }
      map.Container::emplace_back(std::move(key), std::move(value));
      place.emplace(map.back().first, map.size() - 1);
    }
    return object;
  }

  RepeatedKeys repeats_;
  Json root_;
  std::vector<Open> open_;
  std::string message_;
  std::string reason_;
  std::optional<std::size_t> offset_;
};

// Just past the bracket that opens one level more than the limit, in text that
// read well up to there.
std::size_t offset_beyond_depth(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i + 1;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return text.size();
}

}  // namespace

Json parse_json_text(std::string_view text, RepeatedKeys repeats) {
  LimitedBuilder builder(repeats);
  bool ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                            /*strict=*/true, /*ignore_comments=*/false);
  if (ok) return builder.take();
  if (builder.message().empty()) throw JsonTextError("invalid JSON", "invalid JSON", text.size());
  if (auto offset = builder.offset()) throw JsonTextError(builder.message(), builder.reason(), *offset);
  throw JsonTextError(builder.message(), builder.message(), offset_beyond_depth(text));
}

}  // namespace quova
