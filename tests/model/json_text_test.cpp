// The pieces of JSON text written straight into a reply come out byte for
// byte as the tree writer writes the same values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "model/json_text.h"
#include "model/record_json.h"

namespace quova::testing {
namespace {

using namespace std::string_literals;

// Each string is written by append_json_string and by the tree writer, and the two results must
// match byte for byte. The list covers named escapes, bare control bytes, an embedded NUL,
// multi-byte text, broken UTF-8, a sequence cut off at the very end, and text that is itself JSON.
TEST(JsonText, TextIsWrittenAsTheTreeWriterWritesIt) {
  // The s suffix keeps the embedded NUL inside its string; a plain literal would end at it.
  const std::string texts[] = {
      "",
      "plain words",
      "a \"quoted\" \\ path\b\f\n\r\t",
      std::string("\x01\x02\x1e\x1f\x7f"),
      "before\0after"s,
      "Grüße 🧶 日本語 עברית 👩‍👩‍👧",
      "\xC3\x28 \xE2\x82 \xF0\x9F\x98 \xED\xA0\x80 \xFF end",  // not UTF-8
      "ends broken \xE2\x82",
      R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"x"}]}]})",
  };
  for (const std::string& text : texts) {
    std::string out;
    append_json_string(out, text);
    // Streaming the text makes a failure name its input.
    EXPECT_EQ(out, to_compact(Json(text))) << text;
  }
}

TEST(JsonText, NumbersAreWrittenAsTheTreeWriterWritesThem) {
  const double doubles[] = {0.0,
                            -0.0,
                            1.0,
                            240.0,
                            100.5,
                            0.1 + 0.2,
                            1e21,
                            5e-324,
                            -123456789012345.0,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
  for (double value : doubles) {
    std::string out;
    append_json_number(out, value);
    EXPECT_EQ(out, to_compact(Json(value))) << value;
  }
  // The integer overload is checked at zero, at minus one and at both ends of the int64 range.
  for (std::int64_t value : {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min(),
                             std::numeric_limits<std::int64_t>::max()}) {
    std::string out;
    append_json_number(out, value);
    EXPECT_EQ(out, to_compact(Json(value)));
  }
}

TEST(JsonText, MembersMakeTheTreeWritersObject) {
  std::string out = "{";
  // Only the first key passes true. The later calls must supply their own separating comma for the
  // hand-built text to equal the tree writer's object, and the braces are left to the caller.
  append_json_key(out, "id", true);
  append_json_string(out, "n1");
  append_json_key(out, "hidden");
  append_json_bool(out, false);
  append_json_key(out, "collapsed");
  append_json_bool(out, true);
  out += '}';
  EXPECT_EQ(out, to_compact(Json{{"id", "n1"}, {"hidden", false}, {"collapsed", true}}));
}

}  // namespace
}  // namespace quova::testing
