// Putting a window in front of everything for a moment, and its return to its
// layer. Runs on any thread: windows are reached only through posted tasks.

#include <chrono>

#include "windows/layers.h"
#include "windows/desktop_windows.h"

namespace quova {

namespace {
constexpr std::chrono::milliseconds kFloatTime{1500};
}  // namespace

void float_briefly(App& app, const std::string& label) {
  // Marked first: a window opened after this comes up floated.
  app.core().with_ui([&](UiState& ui) { ui.revealed.insert(label); });
  if (app.shell().has_window(label)) float_window_task(app, label);
  try {
    app.shell().run_after(kFloatTime, [&app, label] { relayer_later(app, label); });
  } catch (const std::exception&) {
  }
}

void relayer_later(App& app, const std::string& label) {
  bool focused = false;
  try {
    focused = app.shell().has_window(label) && app.shell().is_focused(label);
  } catch (const std::exception&) {
  }
  bool dragging = app.core().with_ui([&](UiState& ui) { return ui.dragging.count(label) > 0; });
  if (!focused && !dragging) end_reveal(app, label);
}

void end_reveal(App& app, const std::string& label) {
  bool was_revealed = app.core().with_ui([&](UiState& ui) { return ui.revealed.erase(label) > 0; });
  if (was_revealed) open_window_for_label(app, label);
}

}  // namespace quova
