#pragma once
// One page command: its name, where it runs, and its body.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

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
  CommandResult(Json value) : answer_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: every body returns a Json
  static CommandResult compact_text(std::string text) {
    CommandResult result(nullptr);
    result.answer_.emplace<1>(std::move(text));
    return result;
  }
  // The compact JSON text of the answer.
  std::string take_text() && {
    if (auto* text = std::get_if<1>(&answer_)) return std::move(*text);
    return to_compact(std::get<0>(answer_));
  }

 private:
  std::variant<Json, std::string> answer_;
};

using CommandBody = std::function<CommandResult(const Call&)>;

struct Command {
  std::string_view name;
  Runs runs;
  CommandBody body;
};

}  // namespace quova
