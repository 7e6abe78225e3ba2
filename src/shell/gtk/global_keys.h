#pragma once
// System-wide key chords grabbed on the X root window. Main thread only;
// each handler runs on the main thread once per press (held keys do not repeat).

#include <functional>
#include <string>
#include <vector>

#include "shell/key_chord.h"

namespace quova {

class GlobalKeys {
 public:
  GlobalKeys();
  ~GlobalKeys();
  GlobalKeys(const GlobalKeys&) = delete;
  GlobalKeys& operator=(const GlobalKeys&) = delete;

  // Throws Error with the reason when the chord is invalid, names no key of
  // this keyboard, or another program or an earlier add holds it.
  void add(const std::string& chord, std::function<void()> on_press);
  void clear();

  // A key event from the X event filter; true when it was one of ours.
  bool on_key(unsigned keycode, unsigned state, bool pressed);

 private:
  struct Grab {
    std::string chord;
    unsigned keycode = 0;
    unsigned modifiers = 0;
    std::function<void()> on_press;
    bool held = false;
  };
  void ungrab(const Grab& grab);

  std::vector<Grab> grabs_;
};

}  // namespace quova
