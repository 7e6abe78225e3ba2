/*
 * Tests the converters between the Note, Board, Link and DesktopKey records and JSON. Writing
 * fixes every key and its order, with absent values written as null. Round trips read records back
 * from compact text, pretty text, the tree and the positional array form. The reading tests pin
 * the reader's messages for missing, wrong-typed and out-of-range fields, unknown keys, repeats,
 * array lengths and enum names. desktop_key_from_json must turn any unreadable text into no
 * desktop.
 */
#include "model/record_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/json_read.h"
#include "samples.h"
#include "support/case_names.h"

namespace quova {
namespace {

using namespace quova::testing;

// items() yields keys in stored order, so comparing the result to kNoteKeys or kBoardKeys checks
// the writer's key order, not just its set of keys.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// The 24 note keys in written order, which is also the slot order of the array form.
const std::vector<std::string> kNoteKeys{
    "id",    "boardId", "desktop", "placement", "hidden",    "content",   "plain",     "doodle",
    "color", "pen",     "ink",     "textSize",  "shape",     "paper",     "scale",     "collapsed",
    "x",     "y",       "monitor", "layer",     "createdAt", "updatedAt", "touchedAt", "deletedAt"};
// The 16 board keys, in the same sense.
const std::vector<std::string> kBoardKeys{
    "id", "name", "emoji", "surface", "placement", "desktop", "layer",     "x",
    "y",  "w",    "h",     "zoom",    "collapsed", "sort",    "createdAt", "updatedAt"};

// ---- writing ----

TEST(NoteToJson, WritesTheWholeRecordCompactly) {
  // content holds JSON text as a string, so its quotes are escaped again. Doubles keep .0, times
  // are integers, and the desktop key is written as a nested object.
  EXPECT_EQ(to_compact(note_to_json(sample_note())),
            R"({"id":"0b8f3c2e-4d1a-4c3e-9f2a-1a2b3c4d5e6f","boardId":"board-1",)"
            R"("desktop":{"display":"windows","uuid":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","index":2,)"
            R"("kind":"desktop","label":"Work"},"placement":"all","hidden":true,)"
            R"("content":"{\"type\":\"doc\",\"content\":[]}","plain":"buy milk\nand \"bread\" 🍞",)"
            R"("doodle":"[]","color":"pink","pen":"marker","ink":"blue","textSize":"XL","shape":"wide",)"
            R"("paper":"grid","scale":1.25,"collapsed":true,"x":100.5,"y":-20.0,"monitor":"HDMI-1",)"
            R"("layer":"top","createdAt":1700000000000,"updatedAt":1700000000001,)"
            R"("touchedAt":1700000000002,"deletedAt":1700000000003})");
}

// The five optional fields are written as null rather than dropped, so all 24 keys stay and the
// array form keeps its slots.
TEST(NoteToJson, WritesAbsentValuesAsNullKeepingEveryKey) {
  Json j = note_to_json(loose_note());
  EXPECT_EQ(keys_of(j), kNoteKeys);
  for (const char* key : {"boardId", "desktop", "monitor", "layer", "deletedAt"}) {
    EXPECT_TRUE(j[key].is_null()) << key;
  }
}

// x and y are written as null. Reading null where a double is required is refused, as the scale
// row of WrongType shows.
TEST(NoteToJson, WritesIntegralDoublesWithPointZeroAndNonFiniteAsNull) {
  Note n = loose_note();
  n.scale = 1;
  n.x = std::numeric_limits<double>::infinity();
  n.y = std::nan("");
  std::string text = to_compact(note_to_json(n));
  EXPECT_THAT(text, ::testing::HasSubstr(R"("scale":1.0,)"));
  EXPECT_THAT(text, ::testing::HasSubstr(R"("x":null,"y":null,)"));
}

// Board layer is required, so it is written by name for every value, even when the desktop is
// cleared to null.
TEST(BoardToJson, AlwaysWritesALayer) {
  for (Layer layer : {Layer::Wallpaper, Layer::Normal, Layer::Top}) {
    Board b = sample_board();
    b.layer = layer;
    b.desktop.reset();
    Json j = board_to_json(b);
    EXPECT_EQ(keys_of(j), kBoardKeys);
    EXPECT_EQ(j["layer"], layer_name(layer));
    EXPECT_TRUE(j["desktop"].is_null());
  }
  EXPECT_EQ(to_compact(board_to_json(sample_board())),
            R"({"id":"board-1","name":"Ideas","emoji":"💡","surface":"chalkboard","placement":"hidden",)"
            R"("desktop":{"display":"windows","uuid":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","index":2,)"
            R"("kind":"desktop","label":"Work"},"layer":"normal","x":10.0,"y":20.25,"w":640.0,"h":480.0,)"
            R"("zoom":0.75,"collapsed":true,"sort":-3,"createdAt":1700000000000,"updatedAt":1700000000005})");
}

