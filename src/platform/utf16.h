#pragma once
// Conversions between UTF-8 (the program's text) and UTF-16 (what the user
// registry stores). Invalid input never fails: it becomes U+FFFD.

#include <string>
#include <string_view>

namespace quova {

// Code points of UTF-16 units; an unpaired surrogate becomes U+FFFD.
std::u32string code_points_from_utf16(std::u16string_view units);
// Code points of UTF-8 bytes; a malformed sequence becomes U+FFFD.
std::u32string code_points_from_utf8(std::string_view bytes);

std::string utf8_from_code_points(std::u32string_view points);
std::u16string utf16_from_code_points(std::u32string_view points);

// Whether a code point is Unicode white space.
bool is_white_space(char32_t c);

std::string utf8_from_utf16(std::u16string_view units);
std::u16string utf16_from_utf8(std::string_view bytes);

}  // namespace quova
