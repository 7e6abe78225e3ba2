#pragma once
// Process-wide window layer state and the operations on it: the registry of
// managed windows (by native handle), the set of wallpaper windows, the cached
// current desktop token and the desktop-focused flag; applying a window's
// layer and desktop, showing, hiding and floating managed windows.
//
// Locks: the registry and the wallpaper set each have a lock of their own. No
// window call is made while one of them, or the Core's window-state lock, is
// held: decisions are taken under a lock, window calls follow its release.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktops/desktops.h"
#include "model/records.h"

namespace quova {

class App;

struct LayerEntry {
  std::string label;        // the window it belongs to: native ids are reused
  std::uint64_t token = 0;  // desktop token of its desktop; 0 = every desktop
  Layer layer = Layer::Normal;
  bool shown = false;  // meant to be visible on its desktop
  bool operator==(const LayerEntry&) const = default;
};

// True when the entry belongs on every desktop or on the one with `current_token`.
bool visible_here(const LayerEntry& entry, std::uint64_t current_token);

enum class Restack { None, Raise, Lower };

// How the window manager is asked to hold a window of a layer. Wallpaper
// windows sit below every window, except while the desktop itself is in front:
// then they may rise above the others.
struct LayerHints {
  bool keep_above = false;
  bool keep_below = false;
  Restack restack = Restack::None;
  bool operator==(const LayerHints&) const = default;
};
LayerHints layer_hints(Layer layer, bool desktop_focused);

class Layers {
 public:
  Layers() = default;
  Layers(const Layers&) = delete;
  Layers& operator=(const Layers&) = delete;

  // --- the registry (any thread)
  std::optional<LayerEntry> entry(std::uint64_t handle);
  bool is_managed(std::uint64_t handle);
  // Runs f(std::map<handle, LayerEntry>&) under the registry lock. f makes no window call.
  template <class F>
  decltype(auto) with_registry(F&& f) {
    std::lock_guard lock(registry_mutex_);
    return std::forward<F>(f)(registry_);
  }

  // --- the wallpaper set (any thread)
  void set_wallpaper_window(std::uint64_t handle, bool on);
  bool is_wallpaper_window(std::uint64_t handle);

  // --- the current desktop token; 0 = not known yet
  std::uint64_t cached_token() const { return current_token_.load(); }
  void set_cached_token(std::uint64_t token) { current_token_.store(token); }

  // --- the foreground is the desktop (main thread)
  bool desktop_focused() const { return desktop_focused_.load(); }
  void set_desktop_focused(bool focused) { desktop_focused_.store(focused); }

 private:
  std::mutex registry_mutex_;
  std::map<std::uint64_t, LayerEntry> registry_;
  std::mutex wallpaper_mutex_;
  std::set<std::uint64_t> wallpaper_;
  std::atomic<std::uint64_t> current_token_{0};
  std::atomic<bool> desktop_focused_{false};
};

// The cached current desktop token, read from the desktops and cached when it
// is not known yet.
std::uint64_t cached_current_token(App& app);

// What post_window_state hands to the main thread for one window.
struct WindowStateRequest {
  std::string label;
  WindowDesktop desktop;
  Layer layer = Layer::Normal;  // already resolved (a note without one: the default layer)
  bool focus = false;
};

// Main thread: the window's style, layer, registry entry, float, pending
// desktop, visibility and focus, in that order.
void apply_window_state(App& app, const WindowStateRequest& request);
// Main thread: mark the window shown (and show it when it belongs here) or not
// shown (and hide it). Nothing for a window without a native handle.
void show_layer_window(App& app, const std::string& label);
void hide_layer_window(App& app, const std::string& label);
// Main thread: in front of every window (keep-below off, then keep-above on).
void float_window(App& app, const std::string& label);
// Any thread: posts float_window for the label.
void float_window_task(App& app, const std::string& label);

// Any thread: the window is gone (closed, or destroyed any other way); its
// registry entry and wallpaper mark go, so a reused native id starts afresh.
void forget_window(App& app, const std::string& label);
void forget_window(App& app, std::uint64_t handle);

}  // namespace quova
