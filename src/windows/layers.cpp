/*
 * Keeps the registry of managed windows in step with the native windows and applies each window's
 * layer and desktop. apply_window_state is the entry point. It marks the window as a tool window
 * and sets its wallpaper mark, then refreshes its registry entry and sets its keep-above or
 * keep-below hints. It re-floats a peeked or revealed window, then shows, hides or places the
 * window on its desktop and may focus it. Each registry change happens inside with_registry, and
 * the show or hide call that follows uses only the value returned from it. forget_window drops
 * entries and wallpaper marks when a window goes.
 */
#include "windows/layers.h"

#include <algorithm>

#include "core/app.h"
#include "platform/platform.h"

namespace quova {

namespace {

// The entry of `handle` for `label`. An entry left by another window under the
// same native id (ids are reused), or by this label under an older id, is
// dropped first; a missing entry becomes `fresh`.
LayerEntry& entry_for(std::map<std::uint64_t, LayerEntry>& registry, std::uint64_t handle,
                      const std::string& label, const LayerEntry& fresh) {
  // Example: with {7: note-a, 9: note-b}, entry_for(9, "note-a") erases 7 here, then finds 9 under
  // note-b and overwrites it with `fresh`, so a label never keeps two handles.
  std::erase_if(registry,
                [&](const auto& item) { return item.first != handle && item.second.label == label; });
  auto it = registry.find(handle);
  // A handle found under another label was reused by a different window, so its entry is replaced
  // rather than updated.
  if (it == registry.end() || it->second.label != label) it = registry.insert_or_assign(handle, fresh).first;
  return it->second;
}

bool is_floated(App& app, const std::string& label) {
  auto core = app.core_ref();
  if (!core) return false;
  return core->with_ui([&](UiState& ui) {
    // Either a reveal (a set) or a peek (a vector, searched linearly) counts as floated.
    return ui.revealed.count(label) > 0 ||
           std::find(ui.peeked.begin(), ui.peeked.end(), label) != ui.peeked.end();
  });
}

void with_ui(App& app, auto&& change) {
  // Without a core the change is skipped and nothing is reported.
  if (auto core = app.core_ref()) core->with_ui(change);
}

void show_or_hide(WindowSystem& windows, std::uint64_t handle, bool show) {
  if (show)
    windows.show_no_activate(handle);
  else
    windows.hide(handle);
}

void apply_hints(WindowSystem& windows, std::uint64_t handle, const LayerHints& hints) {
  windows.set_keep_above(handle, hints.keep_above);
  windows.set_keep_below(handle, hints.keep_below);
  if (hints.restack == Restack::Raise) windows.raise(handle);
  if (hints.restack == Restack::Lower) windows.lower(handle);
}

void float_handle(WindowSystem& windows, std::uint64_t handle) {
  // Keep-below is cleared before keep-above is set, so the two hints are never both on.
  windows.set_keep_below(handle, false);
  windows.set_keep_above(handle, true);
}

// Step 1: style, wallpaper mark, registry entry and layer of a window with a handle.
void apply_layer(App& app, std::uint64_t handle, const WindowStateRequest& request) {
  Layers& layers = app.layers();
  WindowSystem& windows = app.platform().windows;
  // Re-asserted on every application: the window never gets a taskbar entry.
  windows.set_tool_window(handle);
  // The mark is set or cleared on every application, so a window leaving the wallpaper layer loses
  // it.
  layers.set_wallpaper_window(handle, request.layer == Layer::Wallpaper);
  const std::uint64_t current = cached_current_token(app);
  layers.with_registry([&](auto& registry) {
    LayerEntry& entry =
        entry_for(registry, handle, request.label, LayerEntry{request.label, current, request.layer, false});
    entry.layer = request.layer;
    // A fresh entry starts with the current token; an Everywhere request resets it to 0, which
    // visible_here accepts on any desktop.
    if (std::holds_alternative<Everywhere>(request.desktop)) entry.token = 0;
  });
  // The hints use desktop_focused as it is read now: a wallpaper window is raised while the
  // desktop is in front and lowered below everything otherwise.
  apply_hints(windows, handle, layer_hints(request.layer, layers.desktop_focused()));
}

// Step 4 for a window on one desktop.
void place_on_desktop(App& app, const WindowStateRequest& request, const DesktopEntry& desktop,
                      std::optional<std::uint64_t> handle) {
  if (!handle) {
    // Its handle does not exist yet: the next desktop switch applies it again.
    if (!desktop.active)
      with_ui(app, [&](UiState& ui) { ui.pending_desktop[request.label] = desktop.token; });
    return;
  }
  const std::uint64_t current = cached_current_token(app);
  bool show = app.layers().with_registry([&](auto& registry) {
    LayerEntry& entry = entry_for(registry, *handle, request.label,
                                  LayerEntry{request.label, desktop.token, Layer::Normal, true});
    // An existing entry takes the requested desktop's token too, so a window moved to another
    // desktop is hidden here at once.
    entry.token = desktop.token;
    entry.shown = true;
    return visible_here(entry, current);
  });
  show_or_hide(app.platform().windows, *handle, show);
}

}  // namespace

bool visible_here(const LayerEntry& entry, std::uint64_t current_token) {
  return entry.token == 0 || entry.token == current_token;
}

// Example: Wallpaper with the desktop focused gives {false, false, Raise}; unfocused gives {false,
// true, Lower}; Top gives keep-above only.
LayerHints layer_hints(Layer layer, bool desktop_focused) {
  switch (layer) {
    case Layer::Top:
      return {true, false, Restack::None};
    case Layer::Normal:
      return {false, false, Restack::None};
    case Layer::Wallpaper:
      break;
  }
  if (desktop_focused) return {false, false, Restack::Raise};
  return {false, true, Restack::Lower};
}

std::optional<LayerEntry> Layers::entry(std::uint64_t handle) {
  std::lock_guard lock(registry_mutex_);
  auto it = registry_.find(handle);
  if (it == registry_.end()) return std::nullopt;
  return it->second;
}

bool Layers::is_managed(std::uint64_t handle) {
  std::lock_guard lock(registry_mutex_);
  return registry_.count(handle) > 0;
}

void Layers::set_wallpaper_window(std::uint64_t handle, bool on) {
  std::lock_guard lock(wallpaper_mutex_);
  if (on)
    wallpaper_.insert(handle);
  else
    wallpaper_.erase(handle);
}

bool Layers::is_wallpaper_window(std::uint64_t handle) {
  std::lock_guard lock(wallpaper_mutex_);
  return wallpaper_.count(handle) > 0;
}

std::uint64_t cached_current_token(App& app) {
  std::uint64_t token = app.layers().cached_token();
  // A token of 0 means not known, so a read that returns 0 is cached as 0 and read again on the
  // next call.
  if (token != 0) return token;
  token = current_desktop_token(app.platform().registry);
  app.layers().set_cached_token(token);
  return token;
}

void apply_window_state(App& app, const WindowStateRequest& request) {
  const auto handle = app.shell().native_handle(request.label);
  // Without a handle the style and entry steps are skipped, but the desktop step still runs and
  // can record a pending desktop.
  if (handle) apply_layer(app, *handle, request);

  // A window being peeked or floated stays in front whenever its state is applied.
  if (handle && is_floated(app, request.label)) float_handle(app.platform().windows, *handle);

  // Cleared before placing, so place_on_desktop can record a fresh pending desktop for a window
  // still without a handle.
  with_ui(app, [&](UiState& ui) { ui.pending_desktop.erase(request.label); });

  if (std::holds_alternative<Everywhere>(request.desktop)) {
    show_layer_window(app, request.label);
  } else if (auto* desktop = std::get_if<DesktopEntry>(&request.desktop)) {
    place_on_desktop(app, request, *desktop, handle);
  } else {
    hide_layer_window(app, request.label);
  }

  // Focus is asked only for a window that shows on this desktop; a failure leaves focus where it
  // was.
  if (request.focus && shows_here(request.desktop)) {
    try {
      app.shell().focus_window(request.label);
    } catch (...) {
      // The window keeps whatever focus it had.
    }
  }
}

void show_layer_window(App& app, const std::string& label) {
  const auto handle = app.shell().native_handle(label);
  if (!handle) return;
  const std::uint64_t current = cached_current_token(app);
  bool show = app.layers().with_registry([&](auto& registry) {
    LayerEntry& entry = entry_for(registry, *handle, label, LayerEntry{label, current, Layer::Normal, true});
    entry.shown = true;
    return visible_here(entry, current);
  });
  show_or_hide(app.platform().windows, *handle, show);
}

void hide_layer_window(App& app, const std::string& label) {
  const auto handle = app.shell().native_handle(label);
  if (!handle) return;
  app.layers().with_registry([&](auto& registry) {
    auto it = registry.find(*handle);
    if (it == registry.end()) return;
    // The entry is kept with shown false, so its desktop token survives until the window is shown
    // again.
    if (it->second.label == label)
      it->second.shown = false;
    else
      registry.erase(it);  // left by a window that had this id before
  });
  app.platform().windows.hide(*handle);
}

void float_window(App& app, const std::string& label) {
  if (auto handle = app.shell().native_handle(label)) float_handle(app.platform().windows, *handle);
}

void float_window_task(App& app, const std::string& label) {
  try {
    // The label is copied into the task, but app is captured by reference and must outlive the
    // posted call.
    app.shell().post_main([&app, label] { float_window(app, label); });
  } catch (...) {
    // The window stays in its layer.
  }
}

void forget_window(App& app, const std::string& label) {
  auto handles = app.layers().with_registry([&](auto& registry) {
    std::vector<std::uint64_t> gone;
    for (const auto& [handle, entry] : registry)
      if (entry.label == label) gone.push_back(handle);
    // Handles are gathered first and erased after the loop, so the map is not changed while it is
    // iterated.
    for (auto handle : gone) registry.erase(handle);
    return gone;
  });
  // Wallpaper marks are cleared after the registry lock is released, since the wallpaper set has
  // its own lock.
  for (auto handle : handles) app.layers().set_wallpaper_window(handle, false);
}

void forget_window(App& app, std::uint64_t handle) {
  // Erasing a handle that has no entry does nothing, so this may be called for any window.
  app.layers().with_registry([&](auto& registry) { registry.erase(handle); });
  app.layers().set_wallpaper_window(handle, false);
}

}  // namespace quova
