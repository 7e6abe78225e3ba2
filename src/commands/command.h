#pragma once
// One page command: its name, where it runs, and its body.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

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

// What a body answers: a JSON value, or the compact JSON text of one that the
// body wrote itself (a long list, cheaper written straight from its rows than
// through a tree of values).
class CommandResult {
 public:
  CommandResult(Json value) : value_(std::move(value)) {}  // NOLINT: every body returns a Json
  static CommandResult compact_text(std::string text) {
    CommandResult result(nullptr);
    result.text_ = std::move(text);
    result.written_ = true;
    return result;
  }
  // The compact JSON text of the answer.
  std::string take_text() && { return written_ ? std::move(text_) : to_compact(value_); }

 private:
  Json value_;
  std::string text_;
  bool written_ = false;
};

using CommandBody = std::function<CommandResult(const Call&)>;

struct Command {
  std::string_view name;
  Runs runs;
  CommandBody body;
};

}  // namespace quova
