// Boards through the commands: making one and its window, changing it,
// folding, resizing, tidying, moving it between desktops, and its strings.

#include <gtest/gtest.h>

#include <chrono>

#include "app/startup.h"
#include "desktops/desktops.h"
#include "windows/window_geometry.h"
#include "store/store.h"
#include "support/sample_records.h"
#include "support/test_app.h"

namespace quova {
namespace {

using std::chrono::milliseconds;

// The first rectangle reaches 40 below the second. The expected board sizes below match the
// second, smaller rectangle.
Monitor monitor(double x, double y, double w, double h) { return {"M", {x, y, w, h + 40}, {x, y, w, h}, 1}; }

class Boards : public ::testing::Test {
 protected:
  Boards() {
    // Two desktops with "Work" current. The one monitor holds the cursor at (100, 100), so new
    // boards are placed on it.
    t.registry.set_desktops({"Work", "Home"}, 0);
    t.screen.set_monitors(std::vector<Monitor>{monitor(0, 0, 1920, 1040)});
    t.screen.set_cursor(std::make_pair(100.0, 100.0));
    install_handlers(t.app);
  }

  // Calls come from the label "board-x", which is not the window of any board in these tests. This
  // is how fit_board_strip's check on the calling window is exercised.
  std::optional<Reply> call(const std::string& command, Json args) {
    return t.shell.invoke("board-x", command, std::move(args));
  }
  Json ok(const std::string& command, Json args) {
    auto reply = call(command, std::move(args));
    EXPECT_TRUE(reply && reply->ok) << command << ": " << (reply ? reply->body : "no answer");
    return reply && reply->ok ? Json::parse(reply->body) : Json();
  }
  std::string error(const std::string& command, Json args) {
    auto reply = call(command, std::move(args));
    EXPECT_TRUE(reply && !reply->ok) << command << " did not fail";
    return reply ? reply->body : "";
  }
  std::vector<std::string> events() {
    std::vector<std::string> names;
    for (const auto& a : t.shell.take_announcements()) names.push_back(a.event);
    return names;
  }
  // A stored 640 x 440 board on the current desktop with its window open.
  Board open_board(const std::string& id, double zoom = 1) {
    Board board = support::plain_board(id);
    board.zoom = zoom;
    board.desktop = read_desktop_list(t.registry).front().key;
    save_board(t.core(), board);
    open_board_window_now(board);
    return load_board(t.core(), id);
  }
  void open_board_window_now(const Board& board) {
    // Patching the layer through update_board is what opens the window here. The announcements it
    // makes are discarded so tests start clean.
    ok("update_board", {{"id", board.id}, {"patch", {{"layer", "wallpaper"}}}});
    events();
  }
  std::optional<FakeWindow> window(const std::string& id) { return t.shell.window("board-" + id); }

