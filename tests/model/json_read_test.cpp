/*
 * Tests the JSON reading layer. describe_value gives the text that names a value inside error
 * messages, and the message helpers wrap that text in fixed wording. Each scalar reader takes one
 * kind only: the wrong kind gives "invalid type: …, expected …", and the right kind out of range
 * gives "invalid value: …". parse_json_text turns text into Json with a nesting limit, a choice of
 * how repeated keys are kept, and errors for trailing text, oversized numbers, broken UTF-8 and
 * malformed syntax.
 */
#include "model/json_read.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "samples.h"
#include "support/case_names.h"
#include "support/nested_json.h"

namespace quova {
namespace {

using testing::error_of;

using testing::kInf;

// Integers print in full, even the largest uint64. A floating point value always shows a fraction
// or a word (2.0, inf, NaN). Strings are quoted with inner quotes escaped, and arrays and objects
// are named by kind only, not by their contents.
TEST(DescribeValue, NamesEachKindWithItsValue) {
  struct Case {
    Json value;
    std::string text;
  } cases[] = {
      {Json(nullptr), "null"},
      {Json(true), "boolean `true`"},
      {Json(false), "boolean `false`"},
      {Json(42), "integer `42`"},
      {Json(-7), "integer `-7`"},
      {Json(std::uint64_t{18446744073709551615u}), "integer `18446744073709551615`"},
      {Json(1.5), "floating point `1.5`"},
      {Json(2.0), "floating point `2.0`"},
      {Json(kInf), "floating point `inf`"},
      {Json(-kInf), "floating point `-inf`"},
      {Json(std::nan("")), "floating point `NaN`"},
      {Json("abc"), R"(string "abc")"},
      {Json("a\"b"), R"(string "a\"b")"},
      {Json::array({1}), "sequence"},
      {Json::object({{"a", 1}}), "map"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_value(c.value), c.text);
}

TEST(RecordMessages, HaveTheirFixedWording) {
  constexpr std::string_view layers[] = {"wallpaper", "normal", "top"};
  EXPECT_EQ(error_of([] { throw missing_field("touchedAt"); }), "missing field `touchedAt`");
  EXPECT_EQ(error_of([] { throw duplicate_field("x"); }), "duplicate field `x`");
  EXPECT_EQ(error_of([&] { throw unknown_variant("Top", layers); }),
            "unknown variant `Top`, expected one of `wallpaper`, `normal`, `top`");
  EXPECT_EQ(error_of([] { throw invalid_length(5, "struct Link with 6 elements"); }),
            "invalid length 5, expected struct Link with 6 elements");
  EXPECT_EQ(error_of([] { throw invalid_type(Json(nullptr), "struct NotePatch"); }),
            "invalid type: null, expected struct NotePatch");
}

// A reader's answer for one value: what it read (as compact JSON) or its message.
template <class F>
std::string outcome(F read, const Json& value) {
  // Success and failure both become one string, so a single EXPECT_EQ checks either result;
  // success shows the value written back as compact JSON.
  try {
    return "ok " + to_compact(Json(read(value)));
  } catch (const Error& e) {
    return e.what();
  }
}

struct ScalarCase {
  const char* reader;
  Json value;
  std::string outcome;
};

class ScalarReaders : public ::testing::TestWithParam<ScalarCase> {};

// The reader is picked by name. An unknown name leaves got empty, so that case fails rather than
// passes.
TEST_P(ScalarReaders, AcceptOnlyTheirKind) {
  const auto& c = GetParam();
  std::string got;
  std::string reader = c.reader;
  if (reader == "string") got = outcome(read_string, c.value);
  if (reader == "bool") got = outcome(read_bool, c.value);
  if (reader == "f64") got = outcome(read_f64, c.value);
  if (reader == "i64") got = outcome(read_i64, c.value);
  if (reader == "u32") got = outcome(read_u32, c.value);
  EXPECT_EQ(got, c.outcome) << c.reader << " of " << to_compact(c.value);
}

// f64 takes any integer and writes it with a fraction (2 becomes 2.0). i64 and u32 refuse even
// whole floats such as 10.0 as the wrong type, while an integer of the right kind outside the
// range, such as 4294967296 or -1 for u32, is an invalid value.
INSTANTIATE_TEST_SUITE_P(
    All, ScalarReaders,
    ::testing::Values(
        ScalarCase{"string", Json(""), R"(ok "")"}, ScalarCase{"string", Json("é🍞"), R"(ok "é🍞")"},
        ScalarCase{"string", Json(nullptr), "invalid type: null, expected a string"},
        ScalarCase{"string", Json(42), "invalid type: integer `42`, expected a string"},
        ScalarCase{"string", Json(true), "invalid type: boolean `true`, expected a string"},
        ScalarCase{"bool", Json(false), "ok false"},
        ScalarCase{"bool", Json("no"), R"(invalid type: string "no", expected a boolean)"},
        ScalarCase{"bool", Json(0), "invalid type: integer `0`, expected a boolean"},
        ScalarCase{"f64", Json(2), "ok 2.0"},
        ScalarCase{"f64", Json(std::uint64_t{18446744073709551615u}), "ok 1.8446744073709552e+19"},
        ScalarCase{"f64", Json(-0.5), "ok -0.5"},
        ScalarCase{"f64", Json("1"), R"(invalid type: string "1", expected f64)"},
        ScalarCase{"f64", Json(nullptr), "invalid type: null, expected f64"},
        // Infinity and NaN can reach a value from code or another parser; no record may hold one.
        ScalarCase{"f64", Json(kInf), "invalid value: floating point `inf`, expected a finite number"},
        ScalarCase{"f64", Json(-kInf), "invalid value: floating point `-inf`, expected a finite number"},
        ScalarCase{"f64", Json(std::nan("")),
                   "invalid value: floating point `NaN`, expected a finite number"},
        ScalarCase{"i64", Json(-1700000000000), "ok -1700000000000"},
        ScalarCase{"i64", Json(std::uint64_t{9223372036854775807u}), "ok 9223372036854775807"},
        ScalarCase{"i64", Json(std::uint64_t{9223372036854775808u}),
                   "invalid value: integer `9223372036854775808`, expected i64"},
        ScalarCase{"i64", Json(1.5), "invalid type: floating point `1.5`, expected i64"},
        ScalarCase{"i64", Json(10.0), "invalid type: floating point `10.0`, expected i64"},
        ScalarCase{"i64", Json("5"), R"(invalid type: string "5", expected i64)"},
        ScalarCase{"u32", Json(0), "ok 0"}, ScalarCase{"u32", Json(4294967295u), "ok 4294967295"},
        ScalarCase{"u32", Json(std::uint64_t{4294967296u}),
                   "invalid value: integer `4294967296`, expected u32"},
        ScalarCase{"u32", Json(-1), "invalid value: integer `-1`, expected u32"},
        ScalarCase{"u32", Json(1.5), "invalid type: floating point `1.5`, expected u32"},
        ScalarCase{"u32", Json(nullptr), "invalid type: null, expected u32"}),
    [](const ::testing::TestParamInfo<ScalarCase>& info) {
      // Each case's test name joins the reader and a name for its value, e.g. "u32_of_" plus
      // value_name's text.
      return std::string(info.param.reader) + "_of_" + support::value_name(info.param.value);
    });

// Parsed text keeps the form it was written in: a number with an exponent or fraction is a float,
// so 1e3 reaches i64 as floating point 1000.0 and is refused. The lowest i64, written as plain
// digits, is read exactly.
TEST(ReadersOfText, SeeNumbersAsWritten) {
  // 1e3 and 10.0 are numbers with an exponent or fraction: not integers.
  EXPECT_EQ(outcome(read_i64, parse_json_text("1e3")), "invalid type: floating point `1000.0`, expected i64");
  EXPECT_EQ(outcome(read_u32, parse_json_text("10.0")), "invalid type: floating point `10.0`, expected u32");
  EXPECT_EQ(outcome(read_u32, parse_json_text("4294967296")),
            "invalid value: integer `4294967296`, expected u32");
  EXPECT_EQ(outcome(read_i64, parse_json_text("-9223372036854775808")), "ok -9223372036854775808");
}

// Nesting up to kMaxJsonDepth parses; one level more is refused with the text below, which gives
// 256 as the limit.
TEST(ParseJsonText, TakesNestingUpToTheLimitAndRefusesDeeperWithAClearText) {
  using support::kCrushingDepth;
  using support::nested_json;
  const std::string too_deep = "JSON nested more than 256 levels deep";
  for (bool objects : {false, true}) {
    SCOPED_TRACE(objects ? "objects" : "arrays");
    Json v = parse_json_text(nested_json(kMaxJsonDepth, objects));
    std::size_t depth = 0;
    // Walks down through first children while the value is an array or object, counting one level
    // per step; the count must equal the limit.
    for (const Json* at = &v; at->is_structured(); at = &at->front()) ++depth;
    EXPECT_EQ(depth, kMaxJsonDepth);
    EXPECT_EQ(error_of([&] { parse_json_text(nested_json(kMaxJsonDepth + 1, objects)); }), too_deep);
    // Far deeper input gets the same clear refusal under either repeated-key mode.
    for (auto repeats : {RepeatedKeys::keep_each, RepeatedKeys::last_wins})
      EXPECT_EQ(error_of([&] { parse_json_text(nested_json(kCrushingDepth, objects), repeats); }), too_deep);
  }
  // The limit counts nesting, not size: many deep siblings are fine.
  std::string wide = "[";
  // The limit counts depth, not size: 1000 siblings each 200 deep, plus the trailing 0, give 1001
  // elements.
  for (int i = 0; i < 1000; ++i) wide += nested_json(200) + ",";
  wide += "0]";
  EXPECT_EQ(parse_json_text(wide).size(), 1001u);
}

TEST(ParseJsonText, LastWinsKeepsOneMemberInTheFirstPlaceWithTheLastValue) {
  // With last_wins, x keeps the place of its first occurrence but takes the last value, {"z":2}.
  // The repeated k inside the array is merged the same way, to false.
  Json v = parse_json_text(R"({"x":1,"y":[{"k":true,"k":false}],"x":{"z":2},"w":null})", RepeatedKeys::last_wins);
  EXPECT_EQ(to_compact(v), R"({"x":{"z":2},"y":[{"k":false}],"w":null})");
}

TEST(ParseJsonText, KeepsEveryOccurrenceOfARepeatedKey) {
  // By default every occurrence stays, in its own place and order: three members, with x twice,
  // written back unchanged.
  Json v = parse_json_text(R"({"x":1,"y":[{"k":true,"k":false}],"x":2})");
  ASSERT_EQ(v.size(), 3u);
  std::vector<std::string> keys;
  for (const auto& [key, value] : v.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"x", "y", "x"}));
  EXPECT_EQ(to_compact(v), R"({"x":1,"y":[{"k":true,"k":false}],"x":2})");
}

TEST(ParseJsonText, AllowsWhiteSpaceAroundTheValueOnly) {
  EXPECT_EQ(to_compact(parse_json_text(" \n\t{\"a\": [1, 2.5, \"s\", null]}\r\n ")),
            R"({"a":[1,2.5,"s",null]})");
  // Refused: empty or blank input, unclosed containers, text after the value, a second value, a
  // trailing comma, single quotes and a missing colon.
  for (const char* bad : {"", "   ", "{", "[1,", "{} x", "{}{}", "nul", "{\"a\":1,}", "'a'", "{\"a\" 1}"}) {
    EXPECT_THROW(parse_json_text(bad), Error) << bad;
  }
}

TEST(ParseJsonText, RefusesNumbersTooLargeForADouble) {
  // A number that overflows a double is refused rather than turned into infinity, and the message
  // quotes the number as written; a negative one inside an array is refused too.
  EXPECT_THAT(error_of([] { parse_json_text("1e999"); }), ::testing::HasSubstr("1e999"));
  EXPECT_THROW(parse_json_text("[-1e400]"), Error);
}

TEST(ParseJsonText, RefusesBrokenUtf8) { EXPECT_THROW(parse_json_text(std::string("\"a\xff\"")), Error); }

TEST(ParseJsonText, MessageNamesThePlaceWithoutTheLibraryTag) {
  std::string message = error_of([] { parse_json_text("{\n  \"a\": }"); });
  EXPECT_THAT(message, ::testing::HasSubstr("line 2"));
  EXPECT_EQ(message.find("[json.exception"), std::string::npos) << message;
}

}  // namespace
}  // namespace quova
