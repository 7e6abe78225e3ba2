/*
 * Checks how read_desktop_list turns a fake registry into desktop entries. The id value is cut
 * into whole 16-byte groups. Each group becomes an entry with GUID text, a 64-bit token, its
 * 1-based position and a label. The label comes from a stored name or falls back to "Desktop N".
 * The current desktop is chosen from a user value, then a per-session value, then the first entry.
 * Without a usable list there is one "__primary__" entry with token 1. Numbered ids made by
 * desktop_id_for_index must also map back to their index, both from the id and from its name
 * subkey.
 */
#include <gtest/gtest.h>

#include "desktops/desktop_registry.h"
#include "desktops/desktops.h"
#include "platform/fake_registry.h"

namespace quova {
namespace {

using Bytes = std::vector<std::uint8_t>;

// These copy the key and value names the reader uses, so the fake registry is written exactly
// where read_desktop_list looks.
const std::string kList(kVirtualDesktopsKey);
const std::string kIds(kDesktopIdsValue);
const std::string kCurrent(kCurrentDesktopValue);

// Two desktops, written byte by byte as the system stores them.
const Bytes kFirst = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE,
                      0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
const Bytes kSecond = {0x0d, 0xf0, 0xad, 0x0b, 0x01, 0x00, 0x0a, 0x00,
                       0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
// A well-formed 16-byte id that is in no list, used to show that a current id outside the list
// leaves every entry inactive.
const Bytes kStranger = {0xaa, 0xbb, 0xcc, 0xdd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
const std::string kFirstText = "12345678-9ABC-DEF0-0123-456789ABCDEF";
const std::string kSecondText = "0BADF00D-0001-000A-FEDC-BA9876543210";

// Concatenates the groups in order, so a list of N desktops is N ids back to back; an empty
// initializer list gives an empty vector.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The optional from desktop_id_from_bytes is dereferenced unchecked, so callers pass exactly 16
// bytes, as kFirst and kSecond are.
std::string name_key(const Bytes& id) { return desktop_name_subkey(*desktop_id_from_bytes(id)); }

TEST(DesktopList, ReadsGuidTextTokensAndPositions) {
  FakeRegistry registry;
  registry.set_binary(kList, kIds, join({kFirst, kSecond}));
  registry.set_binary(kList, kCurrent, kSecond);

  auto list = read_desktop_list(registry);
  ASSERT_EQ(list.size(), 2u);
  // With no stored name the label is "Desktop " plus the 1-based position, and every entry gets
  // display "windows" and kind "desktop".
  EXPECT_EQ(list[0].key, (DesktopKey{"windows", kFirstText, 1, "desktop", "Desktop 1"}));
  EXPECT_EQ(list[1].key, (DesktopKey{"windows", kSecondText, 2, "desktop", "Desktop 2"}));
  // Worked value: the text fields 12345678, 9ABC and DEF0 read as 0x123456789ABCDEF0, and setting
  // bit 63 turns the leading 1 into 9; likewise 0x0BADF00D0001000A becomes 0x8BADF00D0001000A
  // below.
  EXPECT_EQ(list[0].token, 0x923456789ABCDEF0ull);  // Data4 takes no part; bit 63 set
  EXPECT_EQ(list[1].token, 0x8BADF00D0001000Aull);
  EXPECT_EQ(list[0].display_name, "All displays");
  EXPECT_FALSE(list[0].active);
  EXPECT_TRUE(list[1].active);
  EXPECT_EQ(current_desktop_token(registry), list[1].token);
  EXPECT_EQ(current_desktop(registry), list[1]);
}

struct ShapeCase {
  const char* what;
  Bytes ids;
  size_t expected_count;
  bool primary;
};

TEST(DesktopList, UsesOnlyWholeSixteenByteGroups) {
  // Any remainder under 16 bytes is dropped. For example, 40 bytes give 40 / 16 = 2 entries with 8
  // bytes left over. A value with no whole group falls back to the single primary entry.
  const ShapeCase cases[] = {
      {"no bytes", {}, 1, true},
      {"fewer than 16 bytes", Bytes(15, 0x11), 1, true},
      {"one group", kFirst, 1, false},
      {"one group and a remainder of 1", join({kFirst, {0x42}}), 1, false},
      {"40 bytes: two groups, 8 ignored", join({kFirst, kSecond, Bytes(8, 0x99)}), 2, false},
      {"two groups and a remainder of 15", join({kFirst, kSecond, Bytes(15, 0x99)}), 2, false},
  };
  for (const auto& c : cases) {
    FakeRegistry registry;
    registry.set_binary(kList, kIds, c.ids);
    auto list = read_desktop_list(registry);
    EXPECT_EQ(list.size(), c.expected_count) << c.what;
    EXPECT_EQ(list[0].key.uuid == "__primary__", c.primary) << c.what;
  }
}

TEST(DesktopList, WithoutAListIsTheOnePrimaryDesktop) {
  FakeRegistry registry;
  // Only the id value makes a list; without it the reader returns the fixed primary entry, which
  // is active and has token 1.
  registry.set_binary(kList, kCurrent, kFirst);  // a current id alone makes no list
  auto list = read_desktop_list(registry);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], (DesktopEntry{DesktopKey{"windows", "__primary__", 1, "desktop", "Desktop 1"},
                                   "All displays", 1, true}));
  // Token 1 is the primary's token, and FindsTheCurrentDesktop also uses it to mean that no listed
  // desktop is current.
  EXPECT_EQ(current_desktop_token(registry), 1u);
}

struct CurrentCase {
  const char* what;
  std::optional<Bytes> user_current;
  std::optional<std::uint32_t> session;
  std::optional<Bytes> session_current;
  std::vector<bool> active;
  std::uint64_t token;
};

TEST(DesktopList, FindsTheCurrentDesktop) {
  const std::uint64_t first = 0x923456789ABCDEF0ull, second = 0x8BADF00D0001000Aull;
  // A user value decides only when it is exactly 16 bytes long. Otherwise the session value is
  // read, and only if a session id is known and that value is 16 bytes too. With neither, the
  // first entry is current. A current id outside the list makes no entry active, and
  // current_desktop then has no value.
  const CurrentCase cases[] = {
      {"user value decides", kSecond, 3, kFirst, {false, true}, second},
      {"session value when the user has none", std::nullopt, 3, kSecond, {false, true}, second},
      {"a user value of 15 bytes counts as absent",
       Bytes(kSecond.begin(), kSecond.end() - 1),
       3,
       kSecond,
       {false, true},
       second},
      {"a user value of 17 bytes counts as absent", join({kFirst, {0}}), 3, kSecond, {false, true}, second},
      {"a session value of the wrong length counts as absent",
       std::nullopt,
       3,
       join({kSecond, {0}}),
       {true, false},
       first},
      {"no session id: no session value", std::nullopt, std::nullopt, kSecond, {true, false}, first},
      {"nothing known: the first is current", std::nullopt, 3, std::nullopt, {true, false}, first},
      {"a current id not in the list: none is active", kStranger, 3, kSecond, {false, false}, 1},
  };
  for (const auto& c : cases) {
    FakeRegistry registry;
    registry.set_binary(kList, kIds, join({kFirst, kSecond}));
    if (c.user_current) registry.set_binary(kList, kCurrent, *c.user_current);
    registry.set_session_id(c.session);
    // The session value is always stored under session 3, so the case with no session id proves
    // that the value is present yet not read.
    if (c.session_current) registry.set_binary(session_desktops_key(3), kCurrent, *c.session_current);

    auto list = read_desktop_list(registry);
    ASSERT_EQ(list.size(), 2u) << c.what;
    EXPECT_EQ(list[0].active, c.active[0]) << c.what;
    EXPECT_EQ(list[1].active, c.active[1]) << c.what;
    EXPECT_EQ(current_desktop_token(registry), c.token) << c.what;
    EXPECT_EQ(current_desktop(registry).has_value(), c.token != 1) << c.what;
  }
}

struct NameCase {
  const char* what;
  std::optional<std::u16string> stored;
  std::string label;
};

TEST(DesktopList, CleansStoredNames) {
  // Trailing NULs and surrounding white space, including tabs, line breaks and Unicode spaces, are
  // removed, while inner spaces and inner NULs stay. Unpaired surrogates become U+FFFD in the
  // UTF-8 label. A name left empty falls back to "Desktop 2".
  const NameCase cases[] = {
      {"no name", std::nullopt, "Desktop 2"},
      {"plain", u"Work", "Work"},
      {"trailing NULs removed", std::u16string(u"Work\0\0", 6), "Work"},
      {"spaces around trimmed", u"  Work  ", "Work"},
      {"spaces inside kept", u" Deep  Work ", "Deep  Work"},
      {"spaces then NULs", std::u16string(u"  Work \0", 8), "Work"},
      {"only spaces", u"   ", "Desktop 2"},
      {"only NULs", std::u16string(u"\0\0", 2), "Desktop 2"},
      {"empty", u"", "Desktop 2"},
      {"tabs, new lines and no-break spaces trimmed", u"\t\u00A0Home\r\n\u3000", "Home"},
      {"a NUL inside is kept", std::u16string(u"A\0B", 3), std::string("A\0B", 3)},
      {"unpaired high surrogate", std::u16string{u'A', char16_t(0xD83D), u'B'},
       "A\uFFFD"
       "B"},
      {"unpaired low surrogate at the end", std::u16string{u'A', char16_t(0xDE00)}, "A\uFFFD"},
      {"a pair is one character", std::u16string{char16_t(0xD83D), char16_t(0xDE00)}, "\U0001F600"},
  };
  for (const auto& c : cases) {
    FakeRegistry registry;
    registry.set_binary(kList, kIds, join({kFirst, kSecond}));
    // Only the second desktop gets a name, and the check on list[0] below shows that a name does
    // not leak to the other entry.
    if (c.stored) registry.set_string(name_key(kSecond), "Name", *c.stored);
    auto list = read_desktop_list(registry);
    ASSERT_EQ(list.size(), 2u) << c.what;
    EXPECT_EQ(list[1].key.label, c.label) << c.what;
    EXPECT_EQ(list[0].key.label, "Desktop 1") << c.what;
  }
}

TEST(DesktopList, NameIsReadUnderTheBracedGuidText) {
  // The subkey is the list key, then "\Desktops\", then the GUID text in upper case inside braces.
  EXPECT_EQ(name_key(kFirst), kList + "\\Desktops\\{" + kFirstText + "}");
}

TEST(DesktopList, FakeDesktopsReadBackWithStableIds) {
  FakeRegistry registry;
  // The second argument is the 0-based index of the current desktop, so 2 makes the third entry
  // active. The empty and padded names are cleaned like stored ones.
  registry.set_desktops({"Work", "", "  Play "}, 2);
  auto list = read_desktop_list(registry);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].key.label, "Work");
  EXPECT_EQ(list[1].key.label, "Desktop 2");
  EXPECT_EQ(list[2].key.label, "Play");
  EXPECT_EQ((std::vector<bool>{list[0].active, list[1].active, list[2].active}),
            (std::vector<bool>{false, false, true}));
  EXPECT_NE(list[0].token, list[1].token);
  EXPECT_NE(list[1].token, list[2].token);