TEST(LinkToJson, WritesSixKeysInOrder) {
  EXPECT_EQ(
      to_compact(link_to_json(sample_link())),
      R"({"id":"link-1","boardId":"board-1","a":"note-a","b":"note-b","color":"red","createdAt":1700000000000})");
}

TEST(EnumsToJson, WriteLowerCaseNames) {
  EXPECT_EQ(to_compact(layer_to_json(Layer::Wallpaper)), R"("wallpaper")");
  EXPECT_EQ(to_compact(layer_to_json(Layer::Top)), R"("top")");
  EXPECT_EQ(to_compact(placement_to_json(Placement::All)), R"("all")");
  EXPECT_EQ(to_compact(placement_to_json(Placement::Hidden)), R"("hidden")");
}

// A nested desktop is indented one level deeper than the note's own keys and is closed before the
// next key.
TEST(RecordsPretty, NestTheDesktopKey) {
  Link l = sample_link();
  EXPECT_EQ(to_pretty(desktop_key_to_json(sample_desktop())),
            "{\n  \"display\": \"windows\",\n  \"uuid\": \"3F2504E0-4F89-11D3-9A0C-0305E82C3301\",\n"
            "  \"index\": 2,\n  \"kind\": \"desktop\",\n  \"label\": \"Work\"\n}");
  std::string note = to_pretty(note_to_json(sample_note()));
  EXPECT_THAT(note, ::testing::HasSubstr("  \"desktop\": {\n    \"display\": \"windows\",\n"));
  EXPECT_THAT(note, ::testing::HasSubstr("    \"label\": \"Work\"\n  },\n  \"placement\": \"all\",\n"));
}

// ---- round trips ----

TEST(RoundTrip, EveryFormReadsBackEqual) {
  // Each note must read back equal from compact text, pretty text and the tree. The loose note
  // shows nulls reading back as empty optionals.
  for (const Note& n : {sample_note(), loose_note()}) {
    Json j = note_to_json(n);
    EXPECT_EQ(note_from_text(to_compact(j)), n);
    EXPECT_EQ(note_from_text(to_pretty(j)), n);
    EXPECT_EQ(note_from_value(j), n);
  }
  Board b = sample_board();
  EXPECT_EQ(board_from_text(to_pretty(board_to_json(b))), b);
  EXPECT_EQ(board_from_value(board_to_json(b)), b);
  EXPECT_EQ(link_from_text(to_compact(link_to_json(sample_link()))), sample_link());
  EXPECT_EQ(desktop_key_from_text(to_compact(desktop_key_to_json(sample_desktop()))), sample_desktop());
}

TEST(RoundTrip, ArrayFormReadsLikeTheObject) {
  // values_of drops the keys and keeps the values in order. This builds the array form only
  // because the writer's key order is the reader's slot order.
  auto values_of = [](const Json& object) {
    Json array = Json::array();
    for (const auto& [key, value] : object.items()) array.push_back(value);
    return array;
  };
  EXPECT_EQ(note_from_value(values_of(note_to_json(sample_note()))), sample_note());
  EXPECT_EQ(note_from_value(values_of(note_to_json(loose_note()))), loose_note());
  EXPECT_EQ(board_from_value(values_of(board_to_json(sample_board()))), sample_board());
  EXPECT_EQ(link_from_text(to_compact(values_of(link_to_json(sample_link())))), sample_link());
  // The five DesktopKey slots are display, uuid, index, kind and label.
  EXPECT_EQ(desktop_key_from_value(Json::parse(R"(["windows","__primary__",1,"desktop","Desktop 1"])")),
            (DesktopKey{"windows", "__primary__", 1, "desktop", "Desktop 1"}));
}

// ---- reading: fields ----

struct MissingCase {
  // record names the sample and reader to use; required says whether erasing key must fail with a
  // missing-field message.
  const char* record;
  const char* key;
  bool required;
};

class MissingField : public ::testing::TestWithParam<MissingCase> {};

