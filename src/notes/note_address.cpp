// Window labels and the note page's address.

#include <charconv>

#include "notes/note_windows.h"

namespace quova {

namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Every byte but the unreserved ones as %XX, so an id restored from a backup
// cannot add query keys or cut the address short.
std::string percent_encoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (is_unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// The shortest text that reads back as the same number: "22", "0", "10.5".
std::string shortest_number(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

}  // namespace

std::string note_label(std::string_view note_id) { return "note-" + std::string(note_id); }

std::string note_page_address(std::string_view note_id, double margin, std::string_view enter) {
  return "note.html?id=" + percent_encoded(note_id) + "&m=" + shortest_number(margin) + "&enter=" +
         std::string(enter);
}

}  // namespace quova
