/*
 * Checks that new_id has the right text layout and does not repeat, that now_ms reads the system
 * wall clock in milliseconds, and that Error chains join their contexts from the outermost in. It
 * also checks that Core's UI lock can be taken again after a callback throws.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>

#include "core/clock.h"
#include "core/core.h"
#include "core/error.h"
#include "core/ids.h"

namespace quova {
namespace {

TEST(NewId, IsLowerCaseVersion4WithRfcVariant) {
  // The pattern is lowercase hex in 8-4-4-4-12 groups, with version nibble 4 and a variant nibble
  // of 8, 9, a or b. All 200 ids must be distinct.
  const std::regex layout("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string id = new_id();
    EXPECT_TRUE(std::regex_match(id, layout)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(NowMs, IsTheWallClockInWholeMillisecondsSinceEpoch) {
  using namespace std::chrono;
  auto ms_now = [] { return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count(); };
  // Bracketing now_ms between two system_clock readings shows it uses the same clock, epoch and
  // unit.
  const std::int64_t before = ms_now();
  const std::int64_t now = now_ms();
  const std::int64_t after = ms_now();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

TEST(ErrorText, JoinsContextsOutermostFirst) {
  Error cause("unable to open database file");
  Error inner = Error::wrap("opening database", cause);
  Error outer = Error::wrap("setting up", inner);
  EXPECT_EQ(error_text(outer), "setting up: opening database: unable to open database file");
  EXPECT_EQ(outer.chain().size(), 3u);
}

TEST(ErrorText, WrapsForeignExceptionsByTheirText) {
  try {
    // The runtime_error is turned into an Error whose text is prefixed with the given context.
    with_context("reading /tmp/x", [] { throw std::runtime_error("no such file"); });
    FAIL() << "with_context swallowed the error";
  } catch (const Error& e) {
    EXPECT_EQ(error_text(e), "reading /tmp/x: no such file");
  }
}

TEST(Core, LocksAreUsableAfterAFailureInside) {
  Core core{Connection{}};
  // The exception from inside the callback reaches the caller, and the following with_ui calls
  // must still get the lock.
  EXPECT_THROW(core.with_ui([](UiState&) -> int { throw Error("boom"); }), Error);
  // A plain mutex released by the guard: taking it again does not block.
  core.with_ui([](UiState& ui) { ui.peeked.push_back("note-1"); });
  EXPECT_EQ(core.with_ui([](UiState& ui) { return ui.peeked.size(); }), 1u);
}

}  // namespace
}  // namespace quova
