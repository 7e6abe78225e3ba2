/*
 * Finds where in raw JSON text the value named by a path ends, and turns a byte offset into a line
 * and column for messages about a backup. Walker keeps one position that only moves forward. It
 * skims over values by their brackets and quotes without building them, stepping into members by
 * key and occurrence or into elements by index. end_of_value applies each step of the path in
 * order, then skips the value it reached.
 */
#include "backups/text_places.h"

#include "model/record_json.h"

namespace quova {

namespace {

class Walker {
 public:
  explicit Walker(std::string_view text) : text_(text) {}

  void skip_space() {
    // The four whitespace characters JSON allows between tokens.
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r'))
      ++pos_;
  }

  bool at(char c) {
    skip_space();
    return pos_ < text_.size() && text_[pos_] == c;
  }

  void skip_string() {
    ++pos_;  // the opening quote
    while (pos_ < text_.size() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
    ++pos_;
  }

  // Past one whole value, however deep, counting brackets instead of recursing.
  void skip_value() {
    skip_space();
    if (pos_ >= text_.size()) return;
    char c = text_[pos_];
    if (c == '"') {
      skip_string();
      return;
    }
    if (c != '{' && c != '[') {
      while (!done_with_scalar()) ++pos_;
      return;
    }
    // Depth counts open brackets of either kind, and strings are skipped whole so brackets inside
    // them do not count: for {"a":[1,"]"]} depth goes 1, 2, 1, 0 and the walk stops just past the
    // last brace.
    std::size_t depth = 0;
    while (pos_ < text_.size()) {
      char d = text_[pos_];
      if (d == '"') {
        skip_string();
        continue;
      }
      ++pos_;
      if (d == '{' || d == '[') ++depth;
      if ((d == '}' || d == ']') && --depth == 0) return;
    }
  }

  std::string read_key() {
    skip_space();
    std::size_t start = pos_;
    skip_string();
    try {
      // Parsing the quoted key through Json decodes its escapes; a malformed key comes back empty.
      return Json::parse(text_.substr(start, pos_ - start)).get<std::string>();
    } catch (const std::exception&) {
      return {};
    }
  }

  // Moves to the start of the member or element `step` names; false when missing.
  bool enter(const PathStep& step) {
    if (const auto* key = std::get_if<KeyStep>(&step)) return enter_key(*key);
    return enter_index(std::get<std::size_t>(step));
  }

  std::size_t pos() const { return pos_; }

 private:
  bool done_with_scalar() {
    if (pos_ >= text_.size()) return true;
    char c = text_[pos_];
    return c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
  }

  bool enter_key(const KeyStep& step) {
    if (!at('{')) return false;
    ++pos_;
    // seen counts members with the wanted key, so occurrence 1 finds the first and occurrence 2
    // the second of a duplicated key; occurrence 0 never matches.
    int seen = 0;
    // The end check stops the loop on text that ends before its closing brace.
    while (!at('}') && pos_ < text_.size()) {
      std::string key = read_key();
      if (!at(':')) return false;
      ++pos_;
      skip_space();
      if (key == step.key && ++seen == step.occurrence) return true;
      skip_value();
      if (at(',')) ++pos_;
    }
    return false;
  }

  bool enter_index(std::size_t index) {
    if (!at('[')) return false;
    ++pos_;
    for (std::size_t i = 0; !at(']') && pos_ < text_.size(); ++i) {
      skip_space();
      // Indexes count from zero; on a match the position rests on the element's first character.
      if (i == index) return true;
      skip_value();
      if (at(',')) ++pos_;
    }
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

TextPlace place_of_offset(std::string_view text, std::size_t offset) {
  TextPlace place;
  std::size_t line_start = 0;
  // An offset beyond the text counts only the newlines that the text holds.
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++place.line;
      line_start = i + 1;
    }
  }
  // The column counts bytes from the start of the line, beginning at zero.
  place.column = offset - line_start;
  return place;
}

std::string place_words(const TextPlace& place) {
  return "at line " + std::to_string(place.line) + " column " + std::to_string(place.column);
}

std::optional<TextPlace> end_of_value(std::string_view text, const JsonPath& path) {
  Walker walker(text);
  for (const PathStep& step : path) {
    if (!walker.enter(step)) return std::nullopt;
  }
  // After the last step the position is at the start of the value; skipping it leaves the position
  // just past its end, and an empty path gives the end of the first value in the text.
  walker.skip_value();
  return place_of_offset(text, walker.pos());
}

}  // namespace quova
