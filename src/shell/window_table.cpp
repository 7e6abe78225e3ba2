/*
 * Keeps a mutex-guarded map from label to WindowRecord, plus a vector of labels in opening order;
 * add, forget and remove keep the two in step. Each record gets an id from a counter that starts
 * at 1. Every setter goes through current(), which answers only while the label still names that
 * id, so news for a closed window whose label was reused is dropped. Readers get copies from find
 * and labels, never pointers into the map.
 */
#include "shell/window_table.h"

#include <algorithm>

namespace quova {

std::optional<std::uint64_t> WindowTable::add(const std::string& label) {
  std::lock_guard lock(mutex_);
  // A duplicate label is refused before an id is drawn, so next_id_ advances only on success.
  if (windows_.count(label)) return std::nullopt;
  WindowRecord record;
  // Ids are not reused: if "a" got 1 and is forgotten, adding "a" again gives 2.
  record.id = next_id_++;
  windows_.emplace(label, record);
  order_.push_back(label);
  return record.id;
}

std::optional<std::uint64_t> WindowTable::forget(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  std::uint64_t id = it->second.id;
  windows_.erase(it);
  // add lets a label into order_ only once, so this erase removes its single entry.
  order_.erase(std::remove(order_.begin(), order_.end(), label), order_.end());
  return id;
}

bool WindowTable::remove(std::string_view label, std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  // A wrong id leaves the record as it was and reports false.
  if (it == windows_.end() || it->second.id != id) return false;
  windows_.erase(it);
  order_.erase(std::remove(order_.begin(), order_.end(), label), order_.end());
  return true;
}

bool WindowTable::has(std::string_view label) {
  std::lock_guard lock(mutex_);
  return windows_.find(label) != windows_.end();
}

bool WindowTable::is_current(std::string_view label, std::uint64_t id) {
  std::lock_guard lock(mutex_);
  return current(label, id) != nullptr;
}

std::vector<std::string> WindowTable::labels() {
  std::lock_guard lock(mutex_);
  // A copy is returned, so the caller can go through it after the lock is released.
  return order_;
}

std::optional<WindowRecord> WindowTable::find(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

void WindowTable::preset_position(std::string_view label, std::uint64_t id, PhysicalPoint position) {
  std::lock_guard lock(mutex_);
  // Once the window is placed, presets are ignored, so a position it actually reported is never
  // overwritten.
  if (WindowRecord* record = current(label, id); record && !record->placed) record->position = position;
}

bool WindowTable::set_position(std::string_view label, std::uint64_t id, PhysicalPoint position) {
  std::lock_guard lock(mutex_);
  WindowRecord* record = current(label, id);
  if (!record) return false;
  // The first call gives false because placed is still false. After placing at (10,10), (10,10)
  // gives false and (20,10) gives true.
  bool moved = record->placed && !(record->position == position);
  record->placed = true;
  record->position = position;
  return moved;
}

void WindowTable::set_focused(std::string_view label, std::uint64_t id, bool focused) {
  std::lock_guard lock(mutex_);
  WindowRecord* record = current(label, id);
  if (!record) return;
  if (focused)
    for (auto& [other, r] : windows_) r.focused = false;
  record->focused = focused;
}

void WindowTable::set_scale(std::string_view label, std::uint64_t id, double scale) {
  std::lock_guard lock(mutex_);
  if (WindowRecord* record = current(label, id)) record->scale = scale;
}

void WindowTable::set_handle(std::string_view label, std::uint64_t id, std::optional<std::uint64_t> handle) {
  std::lock_guard lock(mutex_);
  if (WindowRecord* record = current(label, id)) record->handle = handle;
}

void WindowTable::set_monitor(std::string_view label, std::uint64_t id, std::optional<std::string> monitor) {
  std::lock_guard lock(mutex_);
  if (WindowRecord* record = current(label, id)) record->monitor = std::move(monitor);
}

// Callers hold mutex_. The pointer stays valid while they hold it, because map nodes stay put
// until they are erased.
WindowRecord* WindowTable::current(std::string_view label, std::uint64_t id) {
  auto it = windows_.find(label);
  if (it == windows_.end() || it->second.id != id) return nullptr;
  return &it->second;
}

}  // namespace quova
