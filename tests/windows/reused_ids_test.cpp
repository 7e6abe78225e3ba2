/*
 * Tests that the layer registry, which keys its entries by native window id, copes when a
 * destroyed window's id is handed to a new window or when one window gets a new id. The fixture
 * pins the id the fake shell reports for each label through `shell.forced`, so a test can give two
 * labels one id or one label two ids. Each test then checks the registry and, through the window
 * log after a desktop switch, that no stale entry shows or touches a window.
 */
#include "layer_fixture.h"

namespace quova {
namespace {

using testing::LayerFixture;

// Native ids of destroyed windows come back for new windows.
struct ReusedIds : LayerFixture {
  // Pins the native id the fake shell reports for this label, so a test can hand a second label an
  // id already used by an earlier one.
  void open_as(const std::string& label, std::uint64_t handle) {
    open(label);
    shell.forced[label] = handle;
  }
  // Drops the pinned id too, so the closed label no longer resolves to a native id.
  void close(const std::string& label) {
    shell.close_window(label);
    shell.forced.erase(label);
  }
};

TEST_F(ReusedIds, ForgettingAWindowDropsItsEntryAndWallpaperMark) {
  open_as("note-a", 7);
  apply("note-a", Everywhere{}, Layer::Wallpaper);
  ASSERT_TRUE(app.layers().is_managed(7));

  forget_window(app, "note-a");
  EXPECT_FALSE(app.layers().is_managed(7));
  EXPECT_FALSE(app.layers().is_wallpaper_window(7));

  open_as("note-b", 8);
  apply("note-b", Everywhere{}, Layer::Wallpaper);
  // Brace-initialising a `std::uint64_t` picks the overload that forgets by native id rather than
  // by label.
  forget_window(app, std::uint64_t{8});
  EXPECT_FALSE(app.layers().is_managed(8));
  EXPECT_FALSE(app.layers().is_wallpaper_window(8));
}

TEST_F(ReusedIds, AWindowDestroyedAndForgottenIsNotShownAgainOnASwitch) {
  open_as("note-a", 7);
  apply("note-a", desk(0));
  close("note-a");
  forget_window(app, "note-a");

  // Clears earlier entries so the log holds only what the switch itself did.
  windows.take_log();
  switch_to(1);
  desktop_switched(app, {});
  EXPECT_TRUE(windows.log().empty());
}

TEST_F(ReusedIds, ANewWindowUnderAnOldIdStartsAfresh) {
  open_as("note-a", 7);
  apply("note-a", Everywhere{}, Layer::Wallpaper);
  close("note-a");  // destroyed without anyone forgetting it

  // Id 7 is reused while note-a's entry, still on the wallpaper layer, was never forgotten.
  open_as("board-b", 7);
  hide_layer_window(app, "board-b");
  EXPECT_FALSE(app.layers().is_managed(7)) << "the old window's entry is not the new one's";

  windows.take_log();
  app.layers().set_cached_token(0);
  switch_to(1);
  desktop_switched(app, {});
  EXPECT_TRUE(windows.log().empty()) << "a hidden window under a reused id stays hidden";

  show_layer_window(app, "board-b");
  // The new entry carries the desktop current when it was shown and the Normal layer, not note-a's
  // Everywhere and Wallpaper.
  EXPECT_EQ(*app.layers().entry(7), (LayerEntry{"board-b", desk(1).token, Layer::Normal, true}));
}

TEST_F(ReusedIds, AWindowUnderANewIdLeavesNoEntryBehind) {
  open_as("note-a", 7);
  apply("note-a", Everywhere{});
  // From here the label resolves to id 9, so the next apply must move the entry off id 7.
  shell.forced["note-a"] = 9;  // the shell made the window anew
  apply("note-a", desk(1));
  EXPECT_FALSE(app.layers().is_managed(7));
  EXPECT_EQ(app.layers().entry(9)->token, desk(1).token);

  windows.take_log();
  desktop_switched(app, {});
  // Any log line naming id 7 would mean the old entry still drives a window.
  for (const auto& line : windows.log()) EXPECT_EQ(line.find(" 7"), std::string::npos) << line;
}

}  // namespace
}  // namespace quova
