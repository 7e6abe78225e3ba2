#include "windows/peek.h"

#include <utility>

#include "windows/layers.h"
#include "windows/desktop_windows.h"

namespace quova {

namespace {

bool peek_is_on(App& app) {
  return app.core().with_ui([](UiState& ui) { return !ui.peeked.empty(); });
}

// Shown by us on this desktop and really on the screen.
bool shows_on_this_desktop(App& app, const std::string& label, std::uint64_t current_token) {
  auto handle = app.shell().native_handle(label);
  if (!handle || !app.platform().windows.is_visible(*handle)) return false;
  auto entry = app.layers().entry(*handle);
  // An entry under another label was left by a window that had this id before.
  return entry && entry->label == label && visible_here(*entry, current_token);
}

void toggle_on_main_thread(App& app) {
  if (peek_is_on(app))
    end_peek(app);
  else
    start_peek(app);
}

void reapply_all(App& app, const std::vector<std::string>& labels) {
  for (const auto& label : labels) open_window_for_label(app, label);
}

}  // namespace

void toggle_peek(App& app) {
  try {
    app.shell().post_main([&app] { toggle_on_main_thread(app); });
  } catch (...) {
    // Nothing to report to: the next press tries again.
  }
}

void start_peek(App& app) {
  const std::uint64_t current = cached_current_token(app);
  std::vector<std::string> taken;
  for (const auto& label : note_and_board_windows(app)) {
    if (!shows_on_this_desktop(app, label, current)) continue;
    float_window(app, label);
    taken.push_back(label);
  }
  app.core().with_ui([&](UiState& ui) { ui.peeked = taken; });
  if (taken.empty()) return;
  try {
    app.shell().focus_window(taken.front());
  } catch (...) {
    // The peek stands without the focus; it ends with the next peek.
  }
}

void end_peek(App& app) {
  auto labels = app.core().with_ui([](UiState& ui) { return std::exchange(ui.peeked, {}); });
  reapply_all(app, labels);
}

void end_all_reveals(App& app) {
  auto labels = app.core().with_ui([](UiState& ui) { return std::exchange(ui.revealed, {}); });
  reapply_all(app, std::vector<std::string>(labels.begin(), labels.end()));
}

void peek_focus_check(App& app) {
  // The window manager holds the keyboard while it moves one of our windows:
  // the focus has not gone anywhere. The end of the drag looks again.
  if (app.core().with_ui([](UiState& ui) { return !ui.dragging.empty(); })) return;
  for (const auto& label : note_and_board_windows(app)) {
    try {
      if (app.shell().is_focused(label)) return;
    } catch (...) {
      // A window that cannot say has no focus.
    }
  }
  end_peek(app);
  end_all_reveals(app);
}

namespace peek_commands {

Json peek(const Call& call) {
  toggle_peek(call.app);
  return nullptr;
}

Json haptic(const Call& call) {
  try {
    call.app.shell().post_main([] {});
  } catch (...) {
  }
  return nullptr;
}

}  // namespace peek_commands

}  // namespace quova