  // Fewer desktops later: the first two keep their ids and tokens.
  registry.set_desktops({"Work", "Other"}, 0);
  // Rewriting with two names keeps the ids at positions 1 and 2, so their uuid and token stay the
  // same while the label and the current index change.
  auto later = read_desktop_list(registry);
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[0].key.uuid, list[0].key.uuid);
  EXPECT_EQ(later[1].token, list[1].token);
  EXPECT_EQ(later[1].key.label, "Other");
  EXPECT_TRUE(later[0].active);

  // An empty set leaves no id groups, so the reader falls back to the primary entry.
  registry.set_desktops({}, 0);
  EXPECT_EQ(read_desktop_list(registry)[0].key.uuid, "__primary__");
}

TEST(DesktopList, NumberedIdsMapBackToTheirPositions) {
  // The indexes include 255, 256 and 70000, which cross one- and two-byte boundaries, and the
  // round trip must hold through both the id and its name subkey.
  for (std::uint32_t index : {0u, 1u, 7u, 255u, 256u, 70000u}) {
    DesktopId id = desktop_id_for_index(index);
    EXPECT_EQ(index_of_desktop_id(id), index);
    EXPECT_EQ(index_of_name_subkey(desktop_name_subkey(id)), index);
  }
  // Ids not made by desktop_id_for_index, and a subkey cut off inside the braces, give no index.
  EXPECT_EQ(index_of_desktop_id(*desktop_id_from_bytes(kFirst)), std::nullopt);
  EXPECT_EQ(index_of_name_subkey(name_key(kFirst)), std::nullopt);
  EXPECT_EQ(index_of_name_subkey(kList + "\\Desktops\\{00000001-"), std::nullopt);
}

}  // namespace
}  // namespace quova
