#pragma once
// Ending the program without losing what its windows still hold: the writing a
// page has not sent yet, and the place of a window moved a moment ago.

#include <chrono>
#include <optional>

#include "core/app.h"

namespace quova {

// What the pages are asked before the program ends: send every pending save.
inline constexpr std::string_view kFlushSavesRequest = "flush-saves";
// The longest the program waits for that before it ends all the same.
inline constexpr std::chrono::milliseconds kEndFlushLimit{2000};
// The same while a window holds input for a page still to come: a note woken
// under the user's hands may first have to load the web engine and start its
// process, which took up to 12 s on a machine loaded with four times the work
// it has cores (bench/README.md), and then take the keys one by one.
inline constexpr std::chrono::milliseconds kEndFlushLimitForHeldInput{20000};

// Writes the places still waiting for their save, asks every page for its
// pending saves and waits until the pages have answered and every page call
// has finished, or until `deadline` (`deadline_for_held_input` when a page is
// still to take input held for it then). Blocks: never call it on the main
// thread, which carries the pages' answers and calls. True when all came in time.
bool flush_before_end(App& app, std::chrono::steady_clock::time_point deadline,
                      std::optional<std::chrono::steady_clock::time_point> deadline_for_held_input = std::nullopt);

// The way out (the tray's Quit, the end of the session): flush_before_end on a
// timer thread, bounded by kEndFlushLimit (or kEndFlushLimitForHeldInput), then
// exit with 0. Called again while that runs, it does nothing.
void end_program(App& app);

}  // namespace quova