// Any name other than the first three falls to the desktop key sample.
Json sample_json(const std::string& record) {
  if (record == "Note") return note_to_json(sample_note());
  if (record == "Board") return board_to_json(sample_board());
  if (record == "Link") return link_to_json(sample_link());
  return desktop_key_to_json(sample_desktop());
}

// Results are dropped; only what the reader throws matters.
void read_record(const std::string& record, const Json& value) {
  if (record == "Note") note_from_value(value);
  if (record == "Board") board_from_value(value);
  if (record == "Link") link_from_value(value);
  if (record == "DesktopKey") desktop_key_from_value(value);
}

TEST_P(MissingField, IsNamedWhenRequired) {
  const auto& c = GetParam();
  Json j = sample_json(c.record);
  // ASSERT stops the case if the key was not there, so a misspelled key cannot pass as an optional
  // one.
  ASSERT_EQ(j.erase(c.key), 1u);
  // error_of gives "(no error)" when nothing is thrown, so optional keys must read without error.
  std::string expected = c.required ? std::string("missing field `") + c.key + "`" : "(no error)";
  EXPECT_EQ(error_of([&] { read_record(c.record, j); }), expected);
}

std::vector<MissingCase> missing_cases() {
  std::vector<MissingCase> cases;
  // Linear search over the short list of optional keys for the record.
  auto optional_in = [](std::initializer_list<const char*> keys, const std::string& key) {
    for (const char* k : keys) {
      if (key == k) return true;
    }
    return false;
  };
  // These are static, like kNoteKeys, because each case keeps the pointer from c_str, which must
  // stay valid after this function returns.
  static const std::vector<std::string> link_keys{"id", "boardId", "a", "b", "color", "createdAt"};
  static const std::vector<std::string> desktop_keys{"display", "uuid", "index", "kind", "label"};
  for (const auto& k : kNoteKeys) {
    cases.push_back(
        {"Note", k.c_str(), !optional_in({"boardId", "desktop", "monitor", "layer", "deletedAt"}, k)});
  }
  for (const auto& k : kBoardKeys) {
    // Board zoom and collapsed are optional but read back as defaults, not as empty. Board layer,
    // unlike note layer, is required.
    cases.push_back({"Board", k.c_str(), !optional_in({"desktop", "zoom", "collapsed"}, k)});
  }
  for (const auto& k : link_keys) cases.push_back({"Link", k.c_str(), true});
  for (const auto& k : desktop_keys) cases.push_back({"DesktopKey", k.c_str(), true});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(AllRecords, MissingField, ::testing::ValuesIn(missing_cases()),
                         [](const ::testing::TestParamInfo<MissingCase>& info) {
                           // Names take the form record_key; every key is plain letters, as gtest
                           // names need.
                           return std::string(info.param.record) + "_" + info.param.key;
                         });

// With hidden, touchedAt and id gone and id then put back last, the message names hidden. That is
// the first field in declaration order, not in text order.
TEST(ReadRecord, ReportsTheFirstMissingFieldInDeclarationOrder) {
  Json j = note_to_json(sample_note());
  j.erase("touchedAt");
  j.erase("hidden");
  j.erase("id");
  j["id"] = "moved to the end";  // key order of the text does not matter
  EXPECT_EQ(error_of([&] { note_from_value(j); }), "missing field `hidden`");
}

TEST(ReadRecord, LeavesMissingOptionalFieldsEmpty) {
  Json j = note_to_json(sample_note());
  for (const char* key : {"boardId", "desktop", "monitor", "layer", "deletedAt"}) j.erase(key);
  // Erasing the five optional keys from the sample gives exactly the loose note.
  EXPECT_EQ(note_from_value(j), loose_note());
}

// Missing zoom and collapsed read as 1.0 and false.
TEST(ReadRecord, GivesABoardWithoutZoomAndCollapsedTheirDefaults) {
  Json j = board_to_json(sample_board());
  j.erase("zoom");
  j.erase("collapsed");
  Board b = board_from_text(to_compact(j));
  EXPECT_EQ(b.zoom, 1.0);
  EXPECT_FALSE(b.collapsed);
}

// key is overwritten with value in the sample, and the read must fail with message.
struct TypeCase {
  const char* record;
  const char* key;
  Json value;
  std::string message;
};

class WrongType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(WrongType, FailsWithTheReadersMessage) {
  const auto& c = GetParam();
  Json j = sample_json(c.record);
  j[c.key] = c.value;
  EXPECT_EQ(error_of([&] { read_record(c.record, j); }), c.message);
}

// Null passes only for optional fields, and for board zoom and collapsed even that fails.
// Non-finite doubles are refused as invalid values and fractions are refused where integers are
// needed. Numbers beyond the i64 or u32 range are refused too, such as 2^63 for sort or -1 for
// index.
INSTANTIATE_TEST_SUITE_P(
    AllRecords, WrongType,
    ::testing::Values(
        TypeCase{"Note", "id", Json(42), "invalid type: integer `42`, expected a string"},
        TypeCase{"Note", "id", Json(nullptr), "invalid type: null, expected a string"},
        TypeCase{"Note", "content", Json::object(), "invalid type: map, expected a string"},
        TypeCase{"Note", "hidden", Json(1), "invalid type: integer `1`, expected a boolean"},
        TypeCase{"Note", "scale", Json("1"), R"(invalid type: string "1", expected f64)"},
        TypeCase{"Note", "scale", Json(nullptr), "invalid type: null, expected f64"},
        TypeCase{"Note", "x", Json(kInf), "invalid value: floating point `inf`, expected a finite number"},
        TypeCase{"Note", "y", Json(std::nan("")),
                 "invalid value: floating point `NaN`, expected a finite number"},
        TypeCase{"Note", "createdAt", Json(1.5), "invalid type: floating point `1.5`, expected i64"},
        TypeCase{"Note", "deletedAt", Json("yesterday"), R"(invalid type: string "yesterday", expected i64)"},
        TypeCase{"Note", "monitor", Json(false), "invalid type: boolean `false`, expected a string"},
        TypeCase{"Note", "desktop", Json::array({"windows"}),
                 "invalid length 1, expected struct DesktopKey with 5 elements"},
        TypeCase{"Note", "desktop", Json("Desktop 1"),
                 R"(invalid type: string "Desktop 1", expected struct DesktopKey)"},
        TypeCase{"Note", "layer", Json("Top"),
                 "unknown variant `Top`, expected one of `wallpaper`, `normal`, `top`"},
        TypeCase{"Note", "placement", Json("everywhere"),
                 "unknown variant `everywhere`, expected one of `desktop`, `all`, `hidden`"},
        TypeCase{"Note", "placement", Json(nullptr), "invalid type: null, expected enum Placement"},
        TypeCase{"Board", "layer", Json(nullptr), "invalid type: null, expected enum Layer"},
        TypeCase{"Board", "zoom", Json(-kInf),
                 "invalid value: floating point `-inf`, expected a finite number"},
        TypeCase{"Board", "zoom", Json(nullptr), "invalid type: null, expected f64"},
        TypeCase{"Board", "collapsed", Json(nullptr), "invalid type: null, expected a boolean"},
        TypeCase{"Board", "sort", Json(std::uint64_t{9223372036854775808u}),
                 "invalid value: integer `9223372036854775808`, expected i64"},
        TypeCase{"Link", "color", Json(nullptr), "invalid type: null, expected a string"},
        TypeCase{"DesktopKey", "index", Json(-1), "invalid value: integer `-1`, expected u32"},
        TypeCase{"DesktopKey", "index", Json(1.5), "invalid type: floating point `1.5`, expected u32"},
        TypeCase{"DesktopKey", "index", Json(std::uint64_t{4294967296u}),
                 "invalid value: integer `4294967296`, expected u32"},
        TypeCase{"DesktopKey", "label", Json(nullptr), "invalid type: null, expected a string"}),
    [](const ::testing::TestParamInfo<TypeCase>& info) {
      // value_name adds the value to the name, since several rows share a record and key.
      return std::string(info.param.record) + "_" + info.param.key + "_" + support::value_name(info.param.value);
    });

TEST(ReadRecord, TakesTheLargestIndex) {
  Json j = desktop_key_to_json(sample_desktop());
  // 4294967295 is the u32 maximum and the largest index accepted.
  j["index"] = 4294967295u;
  EXPECT_EQ(desktop_key_from_value(j).index, 4294967295u);
}

// A value that is neither an object nor an array is refused with a message naming the expected
// record.
TEST(ReadRecord, RefusesValuesThatAreNoRecord) {
  struct Case {
    Json value;
    std::string note, board, link, desktop;
  } cases[] = {
      {Json(nullptr), "invalid type: null, expected struct Note", "invalid type: null, expected struct Board",
       "invalid type: null, expected struct Link", "invalid type: null, expected struct DesktopKey"},
      {Json("x"), R"(invalid type: string "x", expected struct Note)",
       R"(invalid type: string "x", expected struct Board)",
       R"(invalid type: string "x", expected struct Link)",
       R"(invalid type: string "x", expected struct DesktopKey)"},
      {Json(3), "invalid type: integer `3`, expected struct Note",
       "invalid type: integer `3`, expected struct Board", "invalid type: integer `3`, expected struct Link",
       "invalid type: integer `3`, expected struct DesktopKey"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of([&] { note_from_value(c.value); }), c.note);
    EXPECT_EQ(error_of([&] { board_from_value(c.value); }), c.board);
    EXPECT_EQ(error_of([&] { link_from_value(c.value); }), c.link);
    EXPECT_EQ(error_of([&] { desktop_key_from_value(c.value); }), c.desktop);
  }
}

TEST(ReadRecord, IgnoresUnknownKeysWhateverTheirValue) {
  Json j = link_to_json(sample_link());
  // Keys match by exact case, so Color is unknown and its integer value is never checked.
  j["Color"] = 5;  // keys match with their case
  j["extra"] = Json::parse(R"({"nested":[1,{"deep":null}]})");
  j["more"] = nullptr;
  EXPECT_EQ(link_from_value(j), sample_link());
  std::string text = to_compact(desktop_key_to_json(sample_desktop()));
  // Inserted right after the opening brace, the same unknown key appears twice with different
  // values and is still ignored.
  text.insert(1, R"("note":"x","note":[1,2],)");  // an unknown key may even repeat
  EXPECT_EQ(desktop_key_from_text(text), sample_desktop());
}

// ---- reading: repeated keys ----

TEST(ReadFromText, RefusesAKnownKeyGivenTwice) {
  std::string text = to_compact(note_to_json(sample_note()));
  // Inserting before the closing brace gives the text a second x.
  text.insert(text.size() - 1, R"(,"x":5)");
  EXPECT_EQ(error_of([&] { note_from_text(text); }), "duplicate field `x`");
  // A command argument was read whole already: the last value won and nothing can be told.
  EXPECT_EQ(note_from_value(Json::parse(text)).x, 5.0);
}

TEST(ReadFromText, RefusesARepeatInsideTheNestedDesktopKey) {
  std::string text = to_compact(board_to_json(sample_board()));
  // The repeat sits inside the nested desktop object, so reading from text checks for repeats at
  // every level.
  auto at = text.find(R"("label":"Work")");
  text.insert(at, R"("label":"Other",)");
  EXPECT_EQ(error_of([&] { board_from_text(text); }), "duplicate field `label`");
}

TEST(ReadFromText, AllowsWhiteSpaceButNothingElseAroundTheValue) {
  std::string text = to_compact(link_to_json(sample_link()));
  EXPECT_EQ(link_from_text("\n  " + text + " \r\n\t"), sample_link());
  // Only white space may follow the value: a stray comma or a second whole record is refused.
  EXPECT_THROW(link_from_text(text + " ,"), Error);
  EXPECT_THROW(link_from_text(text + text), Error);
}

// ---- reading: arrays ----

TEST(ReadArrayForm, NeedsExactlyOneValuePerField) {
  Json link = Json::parse(R"(["link-1","board-1","note-a","note-b","red",1700000000000])");
  EXPECT_EQ(link_from_value(link), sample_link());
  Json shorter = link;
  // erase with an index removes the last slot.
  shorter.erase(shorter.size() - 1);
  EXPECT_EQ(error_of([&] { link_from_value(shorter); }),
            "invalid length 5, expected struct Link with 6 elements");
  Json longer = link;
  longer.push_back(0);
  EXPECT_EQ(error_of([&] { link_from_value(longer); }),
            "invalid length 7, expected struct Link with 6 elements");
  // Empty arrays report the full slot counts, 24 for notes and 16 for boards, matching the key
  // lists.
  EXPECT_EQ(error_of([] { note_from_value(Json::array()); }),
            "invalid length 0, expected struct Note with 24 elements");
  EXPECT_EQ(error_of([] { board_from_text("[1]"); }),
            "invalid length 1, expected struct Board with 16 elements");
}

TEST(ReadArrayForm, ChecksEachSlotsKind) {
  // Slots are typed by position: null in the b slot fails just as that string field would.
  Json link = Json::parse(R"(["link-1","board-1","note-a",null,"red",1700000000000])");
  EXPECT_EQ(error_of([&] { link_from_value(link); }), "invalid type: null, expected a string");
}

// ---- reading: enumerations ----

TEST(ReadEnum, TakesExactNamesAndTheOneKeyObjectForm) {
  // Each case holds the text and either the layer name read or the error message, so both outcomes
  // compare as one string. Names match exactly, with no case folding or trimming, and the object
  // form needs a single key whose value is null.
  struct Case {
    const char* text;
    std::string outcome;
  } cases[] = {
      {R"("wallpaper")", "wallpaper"},
      {R"("normal")", "normal"},
      {R"("top")", "top"},
      {R"({"top":null})", "top"},
      {R"({"normal":null})", "normal"},
      {R"("Top")", "unknown variant `Top`, expected one of `wallpaper`, `normal`, `top`"},
      {R"("TOP")", "unknown variant `TOP`, expected one of `wallpaper`, `normal`, `top`"},
      {R"(" top")", "unknown variant ` top`, expected one of `wallpaper`, `normal`, `top`"},
      {R"("")", "unknown variant ``, expected one of `wallpaper`, `normal`, `top`"},
      {R"({"Top":null})", "unknown variant `Top`, expected one of `wallpaper`, `normal`, `top`"},
      {R"({"top":1})", "invalid type: integer `1`, expected null"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"top":null,"normal":null})", "invalid value: map, expected map with a single key"},
      {R"(2)", "invalid type: integer `2`, expected enum Layer"},
      {R"(["top"])", "invalid type: sequence, expected enum Layer"},
  };
  for (const auto& c : cases) {
    std::string got;
    try {
      // layer_name turns a success into the same kind of string that e.what() gives for a failure.
      got = layer_name(layer_from_value(parse_json_text(c.text)));
    } catch (const Error& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.outcome) << c.text;
  }
}

