/*
 * Checks UTF-8, picks a name for this computer from the environment or the system, and turns a
 * millisecond moment into the local date text used in backup names. backup_file_name builds a name
 * from a prefix, that date text and a counter, and backup_name_order reads such a name back into
 * its date and counter. Because the date text has a fixed width, comparing the returned orders
 * sorts names by time, then by counter.
 */
#include "backups/backup_names.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace quova {

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4; a continuation byte or 11111xxx in the lead place gives 0 and fails.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    // Each following byte must have the form 10xxxxxx.
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    i += len;
  }
  return true;
}

namespace {

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  // A value that is not UTF-8 counts as unset, so the caller falls through to the next source; a
  // set but empty value is returned as an empty string.
  if (!value || !valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

// "YYYY-MM-DD HH.MM" exactly.
bool is_date_text(std::string_view s) {
  constexpr std::string_view kShape = "dddd-dd-dd dd.dd";
  if (s.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool digit = std::isdigit(static_cast<unsigned char>(s[i])) != 0;
    if (kShape[i] == 'd' ? !digit : s[i] != kShape[i]) return false;
  }
  return true;
}

}  // namespace

std::string device_name() {
  if (auto name = env_text("COMPUTERNAME")) return *name;
  if (auto name = env_text("HOSTNAME")) return *name;
  // A shell's HOSTNAME is rarely exported, and without a name every other
  // Linux machine's backup would look like this one's.
  char host[HOST_NAME_MAX + 1] = {};
  // Passing one byte less than the buffer keeps its last byte zero, so the name ends even when the
  // system truncates it.
  if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0' && valid_utf8(host)) return host;
  return "This computer";
}

std::string backup_date_text(std::int64_t ms) {
  // Rounds toward minus infinity rather than zero: ms = -1500 gives -1 - 1 = -2, the second that
  // holds that moment, where plain division would give -1.
  std::int64_t seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
  auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  char text[64];
  // The round trip through time_t catches a seconds value that does not fit in it; any failure
  // falls back to the decimal milliseconds.
  if (static_cast<std::int64_t>(t) != seconds || !localtime_r(&t, &local) ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H.%M", &local) == 0)
    return std::to_string(ms);
  return text;
}

std::string backup_file_name(std::string_view prefix, std::string_view date, int n) {
  std::string name = std::string(prefix) + " " + std::string(date);
  if (n > 1) name += " (" + std::to_string(n) + ")";
  return name + ".json";
}

std::optional<BackupNameOrder> backup_name_order(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || !name.ends_with(".json")) return std::nullopt;
  // The 5 is the length of ".json"; rest is everything between the prefix and that ending.
  std::string_view rest = name.substr(prefix.size(), name.size() - prefix.size() - 5);
  if (!rest.starts_with(' ')) return std::nullopt;
  rest.remove_prefix(1);
  BackupNameOrder order;
  if (rest.ends_with(')')) {
    std::size_t open = rest.rfind(" (");
    if (open == std::string_view::npos) return std::nullopt;
    // The digits between " (" and the final ")": for "… (12)" that is "12".
    std::string_view digits = rest.substr(open + 2, rest.size() - open - 3);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), order.counter);
    // Rejects non-digits, overflow and trailing text; counters below 2 are refused because the
    // writer never names a file "(1)", and this also turns away negatives.
    if (ec != std::errc() || end != digits.data() + digits.size() || order.counter < 2) return std::nullopt;
    rest = rest.substr(0, open);
  }
  if (!is_date_text(rest)) return std::nullopt;
  order.date = std::string(rest);
  return order;
}

}  // namespace quova
