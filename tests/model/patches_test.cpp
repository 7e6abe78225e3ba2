/*
 * Checks how patch values become NotePatch and BoardPatch, where each field is either left out or
 * given. Text is parsed into a tree first, and both the keyed object form and the positional array
 * form are read. Errors must carry the reader's exact wording. The field-id lookups give each key
 * its position, counted from one, in the same order the array form uses for its slots.
 */
#include "model/patches.h"

#include <gtest/gtest.h>

#include "samples.h"

namespace quova {
namespace {

using testing::error_of;

NotePatch note_patch(const char* text) { return note_patch_from_value(Json::parse(text)); }
BoardPatch board_patch(const char* text) { return board_patch_from_value(Json::parse(text)); }

TEST(NotePatchFromValue, TellsLeftOutNullAndValueApart) {
  // Each case pairs text with a lambda that sets, on an empty patch, exactly what that text should
  // set. A null string field counts as left out while a null layer clears it, and an empty string
  // counts as set. Keys differing only in case are ignored along with unknown ones, whatever their
  // value.
  struct Case {
    const char* text;
    std::function<void(NotePatch&)> expect;  // applied to an empty patch
  } cases[] = {
      {"{}", [](NotePatch&) {}},
      {R"({"content":null})", [](NotePatch&) {}},
      {R"({"content":""})", [](NotePatch& p) { p.content = ""; }},
      {R"({"content":"{\"type\":\"doc\"}","plain":"hi"})",
       [](NotePatch& p) {
         p.content = R"({"type":"doc"})";
         p.plain = "hi";
       }},
      {R"({"layer":null})", [](NotePatch& p) { p.layer = LayerChange::clear(); }},
      {R"({"layer":"top"})", [](NotePatch& p) { p.layer = LayerChange::set(Layer::Top); }},
      {R"({"layer":{"wallpaper":null}})", [](NotePatch& p) { p.layer = LayerChange::set(Layer::Wallpaper); }},
      {R"({"Layer":"top","textsize":"XL","Content":5,"other":[1]})", [](NotePatch&) {}},
      {R"({"doodle":"[]","color":"pink","pen":"marker","ink":"","textSize":"S","shape":"tall","paper":"lined"})",
       [](NotePatch& p) {
         p.doodle = "[]";
         p.color = "pink";
         p.pen = "marker";
         p.ink = "";
         p.textSize = "S";
         p.shape = "tall";
         p.paper = "lined";
       }},
      {R"(["c","p",null,null,null,null,null,null,null])",
       [](NotePatch& p) {
         // Nine slots are enough: the tenth, layer, may be left off, and it is then not given at
         // all.
         p.content = "c";
         p.plain = "p";
       }},
      {R"([null,null,null,null,null,null,null,null,null,null])",
       [](NotePatch& p) { p.layer = LayerChange::clear(); }},
      {R"([null,null,null,null,null,null,null,null,"grid","normal"])",
       [](NotePatch& p) {
         // Paper is the ninth slot and layer the tenth; a null tenth slot clears the layer
         // instead.
         p.paper = "grid";
         p.layer = LayerChange::set(Layer::Normal);
       }},
  };
  for (const auto& c : cases) {
    NotePatch expected;
    c.expect(expected);
    // An Error thrown for one case is recorded as a failure with that case's text, and the loop
    // goes on with the rest.
    try {
      EXPECT_EQ(note_patch(c.text), expected) << c.text;
    } catch (const Error& e) {
      ADD_FAILURE() << c.text << ": " << e.what();
    }
  }
}

TEST(NotePatchFromValue, LayerIsLeftOutOnlyWhenItsKeyIsMissing) {
  EXPECT_FALSE(note_patch("{}").layer.given());
  // Empty strings in all nine slots set those fields but still leave the layer out, since its slot
  // is missing.
  EXPECT_FALSE(note_patch(R"(["","","","","","","","",""])").layer.given());
  EXPECT_EQ(note_patch(R"({"layer":null})").layer.kind, LayerChange::Kind::Clear);
}

// Variant names must match case exactly. The array form is refused at 0, 8 and 11 elements, while
// the message still asks for 10.
TEST(NotePatchFromValue, RefusesWithTheReadersMessage) {
  struct Case {
    const char* text;
    std::string message;
  } cases[] = {
      {"null", "invalid type: null, expected struct NotePatch"},
      {R"("content")", R"(invalid type: string "content", expected struct NotePatch)"},
      {"42", "invalid type: integer `42`, expected struct NotePatch"},
      {"true", "invalid type: boolean `true`, expected struct NotePatch"},
      {R"({"layer":"TOP"})", "unknown variant `TOP`, expected one of `wallpaper`, `normal`, `top`"},
      {R"({"layer":"hidden"})", "unknown variant `hidden`, expected one of `wallpaper`, `normal`, `top`"},
      {R"({"layer":3})", "invalid type: integer `3`, expected enum Layer"},
      {R"({"content":42})", "invalid type: integer `42`, expected a string"},
      {R"({"plain":["a"]})", "invalid type: sequence, expected a string"},
      {R"({"shape":false})", "invalid type: boolean `false`, expected a string"},
      {R"(["","","","","","","",""])", "invalid length 8, expected struct NotePatch with 10 elements"},
      {R"([])", "invalid length 0, expected struct NotePatch with 10 elements"},
      {R"(["","","","","","","","","","top",""])",
       "invalid length 11, expected struct NotePatch with 10 elements"},
      {R"(["","","","","","","","",7])", "invalid type: integer `7`, expected a string"},
  };
  for (const auto& c : cases) {
    // error_of runs the call and gives back the message it throws.
    EXPECT_EQ(error_of([&] { note_patch(c.text); }), c.message) << c.text;
  }
}

// Unlike notes, every board field treats null as left out, layer included. The array form also
// takes variants in the one-key object form.
TEST(BoardPatchFromValue, TreatsNullAsLeftOutForEveryField) {
  EXPECT_EQ(board_patch("{}"), BoardPatch{});
  EXPECT_EQ(board_patch(R"({"name":null,"emoji":null,"surface":null,"layer":null,"placement":null})"),
            BoardPatch{});
  EXPECT_EQ(board_patch(R"([null,null,null,null,null])"), BoardPatch{});

  BoardPatch full;
  // Surrounding spaces in the name are kept, not trimmed.
  full.name = "  Plans ";
  full.emoji = "📌";
  full.surface = "cork";
  full.layer = Layer::Top;
  full.placement = Placement::Hidden;
  EXPECT_EQ(
      board_patch(R"({"name":"  Plans ","emoji":"📌","surface":"cork","layer":"top","placement":"hidden"})"),
      full);
  EXPECT_EQ(board_patch(R"(["  Plans ","📌","cork",{"top":null},{"hidden":null}])"), full);

  BoardPatch empty_name;
  empty_name.name = "";
  // The capitalised Name is an unknown key and is ignored, while the empty name counts as given.
  EXPECT_EQ(board_patch(R"({"name":"","Name":"x"})"), empty_name);
}

// Boards need exactly five slots: four and six both fail, even when the sixth is null.
TEST(BoardPatchFromValue, RefusesWithTheReadersMessage) {
  struct Case {
    const char* text;
    std::string message;
  } cases[] = {
      {"null", "invalid type: null, expected struct BoardPatch"},
      {R"("x")", R"(invalid type: string "x", expected struct BoardPatch)"},
      {"1.5", "invalid type: floating point `1.5`, expected struct BoardPatch"},
      {R"({"placement":"everywhere"})",
       "unknown variant `everywhere`, expected one of `desktop`, `all`, `hidden`"},
      {R"({"layer":"Normal"})", "unknown variant `Normal`, expected one of `wallpaper`, `normal`, `top`"},
      {R"({"name":1})", "invalid type: integer `1`, expected a string"},
      {R"(["a","b","c","top"])", "invalid length 4, expected struct BoardPatch with 5 elements"},
      {R"(["a","b","c","top","all",null])", "invalid length 6, expected struct BoardPatch with 5 elements"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of([&] { board_patch(c.text); }), c.message) << c.text;
  }
}

// Both lookups are exact and case-sensitive, so Layer, textsize and the empty key find nothing.
// layer is field 10 for notes but field 4 for boards.
TEST(PatchFieldIds, NumberTheFieldsFromOne) {
  const char* note_keys[] = {"content", "plain",    "doodle", "color", "pen",
                             "ink",     "textSize", "shape",  "paper", "layer"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(note_patch_field_id(note_keys[i]), i + 1) << note_keys[i];
  const char* board_keys[] = {"name", "emoji", "surface", "layer", "placement"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(board_patch_field_id(board_keys[i]), i + 1) << board_keys[i];
  for (const char* other : {"Layer", "textsize", "id", "", "zoom"}) {
    EXPECT_EQ(note_patch_field_id(other), std::nullopt) << other;
    EXPECT_EQ(board_patch_field_id(other), std::nullopt) << other;
  }
}

}  // namespace
}  // namespace quova
