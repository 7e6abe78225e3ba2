#pragma once
// Peek: every note and board window showing on this desktop comes in front of
// all other windows at once, whatever its layer, and goes back with the next
// peek or once the keyboard focus has left them all. The same focus check ends
// the floats of single windows (reveals, new notes, drags).

#include <chrono>

#include "commands/command.h"
#include "core/app.h"

namespace quova {

// How long after a window of ours loses the focus the check looks where it went:
// long enough for the focus to arrive at another of our windows.
inline constexpr std::chrono::milliseconds kFocusCheckDelay{200};

// Any thread: starts a peek when none is on, ends the one that is on. The
// decision is taken on the main thread when the toggle runs there, so presses
// in quick succession alternate however fast they come.
void toggle_peek(App& app);
// Main thread: floats every visible managed window of this desktop and gives the
// first of them the focus. Nothing is on when no window qualifies.
void start_peek(App& app);
// Any thread: puts every peeked window back into its layer.
void end_peek(App& app);
// Any thread: ends every float of a single window.
void end_all_reveals(App& app);
// Any thread: when none of our note and board windows has the focus, ends the
// peek and every float. Nothing while a window is dragged: the window manager
// has the keyboard then, and the drag's end checks again.
void peek_focus_check(App& app);

namespace peek_commands {
Json peek(const Call& call);
// Answers the board page's call after a string is tied; it has no effect.
Json haptic(const Call& call);
}  // namespace peek_commands

}  // namespace quova
