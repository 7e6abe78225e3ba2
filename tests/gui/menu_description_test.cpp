/*
 * Feeds JSON menu descriptions to read_menu and checks the MenuEntry tree it returns, nested
 * submenus included. Each malformed description in the table must be refused as a whole with an
 * Error whose text starts with "invalid menu: ", even when the bad item sits inside a submenu, and
 * a chain of 40 submenus is refused too. The last test covers base64_decode on its own.
 */
#include <gtest/gtest.h>

#include "core/error.h"
#include "shell/menu_description.h"

namespace quova {
namespace {

using Kind = MenuEntry::Kind;

// The kind follows from the item's fields: checked gives Check, icon gives Icon, separator gives
// Separator and a nested items list gives Submenu. An item without enabled reads as enabled, and
// an id may be a number as well as a string.
TEST(ReadMenu, ReadsEveryItemForm) {
  Json menu = Json::parse(R"({"items":[
    {"id":"copy","text":"Copy","accelerator":"Ctrl+C"},
    {"id":"gone","text":"Gone","enabled":false},
    {"id":"tilt","text":"Tilt","checked":true},
    {"id":7,"text":"Canary","icon":{"width":1,"height":2,"rgba":"AQIDBAUGBwg="}},
    {"separator":true},
    {"text":"Move to","items":[{"id":"b1","text":"Board _one_"},{"separator":true}]}
  ]})");
  auto items = read_menu(menu);
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0].kind, Kind::Plain);
  EXPECT_EQ(items[0].id, "copy");
  EXPECT_EQ(items[0].accelerator, "Ctrl+C");
  EXPECT_TRUE(items[0].enabled);
  EXPECT_FALSE(items[1].enabled);
  EXPECT_EQ(items[2].kind, Kind::Check);
  EXPECT_TRUE(items[2].checked);
  EXPECT_EQ(items[3].kind, Kind::Icon);
  EXPECT_EQ(items[3].id, 7);
  ASSERT_TRUE(items[3].icon);
  // The rgba field is stored decoded, as raw bytes, not as its base64 text.
  EXPECT_EQ(items[3].icon->rgba, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
  EXPECT_EQ(items[4].kind, Kind::Separator);
  EXPECT_EQ(items[5].kind, Kind::Submenu);
  ASSERT_EQ(items[5].items.size(), 2u);
  EXPECT_EQ(items[5].items[0].text, "Board _one_");
  EXPECT_EQ(items[5].items[1].kind, Kind::Separator);
}

TEST(ReadMenu, RefusesABadDescriptionWhole) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"no items", R"({})"},
      {"items not a list", R"({"items":{}})"},
      {"item not an object", R"({"items":[1]})"},
      {"no text", R"({"items":[{"id":"a"}]})"},
      {"no id", R"({"items":[{"text":"A"}]})"},
      {"id an object", R"({"items":[{"id":{},"text":"A"}]})"},
      {"enabled not a flag", R"({"items":[{"id":"a","text":"A","enabled":"no"}]})"},
      {"checked not a flag", R"({"items":[{"id":"a","text":"A","checked":1}]})"},
      {"icon rgba too short", R"({"items":[{"id":"a","text":"A","icon":{"width":2,"height":2,"rgba":"AQIDBA=="}}]})"},
      {"icon not base64", R"({"items":[{"id":"a","text":"A","icon":{"width":1,"height":1,"rgba":"!!!!"}}]})"},
      {"icon zero size", R"({"items":[{"id":"a","text":"A","icon":{"width":0,"height":1,"rgba":""}}]})"},
      {"icon huge", R"({"items":[{"id":"a","text":"A","icon":{"width":100000,"height":100000,"rgba":""}}]})"},
      {"bad item in a submenu", R"({"items":[{"text":"Sub","items":[{"text":"B"}]}]})"},
  };
  // rfind starting at 0 can only match at position 0, so this tests that the message begins with
  // the prefix; a case that returns instead of throwing is reported by its name.
  for (auto& [name, text] : cases) {
    try {
      read_menu(Json::parse(text));
      ADD_FAILURE() << name << " was accepted";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("invalid menu: ", 0), 0u) << name << ": " << e.what();
    }
  }
}

TEST(ReadMenu, RefusesSubmenusNestedWithoutEnd) {
  Json items = Json::array({Json{{"id", "leaf"}, {"text", "Leaf"}}});
  // Each pass wraps the previous list as the items of a new submenu, so the leaf ends up under 40
  // submenus.
  for (int i = 0; i < 40; ++i) items = Json::array({Json{{"text", "Sub"}, {"items", items}}});
  EXPECT_THROW(read_menu(Json{{"items", items}}), Error);
}

TEST(Base64, DecodesWithOrWithoutPaddingAndRefusesOtherCharacters) {
  EXPECT_EQ(base64_decode("aGVsbG8="), "hello");
  EXPECT_EQ(base64_decode("aGVsbG8"), "hello");
  EXPECT_EQ(base64_decode("+/8="), std::string("\xfb\xff", 2));
  EXPECT_EQ(base64_decode(""), "");
  // A space, or a lone character too short to make a byte, yields nullopt rather than a partial
  // result.
  EXPECT_EQ(base64_decode("aGV sbG8="), std::nullopt);
  EXPECT_EQ(base64_decode("a"), std::nullopt);
}

}  // namespace
}  // namespace quova
