#include "windows/desktop_watcher.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

#include "core/app.h"
#include "windows/layers.h"

namespace quova {

namespace {

struct WatchState {
  std::mutex mutex;  // one look at a time: the start's and the reports'
  ResyncRoutine resync;
  std::uint64_t last_token = 0;
  bool last_focused = false;
};

void post(App& app, std::function<void()> task) {
  try {
    app.shell().post_main(std::move(task));
  } catch (...) {
    // Nothing to report to; the next change posts again.
  }
}

std::vector<std::uint64_t> wallpaper_windows_shown_here(App& app, std::uint64_t current) {
  return app.layers().with_registry([&](auto& registry) {
    std::vector<std::uint64_t> handles;
    for (const auto& [handle, entry] : registry)
      if (entry.layer == Layer::Wallpaper && entry.shown && visible_here(entry, current))
        handles.push_back(handle);
    return handles;
  });
}

void look_at_desktop(App& app, WatchState& state) {
  std::uint64_t token = current_desktop_token(app.platform().registry);
  if (token == state.last_token) return;
  app.layers().set_cached_token(token);
  post(app, [&app, resync = state.resync] { desktop_switched(app, resync); });
  state.last_token = token;
}

void look_at_foreground(App& app, WatchState& state) {
  auto foreground = app.platform().screen.foreground();
  // One of our own windows in front (a wallpaper note clicked while the desktop
  // was in front) leaves the desktop's state as it was.
  if (foreground && app.layers().is_managed(foreground->handle)) return;
  bool focused = foreground && foreground->is_desktop;
  if (focused == state.last_focused) return;
  auto handles = wallpaper_windows_shown_here(app, cached_current_token(app));
  post(app,
       [&app, handles = std::move(handles), focused] { raise_wallpaper_windows(app, handles, focused); });
  state.last_focused = focused;
}

void look(App& app, WatchState& state) {
  std::lock_guard lock(state.mutex);
  try {
    look_at_desktop(app, state);
    look_at_foreground(app, state);
  } catch (...) {
    // A look that fails is made again at the next change.
  }
}

// The labels of `handles` that a peek or a float holds in front.
std::vector<bool> floated(App& app, const std::vector<std::uint64_t>& handles) {
  std::vector<std::string> labels;
  for (auto handle : handles) labels.push_back(app.layers().entry(handle).value_or(LayerEntry{}).label);
  std::vector<bool> out(handles.size(), false);
  auto core = app.core_ref();
  if (!core) return out;
  core->with_ui([&](UiState& ui) {
    for (std::size_t i = 0; i < labels.size(); ++i)
      out[i] = ui.revealed.count(labels[i]) > 0 ||
               std::find(ui.peeked.begin(), ui.peeked.end(), labels[i]) != ui.peeked.end();
  });
  return out;
}

}  // namespace

void start_desktop_watcher(App& app, ResyncRoutine resync) {
  auto state = std::make_shared<WatchState>();
  state->resync = std::move(resync);
  state->last_token = current_desktop_token(app.platform().registry);
  app.layers().set_cached_token(state->last_token);
  app.platform().screen.on_change([&app, state] { look(app, *state); });
  // What is in front now, and a switch made before the reports began.
  look(app, *state);
}

void desktop_switched(App& app, const ResyncRoutine& resync) {
  const std::uint64_t current = cached_current_token(app);
  auto changes = app.layers().with_registry([&](auto& registry) {
    std::vector<std::pair<std::uint64_t, bool>> out;
    for (const auto& [handle, entry] : registry)
      if (entry.shown) out.emplace_back(handle, visible_here(entry, current));
    return out;
  });
  WindowSystem& windows = app.platform().windows;
  for (const auto& [handle, show] : changes) {
    if (show)
      windows.show_no_activate(handle);
    else
      windows.hide(handle);
  }
  if (resync) resync(app);
}

void raise_wallpaper_windows(App& app, const std::vector<std::uint64_t>& handles, bool focused) {
  // Set first: a wallpaper window whose state is applied from now on already
  // follows the desktop's new state.
  app.layers().set_desktop_focused(focused);
  const LayerHints hints = layer_hints(Layer::Wallpaper, focused);
  const std::vector<bool> held_in_front = floated(app, handles);
  WindowSystem& windows = app.platform().windows;
  for (std::size_t i = 0; i < handles.size(); ++i) {
    // Its layer may have changed since the watcher looked; a floated window
    // keeps its float until the peek or float ends.
    if (!app.layers().is_wallpaper_window(handles[i]) || held_in_front[i]) continue;
    windows.set_keep_below(handles[i], hints.keep_below);
    if (hints.restack == Restack::Raise) windows.raise(handles[i]);
    if (hints.restack == Restack::Lower) windows.lower(handles[i]);
  }
}

}  // namespace quova
