/*
 * Grabs system-wide key chords on the X root window and runs a handler once per press. The
 * constructor installs a GDK filter that passes every X key press and release to on_key; a key
 * event that matches a grab is removed, and any other goes on to GTK. add turns a chord into a
 * keycode and modifier mask, refuses duplicates, and grabs it in every lock-key variant inside an
 * X error trap. clear and the destructor release all grabs, and the destructor then removes the
 * filter.
 */
#include "shell/gtk/global_keys.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include "core/error.h"

namespace quova {

namespace {

// Only these modifiers count when a press is matched, so a lock key being on changes nothing:
// Control plus Caps Lock masks down to ControlMask.
constexpr unsigned kChordModifiers = ControlMask | ShiftMask | Mod1Mask | Mod4Mask;
// Caps Lock and Num Lock must not stop a chord: each grab is made with every mix of them.
constexpr unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

GdkFilterReturn filter_keys(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  auto* event = static_cast<XEvent*>(xevent);
  if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
  bool ours = static_cast<GlobalKeys*>(self)->on_key(event->xkey.keycode, event->xkey.state, event->type == KeyPress);
  return ours ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

}  // namespace

GlobalKeys::GlobalKeys() {
  // Held keys then repeat as presses only, which on_key ignores.
  XkbSetDetectableAutoRepeat(x_display(), True, nullptr);
  gdk_window_add_filter(nullptr, filter_keys, this);
}

GlobalKeys::~GlobalKeys() {
  clear();
  gdk_window_remove_filter(nullptr, filter_keys, this);
}

void GlobalKeys::add(const std::string& chord, std::function<void()> on_press) {
  const KeyChord parsed = parse_key_chord(chord);
  Display* display = x_display();
  const KeySym keysym = XStringToKeysym(parsed.key.c_str());
  // XKeysymToKeycode gives 0 for a keysym absent from the keymap, so one check covers both an
  // unknown name and a missing key.
  const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
  if (keycode == 0) throw Error("no such key on this keyboard");
  Grab grab{chord, keycode, 0, std::move(on_press)};
  if (parsed.control) grab.modifiers |= ControlMask;
  if (parsed.alt) grab.modifiers |= Mod1Mask;
  if (parsed.shift) grab.modifiers |= ShiftMask;
  if (parsed.super) grab.modifiers |= Mod4Mask;

  // Two spellings of one chord are one key: the chord grabbed first keeps it.
  for (const Grab& held : grabs_) {
    if (held.keycode == grab.keycode && held.modifiers == grab.modifiers)
      throw Error("already used by another shortcut");
  }
  GdkDisplay* gdk_display = gdk_display_get_default();
  gdk_x11_display_error_trap_push(gdk_display);
  const Window root = gdk_x11_get_default_root_xwindow();
  for (unsigned locks : kLockVariants)
    XGrabKey(display, grab.keycode, grab.modifiers | locks, root, False, GrabModeAsync, GrabModeAsync);
  // XSync waits for the server's answers, so a BadAccess from any grab reaches the trap before it
  // is popped.
  XSync(display, False);
  if (gdk_x11_display_error_trap_pop(gdk_display) != 0) {
    // Releases whichever variants did succeed; the failed chord is never stored.
    ungrab(grab);
    throw Error("already taken by another program");
  }
  grabs_.push_back(std::move(grab));
}

void GlobalKeys::clear() {
  for (const Grab& grab : grabs_) ungrab(grab);
  grabs_.clear();
}

void GlobalKeys::ungrab(const Grab& grab) {
  GdkDisplay* gdk_display = gdk_display_get_default();
  gdk_x11_display_error_trap_push(gdk_display);
  const Window root = gdk_x11_get_default_root_xwindow();
  for (unsigned locks : kLockVariants) XUngrabKey(x_display(), grab.keycode, grab.modifiers | locks, root);
  XSync(x_display(), False);
  // Errors from ungrabbing variants that were never held are dropped.
  gdk_x11_display_error_trap_pop_ignored(gdk_display);
}

bool GlobalKeys::on_key(unsigned keycode, unsigned state, bool pressed) {
  for (Grab& grab : grabs_) {
    if (grab.keycode != keycode) continue;
    // A release counts only for a grab marked held, and its modifiers are not checked, so lifting
    // Control before the key still ends the hold.
    if (!pressed) {
      if (!grab.held) continue;
      grab.held = false;
      return true;
    }
    if ((state & kChordModifiers) != grab.modifiers) continue;
    // Repeated presses while held are swallowed without running the action again.
    if (std::exchange(grab.held, true)) return true;
    auto action = grab.on_press;  // the handler may change the grabs
    try {
      if (action) action();
    } catch (...) {
      // A shortcut's action has nobody to report to.
    }
    // Returns at once, because the action may have changed grabs_ and left the loop's reference
    // invalid.
    return true;
  }
  return false;
}

}  // namespace quova
