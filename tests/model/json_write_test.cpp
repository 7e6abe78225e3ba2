/*
 * Pins the exact text of the compact and pretty tree writers. WriteCase rows in number, text and
 * container groups all run through the single IsExact check and are named from their descriptions.
 * The pretty tests fix the indentation and the one-line form of empty containers. A random test
 * checks that every finite double written compactly parses back to itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "model/record_json.h"
#include "samples.h"
#include "support/case_names.h"

namespace quova {
namespace {

using support::case_name;

// One row: what becomes the test name, value is the tree to write, and compact is the exact text
// expected.
struct WriteCase {
  const char* what;
  Json value;
  std::string compact;
};

class CompactText : public ::testing::TestWithParam<WriteCase> {};

// gtest refuses two parameters with the same name, so no two descriptions in a suite may give the
// same case_name.
const auto kByWhat = [](const ::testing::TestParamInfo<WriteCase>& info) { return case_name(info.param.what); };

TEST_P(CompactText, IsExact) { EXPECT_EQ(to_compact(GetParam().value), GetParam().compact); }

using testing::kInf;

// Integral doubles keep .0 while integers never get one, and digits are the shortest that read
// back. Fixed notation holds for 123456789012345.0 and 0.0001, but 1e20 and 2.5e-7 take an
// exponent written with at least two digits. Non-finite values become null.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CompactText,
    ::testing::Values(
        WriteCase{"integral width keeps .0", Json(240.0), "240.0"}, WriteCase{"zero", Json(0.0), "0.0"},
        WriteCase{"negative zero", Json(-0.0), "-0.0"}, WriteCase{"one", Json(1.0), "1.0"},
        WriteCase{"fraction", Json(100.5), "100.5"}, WriteCase{"negative fraction", Json(-12.75), "-12.75"},
        WriteCase{"shortest digits", Json(0.1), "0.1"},
        WriteCase{"third", Json(1.0 / 3), "0.3333333333333333"},
        // The library's own writer gives 5.3165205877497296e+16 here: a digit too many.
        WriteCase{"shortest where the library is not", Json(5.31652058774973e16), "5.31652058774973e+16"},
        WriteCase{"large integral below exponent", Json(123456789012345.0), "123456789012345.0"},
        WriteCase{"large takes an exponent", Json(1e20), "1e+20"},
        WriteCase{"largest double", Json(1.7976931348623157e308), "1.7976931348623157e+308"},
        WriteCase{"small fixed", Json(0.0001), "0.0001"},
        WriteCase{"small takes an exponent", Json(2.5e-7), "2.5e-07"},
        WriteCase{"smallest double", Json(5e-324), "5e-324"}, WriteCase{"infinity", Json(kInf), "null"},
        WriteCase{"minus infinity", Json(-kInf), "null"},
        WriteCase{"not a number", Json(std::nan("")), "null"},
        WriteCase{"signed integer", Json(std::int64_t{-1700000000000}), "-1700000000000"},
        WriteCase{"int64 min", Json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        WriteCase{"unsigned", Json(std::uint32_t{4294967295u}), "4294967295"}),
    kByWhat);

INSTANTIATE_TEST_SUITE_P(
    Texts, CompactText,
    ::testing::Values(
        WriteCase{"line break", Json("a\nb"), R"("a\nb")"},
        WriteCase{"quote and backslash", Json(R"(say "hi" \o/)"), R"("say \"hi\" \\o/")"},
        WriteCase{"named control escapes", Json("\b\t\n\f\r"), R"("\b\t\n\f\r")"},
        WriteCase{"other controls in lower-case hex", Json(std::string("\x01\x1f\x0b\0", 4)),
                  R"("\u0001\u001f\u000b\u0000")"},
        WriteCase{"delete and slash as they are", Json("\x7f/"), "\"\x7f/\""},
        WriteCase{"emoji as raw UTF-8", Json("🍞 é ñ 日本"), "\"🍞 é ñ 日本\""},
        WriteCase{"empty", Json(""), R"("")"},
        // Broken UTF-8 is replaced piece by piece, never refused.
        WriteCase{"stray byte",
                  Json(std::string("a\xff"
                                   "b")),
                  "\"a\xEF\xBF\xBD"
                  "b\""},
        WriteCase{"cut-off sequence", Json(std::string("\xE2\x82z")), "\"\xEF\xBF\xBDz\""},
        WriteCase{"overlong slash", Json(std::string("\xC0\xAF")), "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        WriteCase{"encoded surrogate", Json(std::string("\xED\xA0\x80")),
                  "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        WriteCase{"cut off at the end", Json(std::string("ok\xF0\x9F\x98")), "\"ok\xEF\xBF\xBD\""},
        WriteCase{"broken key", Json::object({{std::string("k\xff"), 1}}), "{\"k\xEF\xBF\xBD\":1}"}),
    kByWhat);

// Keys keep their insertion order rather than being sorted, and no spaces are written anywhere.
INSTANTIATE_TEST_SUITE_P(
    Containers, CompactText,
    ::testing::Values(WriteCase{"keys in insertion order", Json::parse(R"({"z":1,"a":2,"m":3})"),
                                R"({"z":1,"a":2,"m":3})"},
                      WriteCase{"nested, no spaces", Json::parse(R"({"a": [1, {"b": null}], "c": true})"),
                                R"({"a":[1,{"b":null}],"c":true})"},
                      WriteCase{"empty containers", Json::parse(R"({"a":[],"b":{}})"), R"({"a":[],"b":{}})"},
                      WriteCase{"double inside", Json::array({240.0, kInf}), "[240.0,null]"}),
    kByWhat);

// Pretty text adds a newline and two spaces per level and writes a colon and a space after each
// key. It escapes strings exactly as the compact form does.
TEST(PrettyText, IndentsTwoSpacesPerLevel) {
  Json value = Json::parse(R"({"app":"quova-notes","list":[1,{"x":240.0,"s":"a\nb"}],"none":[],"obj":{}})");
  EXPECT_EQ(to_pretty(value),
            "{\n"
            "  \"app\": \"quova-notes\",\n"
            "  \"list\": [\n"
            "    1,\n"
            "    {\n"
            "      \"x\": 240.0,\n"
            "      \"s\": \"a\\nb\"\n"
            "    }\n"
            "  ],\n"
            "  \"none\": [],\n"
            "  \"obj\": {}\n"
            "}");
}

// A top-level scalar or empty container is written alone, with no newline.
TEST(PrettyText, ScalarsAndEmptyContainersStandAlone) {
  EXPECT_EQ(to_pretty(Json::array()), "[]");
  EXPECT_EQ(to_pretty(Json::object()), "{}");
  EXPECT_EQ(to_pretty(Json(2.0)), "2.0");
}

// Every finite double comes back as itself, the property the shortest form must keep.
TEST(CompactText, DoublesReadBackExactly) {
  // The fixed seed makes every run draw the same 20000 bit patterns.
  std::mt19937_64 random(20240501);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    // NaN and the infinities are skipped because they are written as null and cannot read back as
    // the same double.
    if (!std::isfinite(d)) continue;
    std::string text = to_compact(Json(d));
    // This equality treats -0.0 and 0.0 as equal, so the sign of zero is covered only by the
    // negative zero row.
    EXPECT_EQ(Json::parse(text).get<double>(), d) << text;
  }
}

}  // namespace
}  // namespace quova
