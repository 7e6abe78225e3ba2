/*
 * Splits a shortcut text on "+", reads every part but the last as a modifier and the last as the
 * key, and turns that key into an X keysym name. Modifier and key names match whatever their case,
 * and anything unknown throws Error with a reason.
 */
#include "shell/key_chord.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

#include "core/error.h"

namespace quova {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Each branch returns the true it assigns, so true means a flag was set; false leaves the chord
// untouched and the caller turns it into an error.
bool apply_modifier(const std::string& name, KeyChord& chord) {
  if (name == "control" || name == "ctrl" || name == "commandorcontrol" || name == "cmdorctrl" ||
      name == "cmdorcontrol" || name == "commandorctrl")
    return chord.control = true;
  if (name == "alt" || name == "option" || name == "altgr") return chord.alt = true;
  if (name == "shift") return chord.shift = true;
  if (name == "super" || name == "meta" || name == "win" || name == "cmd" || name == "command")
    return chord.super = true;
  return false;
}

std::optional<std::string> keysym_of(std::string_view key) {
  static const std::array<std::pair<std::string_view, std::string_view>, 30> kNamed{{
      {"space", "space"},     {"enter", "Return"},      {"return", "Return"},  {"tab", "Tab"},
      {"escape", "Escape"},   {"esc", "Escape"},        {"backspace", "BackSpace"}, {"delete", "Delete"},
      {"del", "Delete"},      {"insert", "Insert"},     {"home", "Home"},      {"end", "End"},
      {"pageup", "Prior"},    {"pagedown", "Next"},     {"up", "Up"},          {"down", "Down"},
      {"left", "Left"},       {"right", "Right"},       {"arrowup", "Up"},     {"arrowdown", "Down"},
      {"arrowleft", "Left"},  {"arrowright", "Right"},  {"plus", "plus"},      {"minus", "minus"},
      {"comma", "comma"},     {"period", "period"},     {"slash", "slash"},    {"backquote", "grave"},
      {"semicolon", "semicolon"}, {"equal", "equal"},
  }};
  if (key.size() == 1) {
    unsigned char c = static_cast<unsigned char>(key[0]);
    // A single letter or digit is its own keysym in lower case: "N" gives "n".
    if (std::isalnum(c)) return std::string(1, static_cast<char>(std::tolower(c)));
    static const std::array<std::pair<char, std::string_view>, 10> kPunct{{
        {'+', "plus"}, {'-', "minus"}, {',', "comma"}, {'.', "period"}, {'/', "slash"},
        {'`', "grave"}, {';', "semicolon"}, {'=', "equal"}, {'[', "bracketleft"}, {']', "bracketright"},
    }};
    for (auto& [ch, name] : kPunct)
      if (ch == key[0]) return std::string(name);
    return std::nullopt;
  }
  const std::string name = lower(key);
  // Function keys F1 to F24: "f5" gives "F5", while "f0" and "f25" give none.
  if (name.size() >= 2 && name[0] == 'f' && std::all_of(name.begin() + 1, name.end(), ::isdigit)) {
    int number = std::stoi(name.substr(1));
    if (number >= 1 && number <= 24) return "F" + std::to_string(number);
    return std::nullopt;
  }
  // Key names in the web's code form: "KeyA" lowercases to "keya" and gives "a", and "Digit7"
  // gives "7".
  if (name.size() == 4 && name.starts_with("key") && std::isalpha(static_cast<unsigned char>(name[3])))
    return name.substr(3);
  if (name.size() == 6 && name.starts_with("digit") && std::isdigit(static_cast<unsigned char>(name[5])))
    return name.substr(5);
  for (auto& [from, to] : kNamed)
    if (from == name) return std::string(to);
  return std::nullopt;
}

}  // namespace

KeyChord parse_key_chord(std::string_view chord) {
  auto refuse = [&](const std::string& why) -> Error {
    return Error("invalid shortcut: " + why);
  };
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Runs while start <= size so that a text ending in "+" still yields a last, empty part:
  // "Control+" gives "Control" and "", refused as having no key.
  while (start <= chord.size()) {
    std::size_t plus = chord.find('+', start);
    // "Control++" names the plus key: a "+" right after a separator is the key itself.
    if (plus == start && plus + 1 == chord.size() && start > 0) plus = std::string_view::npos;
    if (plus == std::string_view::npos) plus = chord.size();
    parts.push_back(chord.substr(start, plus - start));
    start = plus + 1;
  }
  KeyChord result;
  // Every part before the last must name a modifier; naming one twice just sets the same flag
  // again.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i].empty()) throw refuse("an empty part");
    if (!apply_modifier(lower(parts[i]), result)) throw refuse("unknown modifier " + std::string(parts[i]));
  }
  std::string_view key = parts.back();
  if (key.empty()) throw refuse("no key");
  auto keysym = keysym_of(key);
  // A chord of modifiers only, such as "Control+Shift", ends in a modifier name and is refused as
  // having no key rather than as an unknown key.
  if (!keysym) {
    KeyChord ignored;
    if (apply_modifier(lower(key), ignored)) throw refuse("no key");
    throw refuse("unknown key " + std::string(key));
  }
  result.key = *keysym;
  return result;
}

}  // namespace quova
