#include "commands/dispatcher.h"

#include <memory>
#include <optional>
#include <string>

#include "commands/command_table.h"
#include "core/error.h"

namespace quova {

namespace {

constexpr std::size_t kShortestName = 4;
constexpr std::size_t kLongestName = 21;

Reply run_body(App& app, const Command& command, const Invocation& call) {
  try {
    Args args(call.command, call.args);
    return Reply::result(command.body(Call{app, args, call.caller}).take_text());
  } catch (const std::exception& e) {
    return Reply::error(error_text(e));
  }
}

// Calls about one record (a note, a board: the "id" argument) run in the
// order they arrived, so a page may send a save before the previous one has
// come back.
std::optional<std::string> record_lane(const Json& args) {
  if (!args.is_object()) return std::nullopt;
  auto id = args.find("id");
  if (id == args.end() || !id->is_string()) return std::nullopt;
  return id->get<std::string>();
}

}  // namespace

bool invoke_handler(App& app, Invocation call, Responder respond) {
  if (call.command.size() < kShortestName || call.command.size() > kLongestName) return false;
  const Command* command = find_command(call.command);
  if (!command) return false;

  if (command->runs == Runs::Sync) {
    respond(run_body(app, *command, call));
    return true;
  }
  auto shared = std::make_shared<Invocation>(std::move(call));
  // Counted from now, not from when a worker picks it up: a call still queued
  // has not settled either.
  auto tracked = app.page_calls().track(shared->caller);
  auto task = [&app, command, shared, tracked, respond = std::move(respond)] {
    respond(run_body(app, *command, *shared));
  };
  if (auto lane = record_lane(shared->args)) {
    app.call_lanes().run(*lane, std::move(task));
  } else {
    app.shell().run_async(std::move(task));
  }
  return true;
}

}  // namespace quova
