#pragma once
// One page command: its name, where it runs, and its body.

#include <functional>
#include <string>
#include <string_view>

#include "commands/args.h"
#include "core/app.h"

namespace quova {

enum class Runs {
  Sync,   // inside the dispatcher, on the thread that delivered the call (the main thread)
  Async,  // as a task on the worker pool
};

// What a body gets: the application, its arguments, and the calling window's label.
struct Call {
  App& app;
  const Args& args;
  const std::string& caller;
};

using CommandBody = std::function<Json(const Call&)>;

struct Command {
  std::string_view name;
  Runs runs;
  CommandBody body;
};

}  // namespace quova
