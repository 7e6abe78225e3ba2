/*
 * Tests how note windows are made, kept and closed, through a TestApp that wraps a fake shell,
 * window system, registry and screen. open_note_window only creates the window with its options.
 * Showing it and applying its layer and desktop come from work posted to the shell, which runs
 * when a test calls drain, so native windows are read only after that. A note on a board, hidden
 * or trashed gets no window and loses any open one. Further tests cover the effects and
 * compositing margin, opening every note at start and reopening a window by its label.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/startup.h"
#include "core/ids.h"
#include "windows/layers.h"
#include "notes/note_windows.h"
#include "store/settings_store.h"
#include "store/store.h"
#include "support/error_of.h"
#include "support/test_app.h"

namespace quova {
namespace {

struct NoteWindows : ::testing::Test {
  support::TestApp t;

  // A live loose note on every desktop, with no layer of its own.
  Note loose(double x = 100, double y = 100) {
    Note n;
    // A fresh id on each call gives each note its own window label.
    n.id = new_id();
    n.placement = Placement::All;
    n.color = "sky";
    n.pen = "handwriting";
    n.textSize = "M";
    n.shape = "square";
    n.paper = "plain";
    n.x = x;
    n.y = y;
    return n;
  }
  // Reads the stored settings, changes them and stores them again, so the next window opened uses
  // the change.
  void set_settings(auto&& change) {
    Settings s = load_settings(t.core());
    change(s);
    store_settings(t.core(), s);
  }
  void set_effects(bool on) {
    set_settings([&](Settings& s) { s.effects = on; });
  }
  std::string label(const Note& n) { return note_label(n.id); }
  WindowOptions options(const Note& n) { return t.shell.window(label(n))->options; }
  // The handle exists once the shell has created the window, but native finds the window only
  // after drain has run the posted work.
  std::uint64_t handle(const Note& n) { return *t.shell.native_handle(label(n)); }
  FakeNativeWindow native(const Note& n) { return *t.windows.window(handle(n)); }
  void open(const Note& n, std::string_view enter = "", bool focus = false) {
    open_note_window(t.app, n, enter, focus);
    t.shell.drain();
  }
};

// The options ask for a hidden, unfocused, borderless window. It becomes visible, as a tool
// window, only once drain runs the posted work.
TEST_F(NoteWindows, ANewWindowStartsHiddenBorderlessAndOutOfTheTaskbar) {
  Note n = loose();
  open_note_window(t.app, n, "slap", false);
  ASSERT_TRUE(t.shell.window(label(n)));
  WindowOptions o = options(n);
  EXPECT_EQ(o.label, "note-" + n.id);
  EXPECT_EQ(o.title, "Quova Notes");
  EXPECT_FALSE(o.decorations);
  EXPECT_FALSE(o.resizable);
  EXPECT_FALSE(o.visible);
  EXPECT_FALSE(o.focused);
  EXPECT_TRUE(o.skip_taskbar);
  EXPECT_TRUE(o.accept_first_mouse);
  EXPECT_FALSE(o.focus_web_view);
  // Showing is the layer machinery's work, on the main thread.
  EXPECT_FALSE(t.windows.window(handle(n)).has_value());
  t.shell.drain();
  EXPECT_TRUE(native(n).visible);
  EXPECT_TRUE(native(n).tool);
}

// With effects on and a compositor, a 22 margin surrounds the 240 paper: the window sits at 100 -
// 22 = 78, is 240 + 44 = 284 wide, is see-through and has no background or shadow. Without effects
// or without a compositor the margin is 0, so the window is the paper itself, with sky's colour as
// an opaque background and a shadow.
TEST_F(NoteWindows, EffectsDecideMarginTransparencyBackgroundAndShadow) {
  struct Case {
    bool effects;
    double x, y, w, h;
    std::string m;
    bool transparent;
    std::optional<Rgba> background;
    bool shadow;
    bool composited = true;
  } cases[] = {
      {true, 78, 78, 284, 284, "22", true, std::nullopt, false},
      {false, 100, 100, 240, 240, "0", false, Rgba{0x9F, 0xD6, 0xF9, 255}, true},
      // No compositing manager: a see-through margin would show as an opaque frame.
      {true, 100, 100, 240, 240, "0", false, Rgba{0x9F, 0xD6, 0xF9, 255}, true, false},
      {false, 100, 100, 240, 240, "0", false, Rgba{0x9F, 0xD6, 0xF9, 255}, true, false},
  };
  for (const auto& c : cases) {
    set_effects(c.effects);
    t.shell.set_composited(c.composited);
    Note n = loose(100, 100);
    open_note_window(t.app, n, "slap", false);
    WindowOptions o = options(n);
    EXPECT_EQ(o.x, c.x) << c.effects;
    EXPECT_EQ(o.y, c.y) << c.effects;
    EXPECT_EQ(o.width, c.w) << c.effects;
    EXPECT_EQ(o.height, c.h) << c.effects;
    EXPECT_EQ(o.page, "note.html?id=" + n.id + "&m=" + c.m + "&enter=slap");
    EXPECT_EQ(o.transparent, c.transparent) << c.effects;
    EXPECT_EQ(o.background, c.background) << c.effects;
    EXPECT_EQ(o.shadow, c.shadow) << c.effects;
  }
}

// The window is moved to 300, 200 before the note is saved there. Each switch remakes the window
// around that spot: at 300 - 22 = 278 and 284 wide with the margin, or at 300 and 240 wide without
// it. The window is shown again, and the stored note takes x 300.
TEST_F(NoteWindows, ACompositingManagerStartingOrStoppingRemakesEachNoteWindowWhereItIs) {
  install_handlers(t.app);
  set_effects(true);
  t.shell.set_composited(false);
  Note n = loose(100, 100);
  save_note(t.core(), n);
  open(n);
  ASSERT_EQ(options(n).width, 240);
  t.shell.set_outer_position(label(n), {300, 200});  // moved; its save is still waiting

  struct Step {
    bool composited;
    std::string m;
    double x, width;
  } steps[] = {{true, "22", 278, 284}, {false, "0", 300, 240}};
  for (const auto& s : steps) {
    t.shell.set_composited(s.composited);
    t.shell.drain();
    ASSERT_TRUE(t.shell.window(label(n))) << s.composited;
    EXPECT_EQ(options(n).page, "note.html?id=" + n.id + "&m=" + s.m + "&enter=") << s.composited;
    EXPECT_EQ(options(n).x, s.x) << s.composited;
    EXPECT_EQ(options(n).width, s.width) << s.composited;
    EXPECT_EQ(options(n).transparent, s.composited);
    EXPECT_TRUE(native(n).visible) << s.composited << ": shown again";
    EXPECT_EQ(load_note(t.core(), n.id).x, 300) << s.composited;
  }
}

TEST_F(NoteWindows, TheWindowIsKeptOnScreenButTheRecordIsNotChanged) {
  Note n = loose(5000, 100);
  n.shape = "wide";
  save_note(t.core(), n);
  open_note_window(t.app, n, "", false);
  WindowOptions o = options(n);
  // 1920 x 1040 work area: centred across, a third of the free height down, less the margin.
  EXPECT_DOUBLE_EQ(o.x, (1920 - 336) / 2.0 - 22);
  EXPECT_DOUBLE_EQ(o.y, (1040 - 200) / 3.0 - 22);
  EXPECT_EQ(o.width, 336 + 44);
  EXPECT_EQ(load_note(t.core(), n.id).x, 5000);
}

// Each case changes an open note so that it no longer gets a window. Opening it again closes that
// window without throwing and drops the pending desktop entry set to 7 just before.
TEST_F(NoteWindows, ANoteWithoutAWindowOfItsOwnHasItsWindowClosed) {
  struct Case {
    const char* what;
    void (*change)(Note&);
  } cases[] = {
      {"pinned", [](Note& n) { n.boardId = "b1"; }},
      {"hidden", [](Note& n) { n.hidden = true; }},
      {"trashed", [](Note& n) { n.deletedAt = 1234; }},
  };
  for (const auto& c : cases) {
    Note n = loose();
    open(n);
    ASSERT_TRUE(t.shell.has_window(label(n))) << c.what;
    t.core().with_ui([&](UiState& ui) { ui.pending_desktop[label(n)] = 7; });
    c.change(n);
    EXPECT_NO_THROW(open_note_window(t.app, n, "slap", true)) << c.what;
    EXPECT_FALSE(t.shell.has_window(label(n))) << c.what;
    EXPECT_EQ(t.core().with_ui([&](UiState& ui) { return ui.pending_desktop.count(label(n)); }), 0u) << c.what;
  }
  // A note that never had a window gets none.
  Note hidden = loose();
  hidden.hidden = true;
  open(hidden);
  EXPECT_FALSE(t.shell.has_window(label(hidden)));
}

// A second open with a new place, shape, scale and page entry leaves the window as it was, with no
// move or resize, while the note's new Top layer is still applied.
TEST_F(NoteWindows, AnOpenWindowIsNotMovedResizedOrReloaded) {
  Note n = loose(100, 100);
  open(n, "slap");
  WindowOptions before = options(n);
  n.x = 600;
  n.shape = "wide";
  n.scale = 2;
  n.layer = Layer::Top;
  open(n, "lift");
  auto w = *t.shell.window(label(n));
  EXPECT_EQ(w.options.x, before.x);
  EXPECT_EQ(w.options.width, before.width);
  EXPECT_EQ(w.options.page, before.page);
  EXPECT_EQ(w.moves, 0);
  EXPECT_EQ(w.inner_size_changes, 0);
  // Its layer and desktop are applied again.
  EXPECT_TRUE(native(n).above);
  EXPECT_FALSE(native(n).below);
}

// follows has no layer of its own, so it takes the default Top and stays above; own keeps
// Wallpaper and stays below.
TEST_F(NoteWindows, TheLayerIsTheNotesOwnElseTheDefaultLayer) {
  set_settings([](Settings& s) { s.defaultLayer = Layer::Top; });
  Note follows = loose();
  Note own = loose();
  own.layer = Layer::Wallpaper;
  open(follows);
  open(own);
  EXPECT_TRUE(native(follows).above);
  EXPECT_FALSE(native(follows).below);
  EXPECT_TRUE(native(own).below);
  EXPECT_FALSE(native(own).above);
}

// here, on the first desktop, is shown and focused. away, on the second desktop, is neither,
// although focus was asked for both.
TEST_F(NoteWindows, TheNotesDesktopDecidesWhetherItShowsAndTakesTheFocus) {
  t.registry.set_desktops({"One", "Two"}, 0);
  auto list = read_desktop_list(t.registry);
  Note here = loose();
  here.placement = Placement::Desktop;
  here.desktop = list[0].key;
  Note away = here;
  away.id = new_id();
  away.desktop = list[1].key;
  open(here, "slap", true);
  open(away, "slap", true);
  EXPECT_TRUE(native(here).visible);
  EXPECT_FALSE(native(away).visible);
  EXPECT_TRUE(t.shell.is_focused(label(here)));
  EXPECT_FALSE(t.shell.is_focused(label(away)));
}

// A failed create comes out as an error carrying the shell's message, and no work is posted for
// the window.
TEST_F(NoteWindows, AWindowTheShellCannotMakeIsAnError) {
  Note n = loose();
  t.shell.fail_next_create("no display");
  EXPECT_EQ(support::error_of([&] { open_note_window(t.app, n, "slap", true); }), "no display");
  EXPECT_FALSE(t.shell.has_window(label(n)));
  EXPECT_EQ(t.shell.drain(), 0u);  // nothing posted for a window that is not there
}

// A shell where another thread opens the same note just before our create lands.
struct RacingShell : FakeShell {
  using FakeShell::FakeShell;
  // The first create stands for the other thread's window; the second, ours, finds the label
  // already taken. open_note_window must not throw and must use the existing window, which is
  // shown once drain runs.
  void create_window(const WindowOptions& options) override {
    FakeShell::create_window(options);
    FakeShell::create_window(options);  // ours: the label is taken now
  }
};

TEST(NoteWindowsRace, AWindowOpenedMeanwhileByAnotherThreadServes) {
  support::TempDir dir;
  RacingShell shell(dir.path());
  FakeRegistry registry;
  FakeScreen screen;
  FakeWindowSystem windows;
  App app(shell, Platform{registry, screen, windows});
  // A second TestApp supplies a migrated database, and the racing app shares its core for the
  // settings.
  support::TestApp db;  // a migrated database for the settings
  app.set_core(db.app.core_ref());
  Note n;
  n.id = new_id();
  n.placement = Placement::All;
  EXPECT_NO_THROW(open_note_window(app, n, "", false));
  EXPECT_TRUE(shell.has_window(note_label(n.id)));
  EXPECT_GT(shell.drain(), 0u);
  EXPECT_TRUE(windows.window(*shell.native_handle(note_label(n.id)))->visible);
}

// The notes are created oldest to newest, 1 to 6. The single failing create hits the oldest,
// because the notes open oldest first. Hidden, pinned and trashed notes get no window, the note
// placed Hidden gets a window that stays hidden, and newest opens with the default margin of 22.
TEST_F(NoteWindows, OpenAllOpensLooseVisibleNotesOldestFirstAndSkipsAFailure) {
  Board board;
  board.id = new_id();
  board.name = "Desk";
  save_board(t.core(), board);
  auto make = [&](std::int64_t created, auto&& change) {
    Note n = loose();
    n.createdAt = created;
    change(n);
    save_note(t.core(), n);
    return n;
  };
  Note oldest = make(1, [](Note&) {});
  Note hidden = make(2, [](Note& n) { n.hidden = true; });
  Note pinned = make(3, [&](Note& n) { n.boardId = board.id; });
  Note trashed = make(4, [](Note& n) { n.deletedAt = 10; });
  Note placed_off = make(5, [](Note& n) { n.placement = Placement::Hidden; });
  Note newest = make(6, [](Note&) {});

  t.shell.fail_next_create("out of windows");  // the oldest fails; the rest go on
  open_all_windows(t.app);
  t.shell.drain();
  std::vector<std::string> labels = t.shell.window_labels();
  EXPECT_EQ(labels, (std::vector<std::string>{label(placed_off), label(newest)}));
  // Off the desktop by placement: a window, kept hidden.
  EXPECT_FALSE(native(placed_off).visible);
  EXPECT_TRUE(native(newest).visible);
  EXPECT_EQ(options(newest).page, "note.html?id=" + newest.id + "&m=22&enter=");
}

// With the notes table gone the read fails, and open_all_windows throws Error.
TEST_F(NoteWindows, OpenAllThrowsADatabaseError) {
  t.core().with_db([](Connection& c) { c.execute_batch("DROP TABLE notes"); });
  EXPECT_THROW(open_all_windows(t.app), Error);
}

// The handle is saved before closing because it cannot be looked up by label afterwards. Closing
// removes the window, its layer entries and its pending desktop; a label with no window still
// loses its pending desktop.
TEST_F(NoteWindows, CloseForgetsThePendingDesktopAndTheLayerEntry) {
  Note n = loose();
  open(n);
  std::uint64_t h = handle(n);
  ASSERT_TRUE(t.app.layers().is_managed(h));
  ASSERT_TRUE(t.app.layers().is_wallpaper_window(h));
  t.core().with_ui([&](UiState& ui) { ui.pending_desktop[label(n)] = 9; });

  close_window(t.app, label(n));
  EXPECT_FALSE(t.shell.has_window(label(n)));
  EXPECT_FALSE(t.app.layers().is_managed(h));
  EXPECT_FALSE(t.app.layers().is_wallpaper_window(h));
  EXPECT_EQ(t.core().with_ui([&](UiState& ui) { return ui.pending_desktop.size(); }), 0u);

  // A label without a window still loses its pending desktop.
  t.core().with_ui([&](UiState& ui) { ui.pending_desktop["note-gone"] = 9; });
  close_window(t.app, "note-gone");
  EXPECT_EQ(t.core().with_ui([&](UiState& ui) { return ui.pending_desktop.size(); }), 0u);
}

// Tall at scale 1.5 is 300 x 450, plus 44 of margin. The window is resized in place, with its
// outer corner still at 78, 78. Fitting a note that has no window posts nothing.
TEST_F(NoteWindows, FitResizesAnOpenWindowWithoutMovingIt) {
  Note n = loose(100, 100);
  open(n);
  n.scale = 1.5;
  n.shape = "tall";
  fit_note_window(t.app, n);
  t.shell.drain();
  auto w = *t.shell.window(label(n));
  EXPECT_EQ(w.options.width, 300 + 44);
  EXPECT_EQ(w.options.height, 450 + 44);
  EXPECT_EQ(w.moves, 0);
  EXPECT_EQ(w.outer, (PhysicalPoint{78, 78}));

  Note unopened = loose();
  fit_note_window(t.app, unopened);
  EXPECT_EQ(t.shell.drain(), 0u);
}

// Each window keeps the margin it was made with; with no window the current setting applies, which
// is 0 here. After effects are turned off, refitting at scale 2 makes before 480 + 44 wide and
// after 480 wide. Once closed and reopened, before takes margin 0.
TEST_F(NoteWindows, EachWindowKeepsTheMarginItWasMadeWith) {
  Note before = loose();
  open(before);
  set_effects(false);
  Note after = loose();
  open(after);
  EXPECT_EQ(window_margin(t.app, label(before)), 22);
  EXPECT_EQ(window_margin(t.app, label(after)), 0);
  EXPECT_EQ(window_margin(t.app, "note-unknown"), 0);  // no window: the setting now

  // Refitting after the switch keeps the paper where it was in both windows.
  before.scale = 2;
  after.scale = 2;
  fit_note_window(t.app, before);
  fit_note_window(t.app, after);
  t.shell.drain();
  EXPECT_EQ(t.shell.window(label(before))->options.width, 480 + 44);
  EXPECT_EQ(t.shell.window(label(after))->options.width, 480);

  // Reopened, the window takes the margin of its new address.
  close_window(t.app, label(before));
  open(before);
  EXPECT_EQ(window_margin(t.app, label(before)), 0);
  EXPECT_EQ(options(before).width, 480);
}

// The windows are made directly on the shell. The result is sorted because the function's order is
// not checked.
TEST_F(NoteWindows, NoteAndBoardWindowsAreTheLabelledOnes) {
  for (const char* l : {"note-a", "board-b", "dashboard", "note", "Note-c"}) {
    WindowOptions o;
    o.label = l;
    t.shell.create_window(o);
  }
  auto got = note_and_board_windows(t.app);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"board-b", "note-a"}));
}

// open_window_for_label loads the note named by the label and opens it with no entry and no focus.
// Once the stored note is trashed, the same call closes its window. Missing notes, labels of other
// kinds, an empty id and a failing database are all absorbed without throwing, and no window is
// left open.
TEST_F(NoteWindows, OpenForLabelReloadsTheNoteAndAppliesItsWindow) {
  Note n = loose();
  save_note(t.core(), n);
  open_window_for_label(t.app, label(n));
  t.shell.drain();
  ASSERT_TRUE(t.shell.has_window(label(n)));
  EXPECT_EQ(options(n).page, "note.html?id=" + n.id + "&m=22&enter=");
  EXPECT_FALSE(t.shell.is_focused(label(n)));

  // Trashed meanwhile: its window closes.
  n.deletedAt = 99;
  save_note(t.core(), n);
  open_window_for_label(t.app, label(n));
  EXPECT_FALSE(t.shell.has_window(label(n)));

  // Unknown records, other labels and a broken database change nothing.
  for (const char* l : {"note-missing", "board-missing", "dashboard", "note-"}) {
    EXPECT_NO_THROW(open_window_for_label(t.app, l)) << l;
  }
  t.core().with_db([](Connection& c) { c.execute_batch("DROP TABLE notes"); });
  EXPECT_NO_THROW(open_window_for_label(t.app, label(n)));
  EXPECT_TRUE(t.shell.window_labels().empty());
}

}  // namespace
}  // namespace quova