  support::TestApp t;
};

TEST_F(Boards, ANewBoardIsCentredOnTheCursorsMonitorInAnUndecoratedWoodWindow) {
  struct Row {
    const char* what;
    std::optional<std::vector<Monitor>> monitors;
    Board want;  // x, y, w, h only
  };
  auto at = [](double x, double y, double w, double h) {
    Board b;
    b.x = x, b.y = y, b.w = w, b.h = h;
    return b;
  };
  // The rows agree with 55% of the second rectangle, limited to 320–760 wide and 240–520 high,
  // centred across and a third of the way down. 1920 x 1040 gives 760 x 520 at (580, 173.3), and
  // 500 x 300 gives 320 x 240 at (90, 20). With no monitor known, the values match a 1440 x 900
  // area.
  const Row rows[] = {
      {"1920 x 1040", std::vector<Monitor>{monitor(0, 0, 1920, 1040)}, at(580, 520 / 3.0, 760, 520)},
      {"1280 x 720 beside it", std::vector<Monitor>{monitor(-1280, 0, 1280, 720), monitor(0, 0, 1280, 720)},
       at(288, 108, 704, 396)},
      {"500 x 300", std::vector<Monitor>{monitor(0, 0, 500, 300)}, at(90, 20, 320, 240)},
      {"no monitor known", std::nullopt, at(340, 135, 760, 495)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    t.screen.set_monitors(row.monitors);
    // The name loses its leading spaces and its trailing space and escaped character. A name of
    // only blanks falls back to "My board".
    const Board board = board_from_value(ok("new_board", {{"name", "  Plans \xE3\x80\x80"}}));
    EXPECT_EQ(board.name, "Plans");
    EXPECT_NEAR(board.x, row.want.x, 1e-9);
    EXPECT_NEAR(board.y, row.want.y, 1e-9);
    EXPECT_NEAR(board.w, row.want.w, 1e-9);
    EXPECT_NEAR(board.h, row.want.h, 1e-9);
    EXPECT_EQ(board.placement, Placement::Desktop);
    EXPECT_EQ(board.layer, Layer::Wallpaper);
    EXPECT_EQ(events(), (std::vector<std::string>{"data-changed"}));
    auto w = window(board.id);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->options.page, "board.html?id=" + board.id);
    EXPECT_EQ(w->options.title, "\xF0\x9F\x93\x8C Plans");
    EXPECT_EQ(w->options.width, board.w);
    EXPECT_EQ(w->options.height, board.h);
    EXPECT_FALSE(w->options.decorations);
    EXPECT_FALSE(w->options.resizable);
    EXPECT_TRUE(w->options.skip_taskbar);
    EXPECT_FALSE(w->options.transparent);
    EXPECT_EQ(w->options.background, (Rgba{0x8A, 0x5A, 0x2B, 255}));
    EXPECT_TRUE(w->options.shadow);
  }
  EXPECT_EQ(board_from_value(ok("new_board", {{"name", " \t "}})).name, "My board");
}

TEST_F(Boards, AWindowThatCannotBeMadeFailsTheCommandButKeepsTheBoard) {
  // The board is stored before its window is made. A failed window leaves the board and announces
  // nothing.
  t.shell.fail_next_create("no display");
  EXPECT_EQ(error("new_board", {{"name", "x"}}), "no display");
  EXPECT_EQ(query_boards(t.core()).size(), 1u);
  EXPECT_TRUE(events().empty());
}

TEST_F(Boards, APatchRetitlesAndAFoldedBoardsNewNameResizesItsStrip) {
  Board board = open_board("b");
  ok("set_board_collapsed", {{"id", "b"}, {"collapsed", true}});
  // Folding animates, so the clock is advanced before the strip's width is read.
  t.shell.advance(milliseconds(1000));
  EXPECT_EQ(window("b")->options.width, 200);
  events();
  const Json changed = ok("update_board", {{"id", "b"}, {"patch", {{"name", "Ten chars!"}, {"emoji", "\xE2\x9C\x8F"}}}});
  t.shell.advance(milliseconds(1000));
  EXPECT_EQ(window("b")->options.title, "\xE2\x9C\x8F Ten chars!");
  // The width grows with the longer name. The strip's height stays 46.
  EXPECT_EQ(window("b")->options.width, 216);
  EXPECT_EQ(window("b")->options.height, 46);
  EXPECT_EQ(events(), (std::vector<std::string>{"board-changed", "data-changed"}));

  // A blank name is ignored and the stored name kept, but the update is still announced.
  ok("update_board", {{"id", "b"}, {"patch", {{"name", "   "}}}});
  EXPECT_EQ(load_board(t.core(), "b").name, "Ten chars!");
  EXPECT_EQ(events(), (std::vector<std::string>{"board-changed", "data-changed"}));

  // Hiding the board closes its window.
  ok("update_board", {{"id", "b"}, {"patch", {{"placement", "hidden"}}}});
  EXPECT_FALSE(window("b"));
  EXPECT_EQ(error("get_board", {{"id", "nope"}}), "board nope not found");
}

TEST_F(Boards, FoldingAnimatesTheWindowAndFoldingAgainDoesNothing) {
  open_board("b");
  const Json folded = ok("set_board_collapsed", {{"id", "b"}, {"collapsed", true}});
  EXPECT_EQ(folded.at("collapsed"), true);
  // The fold keeps w at 640, so unfolding can return to the open size.
  EXPECT_EQ(folded.at("w"), 640);  // the open size is kept for the unfold
  EXPECT_EQ(events(), (std::vector<std::string>{"board-changed", "data-changed"}));
  t.shell.advance(milliseconds(1000));
  // The fold takes 15 inner size changes. The second fold of an already folded board adds no frame
  // and no event.
  EXPECT_EQ(window("b")->inner_size_changes, 15);
  EXPECT_EQ(window("b")->options.width, 200);
  EXPECT_EQ(window("b")->options.height, 46);

  ok("set_board_collapsed", {{"id", "b"}, {"collapsed", true}});
  t.shell.advance(milliseconds(1000));
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(window("b")->inner_size_changes, 15);
}

TEST_F(Boards, AFoldFollowedQuicklyByAnUnfoldEndsUnfolded) {
  open_board("b");
  ok("set_board_collapsed", {{"id", "b"}, {"collapsed", true}});
  t.shell.advance(milliseconds(40));
  ok("set_board_collapsed", {{"id", "b"}, {"collapsed", false}});
  t.shell.advance(milliseconds(1000));
  EXPECT_EQ(window("b")->options.width, 640);
  EXPECT_EQ(window("b")->options.height, 440);
  // Three frames of the fold ran before the unfold took over with its fifteen.
  EXPECT_EQ(window("b")->inner_size_changes, 3 + 15);
}

// The width a board's page measured its name to need, told as the board's own window.
std::optional<Reply> fit_strip(support::TestApp& t, const std::string& id, Json width) {
  // Invoked as "board-<id>", which is the label fit_board_strip requires of its caller.
  return t.shell.invoke("board-" + id, "fit_board_strip", {{"id", id}, {"width", std::move(width)}});
}

TEST_F(Boards, AFoldedStripIsAsWideAsItsPageMeasuredTheNameToNeed) {
  open_board("b");
  // Until the page has measured the name, its length sets the width.
  ok("set_board_collapsed", {{"id", "b"}, {"collapsed", true}});
  t.shell.advance(milliseconds(1000));
  EXPECT_EQ(window("b")->options.width, 200);
  events();
  struct Row {
    double measured, width;
  };
  // The measured width is kept within 200 to 440: 120 rises to 200 and 900 falls to 440, while 258
  // and 301 are used as they are.
  for (const Row row : {Row{258, 258}, Row{120, 200}, Row{900, 440}, Row{301, 301}}) {
    SCOPED_TRACE(row.measured);
    auto reply = fit_strip(t, "b", row.measured);
    ASSERT_TRUE(reply && reply->ok) << (reply ? reply->body : "no answer");
    t.shell.advance(milliseconds(1000));
    EXPECT_EQ(window("b")->options.width, row.width);
    EXPECT_EQ(window("b")->options.height, 46);
  }
  // Already that wide: nothing moves. Nothing is announced either.
  const int frames = window("b")->inner_size_changes;
  fit_strip(t, "b", 301);
  t.shell.advance(milliseconds(1000));
  EXPECT_EQ(window("b")->inner_size_changes, frames);
  EXPECT_TRUE(events().empty());

  // Opened and folded again, the strip goes straight to the width measured.
  ok("set_board_collapsed", {{"id", "b"}, {"collapsed", false}});
  t.shell.advance(milliseconds(1000));
  EXPECT_EQ(window("b")->options.width, 640);
  ok("set_board_collapsed", {{"id", "b"}, {"collapsed", true}});
  t.shell.advance(milliseconds(1000));
  EXPECT_EQ(window("b")->options.width, 301);

  // A new name leaves the strip as it is until the page has measured it.
  ok("update_board", {{"id", "b"}, {"patch", {{"name", "A much longer name than before"}}}});
  t.shell.advance(milliseconds(1000));
  EXPECT_EQ(window("b")->options.width, 301);
  fit_strip(t, "b", 350);
  t.shell.advance(milliseconds(1000));
  EXPECT_EQ(window("b")->options.width, 350);

  // A window made anew for the folded board is as wide at once.
  ok("update_board", {{"id", "b"}, {"patch", {{"placement", "hidden"}}}});
  EXPECT_FALSE(window("b"));
  ok("update_board", {{"id", "b"}, {"patch", {{"placement", "desktop"}}}});
  ASSERT_TRUE(window("b"));
  EXPECT_EQ(window("b")->options.width, 350);
  EXPECT_EQ(window("b")->inner_size_changes, 0);
}

TEST_F(Boards, OnlyABoardsOwnWindowMeasuresItsStripAndOnlyWithAWidth) {
  open_board("b");
  ok("set_board_collapsed", {{"id", "b"}, {"collapsed", true}});
  // The call comes from "board-x", not "board-b", so it is refused before the width is looked at.
  EXPECT_EQ(error("fit_board_strip", {{"id", "b"}, {"width", 300}}), "only the board's own window fits its strip");
  for (const Json& width : {Json(0), Json(-40)}) {
    auto reply = fit_strip(t, "b", width);
    EXPECT_TRUE(reply && !reply->ok && reply->body == "a strip width must be a positive number")
        << width << ": " << (reply ? reply->body : "no answer");
  }
  // A width given as text is refused as well. After all refusals, the strip still has the width
  // from its name.
  auto text = fit_strip(t, "b", "300");
  EXPECT_TRUE(text && !text->ok);
  t.shell.advance(milliseconds(1000));
  EXPECT_EQ(window("b")->options.width, 200);
}

TEST_F(Boards, AResizeWritesSizeAndZoomOnlyAndSizesTheWindowAtOnce) {
  Board board = open_board("b");
  // Changed meanwhile by another command: the resize must not write it back.
  t.core().with_db([](Connection& conn) { conn.execute_batch("UPDATE boards SET name = 'Renamed'"); });
  const Json resized = ok("resize_board", {{"id", "b"}, {"w", 800}, {"h", 440}, {"proportional", true}});
  // Both stored sides keep the 640 x 440 shape: 720 / 640 and 495 / 440 are both 1.125, which
  // becomes the zoom.
  EXPECT_EQ(resized.at("zoom"), 1.125);
  const Board stored = load_board(t.core(), "b");
  EXPECT_EQ(stored.name, "Renamed");
  EXPECT_EQ(stored.w, 720);
  EXPECT_EQ(stored.h, 495);
  EXPECT_EQ(stored.zoom, 1.125);
  // Neither updatedAt nor data-changed moves: a resize counts as a layout change, and only
  // board-changed is announced.
  EXPECT_EQ(stored.updatedAt, board.updatedAt);
  EXPECT_EQ(window("b")->options.width, 720);
  // The window is sized in one step rather than animated.
  EXPECT_EQ(window("b")->inner_size_changes, 1);
  EXPECT_EQ(events(), (std::vector<std::string>{"board-changed"}));
  t.shell.advance(milliseconds(1000));
  EXPECT_EQ(load_board(t.core(), "b"), stored);  // no place save follows

  ok("set_board_collapsed", {{"id", "b"}, {"collapsed", true}});
  events();
  // A folded board ignores the resize: w stays 720 and nothing is announced.
  EXPECT_EQ(ok("resize_board", {{"id", "b"}, {"w", 1000}, {"h", 900}, {"proportional", false}}).at("w"), 720);
  EXPECT_TRUE(events().empty());
}

TEST_F(Boards, TidyPutsTheVisibleNotesInRowsOldestFirst) {
  open_board("b");
  for (int i = 0; i < 4; ++i) {
    // The second argument falls as i rises, so n3 gets the smallest value and is placed first,
    // then n2, then n0.
    Note note = support::plain_note("n" + std::to_string(i), 10 - i);  // n3 touched first
    note.boardId = "b";
    note.hidden = i == 1;
    save_note(t.core(), note);
  }
  EXPECT_EQ(ok("tidy_board", {{"id", "b"}}), nullptr);
  auto spot = [&](const char* id) {
    const Note n = load_note(t.core(), id);
    return Point{n.x, n.y};
  };
  // Places step by 262 from (36, 66). Two notes fit in a row, so n0 starts the second row at y
  // 328.
  EXPECT_EQ(spot("n3"), (Point{36, 66}));
  EXPECT_EQ(spot("n2"), (Point{298, 66}));
  EXPECT_EQ(spot("n0"), (Point{36, 328}));
  // The hidden n1 is skipped and stays at its saved place.
  EXPECT_EQ(spot("n1"), (Point{0, 0}));  // hidden: left where it was
  EXPECT_EQ(events(), (std::vector<std::string>{"data-changed"}));
}

TEST_F(Boards, TidyWritesOnlyThePlacesSoWritingSavedMeanwhileStays) {
  open_board("b");
  for (int i = 0; i < 2; ++i) {
    Note note = support::plain_note("n" + std::to_string(i), 10 - i);  // n1 is placed first
    note.boardId = "b";
    note.plain = "before";
    save_note(t.core(), note);
  }
  // The writing of n0 is saved while the tidy is between its notes: the moment
  // it has placed n1.
  t.core().with_db([](Connection& conn) {
    // The trigger fires when n1's x is written and changes n0's text at that moment. This stands
    // in for typing saved between the tidy's writes.
    conn.execute_batch(
        "CREATE TEMP TRIGGER typed AFTER UPDATE OF x ON notes WHEN NEW.id = 'n1' "
        "BEGIN UPDATE notes SET plain = 'typed meanwhile' WHERE id = 'n0'; END");
  });
  EXPECT_EQ(ok("tidy_board", {{"id", "b"}}), nullptr);
  const Note n0 = load_note(t.core(), "n0");
  EXPECT_EQ(n0.plain, "typed meanwhile");
  // n0 keeps the text saved meanwhile and still gets its tidy place: the tidy wrote only x and y.
  EXPECT_EQ((Point{n0.x, n0.y}), (Point{298, 66}));
  EXPECT_EQ(load_note(t.core(), "n1").plain, "before");
}

TEST_F(Boards, MovedHereABoardOffTheCursorsMonitorIsRecentred) {
  Board board = open_board("b");
  // Switching the current desktop to "Home" makes it the target of move_board_here.
  t.registry.set_desktops({"Work", "Home"}, 1);
  const DesktopKey home = read_desktop_list(t.registry).at(1).key;
  // At x 2000 the board lies beyond the 1920-wide monitor and is centred across it, at (1920 −
  // 640) / 2 = 640. At x 1000 it is on screen and keeps its place. Both keep y 200.
  for (auto [x, want] : {std::pair{2000.0, Point{640, 200}}, std::pair{1000.0, Point{1000, 200}}}) {
    SCOPED_TRACE(x);
    board = load_board(t.core(), "b");
    board.x = x;
    board.y = 200;
    save_board(t.core(), board);
    const Board moved = board_from_value(ok("move_board_here", {{"id", "b"}}));
    EXPECT_EQ((Point{moved.x, moved.y}), want);
    EXPECT_EQ(moved.desktop, home);
    EXPECT_EQ(moved.placement, Placement::Desktop);
    EXPECT_EQ(events(), (std::vector<std::string>{"board-changed", "data-changed"}));
  }
  // The window still stands where the first move put it. The second move was made after writing x
  // directly to the store, and it did not move the window.
  EXPECT_EQ(window("b")->outer, (PhysicalPoint{640, 200}));
}

TEST_F(Boards, MovedToADesktopThatIsGoneIsAnError) {
  open_board("b");
  DesktopKey gone = read_desktop_list(t.registry).front().key;
  // Changing the uuid and index gives a key no listed desktop has.
  gone.uuid = "00000000-0000-0000-0000-000000000009";
  gone.index = 9;
  EXPECT_EQ(error("move_board_to_desktop", {{"id", "b"}, {"desktop", desktop_key_to_json(gone)}}),
            "that desktop no longer exists");
  const DesktopKey home = read_desktop_list(t.registry).at(1).key;
  const Board moved =
      board_from_value(ok("move_board_to_desktop", {{"id", "b"}, {"desktop", desktop_key_to_json(home)}}));
  EXPECT_EQ(moved.desktop, home);
  // Moving to the existing "Home" desktop succeeds and places the board at (120, 120).
  EXPECT_EQ((Point{moved.x, moved.y}), (Point{120, 120}));
}

TEST_F(Boards, AStringTiesTwoDifferentNotesOnceInEitherOrder) {
  const Json first = ok("add_link", {{"boardId", "b"}, {"a", "x"}, {"b", "y"}});
  EXPECT_EQ(first.at("color"), "red");
  EXPECT_EQ(events(), (std::vector<std::string>{"data-changed"}));
  // Adding the same pair in reverse order returns the existing link unchanged and announces
  // nothing. The same pair on another board makes a new link.
  EXPECT_EQ(ok("add_link", {{"boardId", "b"}, {"a", "y"}, {"b", "x"}}), first);
  EXPECT_TRUE(events().empty());
  ok("add_link", {{"boardId", "c"}, {"a", "x"}, {"b", "y"}});
  EXPECT_EQ(error("add_link", {{"boardId", "b"}, {"a", "x"}, {"b", "x"}}), "pick two different notes");

  const std::string id = first.at("id");
  ok("set_link_color", {{"id", id}, {"color", "green"}});
  EXPECT_EQ(ok("board_links", {{"id", "b"}}).at(0).at("color"), "green");
  ok("delete_link", {{"id", id}});
  // Deleting an id that does not exist still succeeds.
  ok("delete_link", {{"id", "nothing"}});
  EXPECT_EQ(ok("board_links", {{"id", "b"}}), Json::array());
  EXPECT_EQ(ok("board_links", {{"id", "c"}}).size(), 1u);
  events();
}

TEST_F(Boards, AtStartTheStoredBoardsGetTheirWindowsBack) {
  Board shown = open_board("shown");
  shown.collapsed = true;
  save_board(t.core(), shown);
  Board hidden = support::plain_board("hidden");
  hidden.placement = Placement::Hidden;
  save_board(t.core(), hidden);
  // The window is closed first, so any window found afterwards was made by setup_app.
  t.shell.close_window("board-shown");
  setup_app(t.app);
  t.shell.drain();
  ASSERT_TRUE(window("shown"));
  // The folded board comes back as a strip sized for its name, not at its open width. The hidden
  // board gets no window.
  EXPECT_EQ(window("shown")->options.width, 224);  // the strip of "Board shown"
  EXPECT_EQ(window("shown")->options.x, 120);
  EXPECT_FALSE(window("hidden"));
}

}  // namespace
}  // namespace quova
