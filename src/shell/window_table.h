#pragma once
// The shell's record of its windows, kept current by the main thread's signal
// handlers, so any thread can ask about a window without touching the toolkit.
//
// Each window has an id of its own: a label closed and opened again names a new
// window, and late news of the old one must not change the new one's record.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace quova {

struct WindowRecord {
  std::uint64_t id = 0;
  bool placed = false;          // a first position has been seen
  PhysicalPoint position;       // outer, physical pixels
  double scale = 1.0;
  bool focused = false;
  std::optional<std::uint64_t> handle;
  std::optional<std::string> monitor;
};

class WindowTable {
 public:
  // Registers a new window under `label`; returns its id, or none when the label is taken.
  std::optional<std::uint64_t> add(const std::string& label);
  // Forgets the window under `label` whatever its id; returns the id it had.
  std::optional<std::uint64_t> forget(std::string_view label);
  // Forgets the window only when `label` still names window `id`.
  bool remove(std::string_view label, std::uint64_t id);

  bool has(std::string_view label);
  bool is_current(std::string_view label, std::uint64_t id);
  std::vector<std::string> labels();  // in the order they were opened
  std::optional<WindowRecord> find(std::string_view label);

  // The position asked for at creation, answered until the window is first placed.
  void preset_position(std::string_view label, std::uint64_t id, PhysicalPoint position);
  // Records the window's outer position; true when it really moved: a change
  // from an earlier position (the first placement is no move).
  bool set_position(std::string_view label, std::uint64_t id, PhysicalPoint position);
  // A window that takes the focus takes it from every other one.
  void set_focused(std::string_view label, std::uint64_t id, bool focused);
  void set_scale(std::string_view label, std::uint64_t id, double scale);
  void set_handle(std::string_view label, std::uint64_t id, std::optional<std::uint64_t> handle);
  void set_monitor(std::string_view label, std::uint64_t id, std::optional<std::string> monitor);

 private:
  WindowRecord* current(std::string_view label, std::uint64_t id);

  std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::map<std::string, WindowRecord, std::less<>> windows_;
  std::vector<std::string> order_;
};

}  // namespace quova
