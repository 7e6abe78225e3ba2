/*
 * Checks the conversions between UTF-8 and UTF-16. Well-formed text, including an empty string, a
 * surrogate pair and an embedded NUL, converts exactly both ways. Unpaired surrogates and
 * malformed UTF-8 each turn into U+FFFD instead of failing.
 */
#include <gtest/gtest.h>

#include "platform/utf16.h"

namespace quova {
namespace {

// The same text in both encodings; the malformed-input tables use one side as input and the other
// as the expected output.
struct Utf8Case {
  const char* what;
  std::string utf8;
  std::u16string utf16;
};

TEST(Utf16, ConvertsWellFormedTextBothWays) {
  const Utf8Case cases[] = {
      {"empty", "", u""},
      {"ascii", "Desk 1", u"Desk 1"},
      {"two-byte", "B\u00FCro", u"B\u00FCro"},
      {"three-byte", "\u00B7\u4E00", u"\u00B7\u4E00"},
      {"outside the basic plane", "\U0001F4DD", std::u16string{char16_t(0xD83D), char16_t(0xDCDD)}},
      {"NUL kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16) << c.what;
    EXPECT_EQ(utf8_from_utf16(c.utf16), c.utf8) << c.what;
  }
}

// Each unpaired surrogate unit becomes its own U+FFFD. A high surrogate followed by a valid pair
// yields U+FFFD and then U+10000, so the valid pair is not lost.
TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters) {
  const Utf8Case cases[] = {
      {"lone high at the end", "a\uFFFD", std::u16string{u'a', char16_t(0xD800)}},
      {"lone low", "\uFFFDa", std::u16string{char16_t(0xDC00), u'a'}},
      {"high then high then low", "\uFFFD\U00010000",
       std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)}},
      {"low before high", "\uFFFD\uFFFD", std::u16string{char16_t(0xDC00), char16_t(0xD800)}},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_from_utf16(c.utf16), c.utf8) << c.what;
}

// Each bad sequence becomes exactly one U+FFFD. A truncated three-byte sequence yields a single
// U+FFFD, and the ASCII byte after it is still decoded.
TEST(Utf16, MalformedUtf8BecomesReplacementCharacters) {
  const Utf8Case cases[] = {
      {"stray continuation byte", "a\x80", u"a\uFFFD"},
      {"truncated sequence at the end", "a\xE4\xB8", u"a\uFFFD"},
      {"truncated sequence before ascii", "\xE4\xB8z", u"\uFFFDz"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
      {"invalid lead byte", "\xFF!", u"\uFFFD!"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16) << c.what;
}

}  // namespace
}  // namespace quova
