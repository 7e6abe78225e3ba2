#pragma once
// How many key presses a view has handed its page, so that the end of the
// program can wait for the page to have seen them all before it asks for the
// page's pending saves. The engine hands a page one key at a time and keeps
// the rest in a queue of its own, which a request to the page overtakes: on a
// busy machine the page was told to save while the last words typed were
// still in that queue, and the program ended without them.

#include <array>
#include <cstddef>
#include <cstdint>

namespace quova {

class KeyTally {
 public:
  // A press the view is about to hand on, by its server time and hardware key
  // code. A press its page did not use comes through the view a second time
  // (the toolkit's own bindings get their turn); that copy is not counted.
  void press(std::uint32_t time, std::uint16_t keycode);
  // The view shows a new document, which has seen no key yet.
  void restart();
  std::uint32_t handed() const { return handed_; }

 private:
  struct Press {
    std::uint32_t time = 0;
    std::uint16_t keycode = 0;
    bool operator==(const Press&) const = default;
  };
  // Longer than the engine's queue gets: a page a few seconds behind.
  static constexpr std::size_t kRemembered = 64;

  std::array<Press, kRemembered> recent_{};
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  std::uint32_t handed_ = 0;
};

}  // namespace quova