TEST(ReadEnum, PlacementNamesTheirOwnVariants) {
  EXPECT_EQ(placement_from_value(Json("desktop")), Placement::Desktop);
  EXPECT_EQ(placement_from_value(Json("all")), Placement::All);
  EXPECT_EQ(placement_from_value(Json::parse(R"({"hidden":null})")), Placement::Hidden);
  // top is a layer name, not a placement, so it is refused with placement's own list.
  EXPECT_EQ(error_of([] { placement_from_value(Json("top")); }),
            "unknown variant `top`, expected one of `desktop`, `all`, `hidden`");
}

// ---- the desktop column ----

TEST(DesktopColumn, ReadsAValidKeyWithWhiteSpaceAround) {
  std::string text = to_compact(desktop_key_to_json(sample_desktop()));
  EXPECT_EQ(desktop_key_from_json(text), sample_desktop());
  EXPECT_EQ(desktop_key_from_json(" \n" + text + "\t "), sample_desktop());
}

TEST(DesktopColumn, GivesNoDesktopForAnyUnreadableText) {
  std::string valid = to_compact(desktop_key_to_json(sample_desktop()));
  std::string repeated = valid;
  // The extra index is put first, so the key appears twice.
  repeated.insert(1, R"("index":3,)");
  // Absent, empty and blank text, broken or trailing JSON, non-objects, a repeated key, an
  // out-of-range or fractional index, a missing label, an overflowing number and broken UTF-8 must
  // all give nullopt rather than throw.
  const std::optional<std::string> cases[] = {
      std::nullopt,
      "",
      "   ",
      "{",
      "{}",
      "[]",
      "null",
      "42",
      R"("windows")",
      valid.substr(0, valid.size() / 2),  // cut off in the middle
      valid + "x",
      valid + valid,
      repeated,
      R"({"display":"windows","uuid":"u","index":-1,"kind":"desktop","label":"L"})",
      R"({"display":"windows","uuid":"u","index":1.5,"kind":"desktop","label":"L"})",
      R"({"display":"windows","uuid":"u","index":4294967296,"kind":"desktop","label":"L"})",
      R"({"display":"windows","uuid":"u","index":1,"kind":"desktop"})",
      R"({"display":"windows","uuid":"u","index":1e999,"kind":"desktop","label":"L"})",
      std::string("{\"display\":\"w\xff\"}"),
  };
  for (const auto& text : cases) {
    // value_or prints (NULL) for the absent input.
    EXPECT_EQ(desktop_key_from_json(text), std::nullopt) << text.value_or("(NULL)");
  }
}

}  // namespace
}  // namespace quova
