// Window labels and the note page's address.

#include <charconv>

#include "notes/note_windows.h"
#include "windows/page_address.h"

namespace quova {

namespace {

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
