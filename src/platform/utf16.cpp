/*
 * Converts between UTF-8, UTF-16 and code points, each direction passing through a u32string of
 * code points; utf8_from_utf16 and utf16_from_utf8 chain the two halves. Decoding never fails:
 * each malformed piece becomes one U+FFFD. Encoding turns any surrogate, or any point above
 * U+10FFFF, into U+FFFD the same way. Also tells which code points are Unicode white space.
 */
#include "platform/utf16.h"

#include <optional>

namespace quova {

namespace {

constexpr char32_t kReplacementPoint = 0xFFFD;

bool is_high_surrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool is_surrogate(char32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

// Length of the UTF-8 sequence a lead byte starts, its payload bits and the
// smallest code point that length may encode (shorter forms are overlong).
struct Lead {
  int length;
  char32_t bits;
  char32_t minimum;
};

// A continuation byte (10xxxxxx) or a byte of the form 11111xxx starts no sequence and gives none.
std::optional<Lead> lead_of(unsigned char b) {
  if (b < 0x80) return Lead{1, b, 0};
  if ((b & 0xE0) == 0xC0) return Lead{2, char32_t(b & 0x1F), 0x80};
  if ((b & 0xF0) == 0xE0) return Lead{3, char32_t(b & 0x0F), 0x800};
  if ((b & 0xF8) == 0xF0) return Lead{4, char32_t(b & 0x07), 0x10000};
  return std::nullopt;
}

}  // namespace

std::u32string code_points_from_utf16(std::u16string_view units) {
  std::u32string out;
  // Each unit yields at most one code point, so the input size bounds the output.
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t u = units[i];
    // A high surrogate counts as a pair only with a low one right after it: D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    if (is_high_surrogate(u) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
      out.push_back(0x10000 + ((u - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
      ++i;
    } else {
      // A lone low surrogate, or a high one not followed by a low one, becomes U+FFFD, and the
      // next unit is then read on its own.
      out.push_back(is_surrogate(u) ? kReplacementPoint : u);
    }
  }
  return out;
}

std::u32string code_points_from_utf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto lead = lead_of(static_cast<unsigned char>(bytes[i]));
    if (!lead) {
      out.push_back(kReplacementPoint);
      ++i;
      continue;
    }
    char32_t point = lead->bits;
    int taken = 1;
    // A byte that is not 10xxxxxx ends the sequence without being consumed, so it is read again as
    // a lead: E2 82 41 gives U+FFFD and then 'A'.
    for (; taken < lead->length && i + taken < bytes.size(); ++taken) {
      auto b = static_cast<unsigned char>(bytes[i + taken]);
      if ((b & 0xC0) != 0x80) break;
      point = (point << 6) | (b & 0x3F);
    }
    bool whole = taken == lead->length;
    // Overlong forms (C0 80 decodes to 0, under its minimum of 0x80), encoded surrogates and
    // points above U+10FFFF become a single U+FFFD for all the bytes taken.
    bool valid = whole && point >= lead->minimum && point <= 0x10FFFF && !is_surrogate(point);
    out.push_back(valid ? point : kReplacementPoint);
    i += taken;
  }
  return out;
}

std::string utf8_from_code_points(std::u32string_view points) {
  std::string out;
  // Only a lower bound: each point above U+007F takes two to four bytes.
  out.reserve(points.size());
  for (char32_t p : points) {
    if (p > 0x10FFFF || is_surrogate(p)) p = kReplacementPoint;
    if (p < 0x80) {
      out.push_back(static_cast<char>(p));
    } else if (p < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (p >> 6)));
      out.push_back(static_cast<char>(0x80 | (p & 0x3F)));
    } else if (p < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (p >> 12)));
      out.push_back(static_cast<char>(0x80 | ((p >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (p & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (p >> 18)));
      out.push_back(static_cast<char>(0x80 | ((p >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((p >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (p & 0x3F)));
    }
  }
  return out;
}

std::u16string utf16_from_code_points(std::u32string_view points) {
  std::u16string out;
  out.reserve(points.size());
  for (char32_t p : points) {
    if (p > 0x10FFFF || is_surrogate(p)) p = kReplacementPoint;
    if (p < 0x10000) {
      out.push_back(static_cast<char16_t>(p));
    } else {
      p -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (p >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (p & 0x3FF)));
    }
  }
  return out;
}

std::string utf8_from_utf16(std::u16string_view units) {
  return utf8_from_code_points(code_points_from_utf16(units));
}

std::u16string utf16_from_utf8(std::string_view bytes) {
  return utf16_from_code_points(code_points_from_utf8(bytes));
}

// Exactly the code points of Unicode's White_Space property; zero-width space U+200B and U+FEFF
// are not among them.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace quova
