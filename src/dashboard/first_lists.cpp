#include "dashboard/first_lists.h"

#include <algorithm>

#include "commands/command_table.h"

namespace quova {

namespace {

// Set on the threads that write replies ahead: they run a command's body as
// the command table has it, which would otherwise ask for the reply being written.
thread_local bool writing_ahead = false;

bool finished(const std::future<std::string>& reply) {
  return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The reply the command's body gives a page that calls it with no arguments.
std::string reply_of(App& app, const Command& command, const std::string& caller) {
  writing_ahead = true;
  const Json none;
  const Args args(std::string(command.name), none);
  return command.body(Call{app, args, caller}).take_text();
}

}  // namespace

FirstLists::~FirstLists() {
  // Writers still running reach the program through `app`: they end first.
  drop();
  for (auto& reply : dropped_) reply.wait();
}

FirstLists::Sources FirstLists::sources_now(App& app) {
  Sources sources;
  sources.changes = app.core().with_db([](Connection& conn) { return conn.total_changes(); });
  sources.desktops = read_desktop_list(app.platform().registry);
  return sources;
}

void FirstLists::prepare(App& app, const std::string& caller, const std::vector<std::string>& commands) {
  Batch batch;
  try {
    // Read before any row is: a row written while the lists are written moves it.
    batch.sources = sources_now(app);
  } catch (const std::exception&) {
    return;  // the page's own calls will meet and report the same failure
  }
  batch.caller = caller;
  for (const std::string& name : commands) {
    const Command* command = find_command(name);
    if (!command) continue;
    try {
      batch.replies.emplace(name, std::async(std::launch::async, [&app, command, caller] {
                                    return reply_of(app, *command, caller);
                                  }));
    } catch (const std::system_error&) {
      // No thread to write it on: the page's call makes it, as it always did.
    }
  }
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    drop_batch();
    generation = batch.generation = ++generations_;
    batch_ = std::move(batch);
  }
  app.shell().run_after(kKeptFor, [this, generation] { expire(generation); });
}

std::optional<std::string> FirstLists::take(App& app, const std::string& caller, std::string_view command) {
  if (writing_ahead) return std::nullopt;
  std::future<std::string> reply;
  Sources sources;
  {
    std::lock_guard lock(mutex_);
    if (!batch_ || batch_->caller != caller) return std::nullopt;
    auto it = batch_->replies.find(command);
    if (it == batch_->replies.end()) return std::nullopt;
    reply = std::move(it->second);
    sources = batch_->sources;
    batch_->replies.erase(it);
    if (batch_->replies.empty()) batch_.reset();
  }
  try {
    // Waited for even when it turns out stale: its writer must not outlive the batch unseen.
    std::string text = reply.get();
    if (!(sources_now(app) == sources)) return std::nullopt;
    return text;
  } catch (const std::exception&) {
    return std::nullopt;  // the call made afresh reports its own failure
  }
}

void FirstLists::drop() {
  std::lock_guard lock(mutex_);
  drop_batch();
}

void FirstLists::wait_written() {
  std::lock_guard lock(mutex_);
  if (batch_) {
    for (auto& [name, reply] : batch_->replies) reply.wait();
  }
}

void FirstLists::expire(std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  if (batch_ && batch_->generation == generation) drop_batch();
  std::erase_if(dropped_, finished);
}

void FirstLists::drop_batch() {
  if (batch_) {
    for (auto& [name, reply] : batch_->replies) dropped_.push_back(std::move(reply));
    batch_.reset();
  }
  // A finished writer's text goes with it; one still writing is kept to be waited for.
  std::erase_if(dropped_, finished);
}

CommandBody answered_ahead_or(std::string_view command, CommandBody body) {
  return [command, body = std::move(body)](const Call& call) -> CommandResult {
    if (auto text = call.app.first_lists().take(call.app, call.caller, command))
      return CommandResult::compact_text(std::move(*text));
    return body(call);
  };
}

}  // namespace quova
