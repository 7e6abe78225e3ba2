#include "shell/page_channel.h"

#include <atomic>
#include <memory>

#include "core/error.h"
#include "model/json_read.h"
#include "shell/invoke_key.h"

namespace quova {

namespace {

const char* const kInvalidKey = "invalid invoke key";
const char* const kInvalidMessage = "invalid call message";
const char* const kNoAnswer = "the call ended without an answer";

std::string error_json(const std::string& text) {
  return Json{{"error", text}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Guards one call: the first reply wins, later ones are dropped, and a call that
// loses every responder without an answer still answers, so no page promise is
// left pending for ever.
class PendingCall {
 public:
  explicit PendingCall(AnswerSink sink) : sink_(std::move(sink)) {}
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;
  ~PendingCall() { answer(Reply::error(kNoAnswer)); }

  void answer(const Reply& reply) {
    if (answered_.exchange(true)) return;
    sink_(reply_text(reply));
  }
  bool answered() const { return answered_; }

 private:
  AnswerSink sink_;
  std::atomic<bool> answered_{false};
};

}  // namespace

PageChannel::PageChannel(std::string key) : key_(std::move(key)) {}

void PageChannel::set_handler(InvokeHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void PageChannel::add_shell_function(std::string name, ShellFunction function) {
  std::lock_guard lock(mutex_);
  shell_functions_[std::move(name)] = std::move(function);
}

void PageChannel::receive(const std::string& caller, std::string_view message, AnswerSink answer) {
  Json call;
  try {
    call = parse_json_text(message, RepeatedKeys::last_wins);
  } catch (const std::exception&) {
    return answer(error_json(kInvalidMessage));
  }
  if (!call.is_object()) return answer(error_json(kInvalidMessage));
  auto key = call.find("key");
  if (key == call.end() || !key->is_string() || !invoke_key_matches(key_, key->get_ref<const std::string&>()))
    return answer(error_json(kInvalidKey));
  auto cmd = call.find("cmd");
  if (cmd == call.end() || !cmd->is_string()) return answer(error_json(kInvalidMessage));
  auto args = call.find("args");

  auto pending = std::make_shared<PendingCall>(std::move(answer));
  Responder respond = [pending](Reply reply) { pending->answer(reply); };
  Invocation invocation{cmd->get<std::string>(), args == call.end() ? Json(nullptr) : std::move(*args), caller};
  try {
    route(std::move(invocation), std::move(respond));
  } catch (const std::exception& e) {
    pending->answer(Reply::error(error_text(e)));
  } catch (...) {
    pending->answer(Reply::error("unknown error"));
  }
}

void PageChannel::route(Invocation call, Responder respond) {
  const std::string not_found = "Command " + call.command + " not found";
  if (call.command.starts_with(kShellPrefix)) {
    ShellFunction function;
    {
      std::lock_guard lock(mutex_);
      if (auto it = shell_functions_.find(call.command); it != shell_functions_.end()) function = it->second;
    }
    if (!function) return respond(Reply::error(not_found));
    return function(call.caller, call.args, std::move(respond));
  }
  InvokeHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = handler_;
  }
  if (!handler || !handler(std::move(call), respond)) respond(Reply::error(not_found));
}

std::string reply_text(const Reply& reply) {
  if (!reply.ok) return error_json(reply.body);
  return "{\"ok\":" + (reply.body.empty() ? std::string("null") : reply.body) + "}";
}

std::string bootstrap_script(const std::string& key, const std::string& label) {
  Json boot{{"key", key}, {"label", label}};
  return "window.__QUOVA__ = " + boot.dump(-1, ' ', true, Json::error_handler_t::replace) + ";";
}

}  // namespace quova
