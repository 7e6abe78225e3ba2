#pragma once
// A whole program on fakes for the window-moving code: two desktops ("One"
// current, "Two"), a migrated database, a shell whose timers can be refused and
// counted, and a window system that fails the test (by deadlock) when a window
// call is made under one of the program's locks, and that can run a probe when
// a window's visibility is asked for (to change rows in the middle of a pass).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "core/app.h"
#include "core/error.h"
#include "core/ids.h"
#include "desktops/desktops.h"
#include "windows/layer_fixture.h"
#include "windows/layers.h"
#include "notes/note_windows.h"
#include "windows/window_events.h"
#include "store/database.h"
#include "store/settings_store.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace quova::testing {

using std::chrono::milliseconds;

class TimerShell : public FakeShell {
 public:
  using FakeShell::FakeShell;
  void run_after(milliseconds delay, std::function<void()> task) override {
    if (refuse_timers) throw Error("no timers");
    ++timers_asked;
    FakeShell::run_after(delay, std::move(task));
  }
  std::optional<std::uint64_t> native_handle(std::string_view label) override {
    if (on_native_handle) on_native_handle(label);
    return FakeShell::native_handle(label);
  }
  bool refuse_timers = false;
  int timers_asked = 0;
  std::function<void(std::string_view)> on_native_handle;
};

class VisibilityProbe : public LockProbe {
 public:
  using LockProbe::LockProbe;
  bool is_visible(std::uint64_t handle) override {
    if (on_is_visible) on_is_visible(handle);
    return LockProbe::is_visible(handle);
  }
  std::function<void(std::uint64_t)> on_is_visible;
};

struct WindowFixture : ::testing::Test {
  support::TempDir dir;
  TimerShell shell{dir.path()};
  FakeRegistry registry;
  FakeScreen screen;
  FakeWindowSystem windows;
  VisibilityProbe probe{windows};
  App app{shell, Platform{registry, screen, probe}};

  WindowFixture() {
    registry.set_desktops({"One", "Two"}, 0);
    Connection conn = open_database(dir.path() / "wobbin.db");
    run_migrations(conn);
    app.set_core(std::make_shared<Core>(std::move(conn)));
    probe.app = &app;
    install_window_event_handler(app);
    shell.set_invoke_handler([this](Invocation call, Responder respond) {
      return invoke_handler(app, std::move(call), std::move(respond));
    });
  }

  Core& core() { return app.core(); }
  DesktopEntry desk(std::size_t i) { return read_desktop_list(registry).at(i); }

  void set_effects(bool on) {
    Settings settings = load_settings(core());
    settings.effects = on;
    store_settings(core(), settings);
  }

  // A square note of scale 1 on desktop One, its paper at (x, y), saved.
  Note make_note(double x = 300, double y = 200) {
    Note note;
    note.id = new_id();
    note.shape = "square";
    note.placement = Placement::Desktop;
    note.desktop = desk(0).key;
    note.x = x;
    note.y = y;
    note.content = "{\"type\":\"doc\"}";
    note.createdAt = note.updatedAt = note.touchedAt = 1000;
    save_note(core(), note);
    return note;
  }

  // Opens the note's window and applies its layer and desktop.
  std::string open(const Note& note) {
    open_note_window(app, note, "", false);
    shell.drain();
    return note_label(note.id);
  }

  // A board saved and given a window of its own at its place, managed like a note window.
  Board make_board(double x, double y, double w, double h, bool with_window = true) {
    Board board;
    board.id = new_id();
    board.name = "Board";
    board.surface = "cork";
    board.placement = Placement::Desktop;
    board.desktop = desk(0).key;
    board.x = x;
    board.y = y;
    board.w = w;
    board.h = h;
    board.sort = next_board_sort(core());
    board.createdAt = board.updatedAt = 1000;
    save_board(core(), board);
    if (with_window) open_board(board);
    return board;
  }
  std::string open_board(const Board& board) {
    WindowOptions options;
    options.label = "board-" + board.id;
    options.x = board.x;
    options.y = board.y;
    options.width = board.w;
    options.height = board.h;
    shell.create_window(options);
    apply_window_state(
        app, WindowStateRequest{options.label,
                                resolve_desktop(board.placement, board.desktop, read_desktop_list(registry)),
                                board.layer, false});
    return options.label;
  }

  std::uint64_t handle(const std::string& label) { return shell.native_handle(label).value_or(0); }
  FakeNativeWindow native(const std::string& label) {
    return windows.window(handle(label)).value_or(FakeNativeWindow{});
  }
  bool in_front(const std::string& label) { return native(label).above && !native(label).below; }
  // A wallpaper window held below the others.
  bool on_wallpaper(const std::string& label) { return !native(label).above && native(label).below; }

  Note stored(const Note& note) { return load_note(core(), note.id); }
  Board stored(const Board& board) { return load_board(core(), board.id); }

  // The payloads of one event, in the order they were announced.
  std::vector<std::string> events(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& a : shell.announcements())
      if (a.event == name) out.push_back(a.payload);
    return out;
  }

  bool dragging(const std::string& label) {
    return core().with_ui([&](UiState& ui) { return ui.dragging.count(label) > 0; });
  }
  std::vector<std::string> peeked() {
    return core().with_ui([](UiState& ui) { return ui.peeked; });
  }
  bool revealed(const std::string& label) {
    return core().with_ui([&](UiState& ui) { return ui.revealed.count(label) > 0; });
  }

  // Moves a window as the window manager would: its new outer place, then the event.
  void wm_move(const std::string& label, double x, double y) {
    shell.fire_window_event(label, WindowEvent{WindowEventKind::Moved, PhysicalPoint{x, y}});
  }
};

}  // namespace quova::testing
