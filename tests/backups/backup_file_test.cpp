/*
 * Tests the text form of a backup file in both directions. On the writing side, output must match
 * a golden file byte for byte, must read back to equal records, and must refuse numbers that are
 * not finite. On the reading side, optional keys take defaults, older names, newer versions and a
 * positional array form are accepted, and broken input gives exact messages. Each failure is
 * captured as text through error_of, which yields "(no error)" when nothing throws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "backup_fixture.h"
#include "backups/backup_file.h"
#include "support/error_of.h"

namespace quova::testing {
namespace {

using support::error_of;

// QUOVA_TESTS_DIR comes from the build, so the golden file is found wherever the tests run from.
const std::filesystem::path kGolden = std::filesystem::path(QUOVA_TESTS_DIR) / "backups" / "golden_backup.json";

TEST(BackupFileText, MatchesTheGoldenFileByteForByte) {
  EXPECT_EQ(backup_text(sample_backup()), read_file(kGolden));
  // A default BackupFile writes version 3, createdAt 0, an empty device, empty arrays and null
  // settings. Keys come in a fixed order with two-space indent and no trailing newline.
  BackupFile empty;
  EXPECT_EQ(backup_text(empty),
            "{\n  \"app\": \"quova-notes\",\n  \"version\": 3,\n  \"createdAt\": 0,\n  \"device\": \"\",\n"
            "  \"boards\": [],\n  \"notes\": [],\n  \"links\": [],\n  \"settings\": null\n}");
}

TEST(BackupFileText, ReadsBackToTheSameRecords) {
  const BackupFile original = sample_backup();
  BackupFile read = parse_backup(backup_text(original));
  EXPECT_EQ(read.app, "quova-notes");
  EXPECT_EQ(read.version, 3u);
  EXPECT_EQ(read.createdAt, original.createdAt);
  EXPECT_EQ(read.device, original.device);
  EXPECT_EQ(read.boards, original.boards);
  EXPECT_EQ(read.notes, original.notes);
  EXPECT_EQ(read.links, original.links);
  EXPECT_EQ(read.settings, original.settings);
}

TEST(BackupFileText, ANumberThatIsNotFiniteIsRefusedRatherThanWrittenAsNull) {
  for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    BackupFile backup = sample_backup();
    // The error names the kind and id of the record holding the bad number, for notes and boards
    // alike.
    backup.notes[1].x = bad;
    EXPECT_EQ(error_of([&] { backup_text(backup); }), "note note-b holds a number that is not finite");
    backup = sample_backup();
    backup.boards[0].zoom = bad;
    EXPECT_EQ(error_of([&] { backup_text(backup); }), "board board-1 holds a number that is not finite");
  }
}

// The smallest file the reader takes: only the required keys.
constexpr const char* kMinimal = R"({"app":"quova-notes","version":3,"createdAt":5,"boards":[],"notes":[]})";

TEST(ParseBackup, OptionalKeysTakeTheirDefaults) {
  // Absent device, links and settings give an empty string, an empty list and no settings.
  BackupFile read = parse_backup(kMinimal);
  EXPECT_EQ(read.createdAt, 5);
  EXPECT_EQ(read.device, "");
  EXPECT_TRUE(read.links.empty());
  EXPECT_FALSE(read.settings.has_value());
}

// In order: the older app name with exportedAt standing for createdAt; a newer version with an
// unknown key ignored; the eight-element array padded with whitespace; a six-element array without
// links and settings; and keys in another order.
TEST(ParseBackup, AcceptsTheOlderNamesOtherVersionsAndTheArrayForm) {
  struct Case {
    const char* text;
    std::int64_t created;
  };
  const Case cases[] = {
      {R"({"app":"wobin-notes","version":2,"exportedAt":7,"boards":[],"notes":[]})", 7},
      {R"({"app":"quova-notes","version":7,"createdAt":8,"boards":[],"notes":[],"future":{"x":[1]}})", 8},
      {R"(  ["quova-notes",3,9,"pc",[],[],[],null]  )", 9},
      {R"(["quova-notes",3,10,"pc",[],[]])", 10},
      {R"({"settings":null,"app":"quova-notes","version":3,"createdAt":11,"boards":[],"notes":[]})", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Running the check inside error_of turns a throw into a message instead of aborting the case.
    EXPECT_EQ(error_of([&] { EXPECT_EQ(parse_backup(c.text).createdAt, c.created); }), "(no error)");
  }
}

TEST(ParseBackup, RefusesBrokenAndHostileFilesWithTheirTexts) {
  const std::string not_backup = "that file isn't a Quova Notes backup";
  struct Case {
    std::string text;
    std::string error;
  };
  // Positions point at the last byte read: for "{}" that is the closing brace at column 2.
  // exportedAt is the same field as createdAt, so having both is a duplicate. A wrong app gives
  // the bare message with no detail.
  const Case cases[] = {
      {"{}", not_backup + " (missing field `app` at line 1 column 2)"},
      {"{\n  \"app\": \"quova-notes\",\n  \"version\": 3,\n  \"boards\": [],\n  \"notes\": []\n}",
       not_backup + " (missing field `createdAt` at line 6 column 1)"},
      {"{\"app\":\"quova-notes\",\"version\":3,\"createdAt\":1,\n\"exportedAt\":2,\"boards\":[],\"notes\":[]}",
       not_backup + " (duplicate field `createdAt` at line 2 column 14)"},
      {R"({"app":"quova-notes","version":3,"createdAt":1,"boards":[],"notes":[],"notes":[]})",
       not_backup + " (duplicate field `notes` at line 1 column 80)"},
      {R"({"app":"quova-notes","version":"3","createdAt":1,"boards":[],"notes":[]})",
       not_backup + " (invalid type: string \"3\", expected u32 at line 1 column 34)"},
      {R"({"app":"quova-notes","version":3,"createdAt":1,"boards":{},"notes":[]})",
       not_backup + " (invalid type: map, expected a sequence at line 1 column 58)"},
      {"{\"app\":\"quova-notes\",\"version\":3,\"createdAt\":1,\"boards\":[],\"notes\":[\n"
       "{\"id\":\"n\",\"placement\":\"all\",\"hidden\":false}]}",
       not_backup + " (missing field `content` at line 2 column 43)"},
      {"{\"app\":\"quova-notes\",\"version\":3,\"createdAt\":1,\"boards\":[],\"notes\":[],\n"
       "\"links\":[{\"id\":\"l\",\"boardId\":\"b\",\"a\":\"x\",\n\"a\":\"y\",\"b\":\"z\",\"color\":\"red\",\"createdAt\":1}]}",
       not_backup + " (duplicate field `a` at line 3 column 7)"},
      {R"({"app":"quova-notes","version":3,"createdAt":1,"boards":[],"notes":[],"settings":{"tilt":"yes"}})",
       not_backup + " (invalid type: string \"yes\", expected a boolean at line 1 column 95)"},
      {R"(["quova-notes",3,1])", not_backup + " (invalid length 3, expected struct BackupFile with 8 elements at line 1 column 19)"},
      {R"("quova-notes")", not_backup + " (invalid type: string \"quova-notes\", expected struct BackupFile at line 1 column 13)"},
      {R"({"app":"quova-notes","version":-1,"createdAt":1,"boards":[],"notes":[]})",
       not_backup + " (invalid value: integer `-1`, expected u32 at line 1 column 33)"},
      {R"({"app":"other-notes","version":3,"createdAt":1,"boards":[],"notes":[]})", not_backup},
      {R"({"app":"quova-notes","version":1,"createdAt":1,"boards":[],"notes":[]})",
       "that backup is from an older version; make it again with the newer app"},
      // The app is checked before the version.
      {R"({"app":"other-notes","version":1,"createdAt":1,"boards":[],"notes":[]})", not_backup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(error_of([&] { parse_backup(c.text); }), c.error);
  }
}

TEST(ParseBackup, RefusesTextThatIsNotOneJsonValue) {
  // Both deep cases cross the 256 limit at the 257th bracket. In deep_with_strings each 8-byte
  // piece opens one level, so 256 pieces fill 2,048 bytes and the next bracket is byte 2,049.
  const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
  const std::string huge_number =
      R"({"app":"quova-notes","version":3,"createdAt":1,"boards":[],"notes":[{"id":"n","boardId":null,"desktop":null,)"
      R"("placement":"all","hidden":false,"content":"","plain":"","doodle":"","color":"c","pen":"p","ink":"",)"
      R"("textSize":"M","shape":"square","paper":"plain","scale":1e999,"collapsed":false,"x":0,"y":0,)"
      R"("monitor":null,"layer":null,"createdAt":1,"updatedAt":1,"touchedAt":1,"deletedAt":null}]})";
  // Brackets and escaped quotes inside strings are no nesting.
  std::string deep_with_strings;
  for (int i = 0; i < 300; ++i) deep_with_strings += R"(["[\"[",)";
  const std::string not_backup = "that file isn't a Quova Notes backup (";
  // The minimal text's length, plus a space, plus one lands on the unexpected '{'.
  const std::string after_minimal = std::to_string(std::string_view(kMinimal).size() + 2);
  // "1e999" starts at offset plus 1 in 1-based columns, so offset plus 5 is its last digit.
  const std::string huge_column = std::to_string(huge_number.find("1e999") + 5);
  // Every message ends with the line and the column of the last byte read.
  const std::pair<std::string, std::string> cases[] = {
      {"", "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at line 1 "
           "column 1)"},
      {"hello", "syntax error while parsing value - invalid literal; last read: 'h' at line 1 column 1)"},
      {std::string(kMinimal) + " {}",
       "syntax error while parsing value - unexpected '{'; expected end of input at line 1 column " + after_minimal +
           ")"},
      {"{\n  \"app\": \"quova-notes\",\n  \"version\": 3 3\n}",
       "syntax error while parsing object - unexpected number literal; expected '}' at line 3 column 16)"},
      {deep, "JSON nested more than 256 levels deep at line 1 column 257)"},
      {deep_with_strings, "JSON nested more than 256 levels deep at line 1 column 2049)"},
      {huge_number, "number overflow parsing '1e999' at line 1 column " + huge_column + ")"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text.substr(0, 80));
    // Every case also carries the not-a-backup prefix and the opening parenthesis.
    EXPECT_EQ(error_of([&] { parse_backup(text); }), not_backup + message);
  }
}

}  // namespace
}  // namespace quova::testing
