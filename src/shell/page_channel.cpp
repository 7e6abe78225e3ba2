#include "shell/page_channel.h"

#include <algorithm>
#include <atomic>
#include <cstring>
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

  void answer(Reply reply) {
    if (answered_.exchange(true)) return;
    sink_(reply_text(std::move(reply)));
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
  Responder respond = [pending](Reply reply) { pending->answer(std::move(reply)); };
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

std::string reply_text(Reply reply) {
  if (!reply.ok) return error_json(reply.body);
  if (reply.body.empty()) return R"({"ok":null})";
  std::string text = std::move(reply.body);
  text.insert(0, R"({"ok":)");
  text += '}';
  return text;
}

namespace {

// The code point of the UTF-8 sequence at `at` of `bytes` (moved past it), or
// U+FFFD for a byte that starts no sequence, a cut or overlong one, or a surrogate.
char32_t next_code_point(std::string_view bytes, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4
                             : lead >= 0xE0               ? (lead <= 0xEF ? 3 : 0)
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                                                            : 0;
  if (length == 0 || at + length > bytes.size()) {
    ++at;
    return 0xFFFD;
  }
  char32_t code = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++at;
    return 0xFFFD;
  }
  at += length;
  return code;
}

bool beyond_ascii(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// The escape's length for the code point: one \uXXXX, or a pair of them.
std::size_t escape_length(char32_t code) { return code < 0x10000 ? 6 : 12; }

char* write_unit(char* out, char32_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  *out++ = '\\';
  *out++ = 'u';
  for (int shift = 12; shift >= 0; shift -= 4) *out++ = kHex[(unit >> shift) & 0xF];
  return out;
}

char* write_escape(char* out, char32_t code) {
  if (code < 0x10000) return write_unit(out, code);
  out = write_unit(out, 0xD800 + ((code - 0x10000) >> 10));
  return write_unit(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
}

}  // namespace

// In place: a first walk sizes the escaped text, the text moves to the end of
// its grown buffer, and a second walk writes it escaped from the front. Every
// escape is longer than what it replaces, so the writing never overtakes the
// reading; a reply of megabytes needs no second buffer of fresh memory.
std::string ascii_json(std::string text) {
  const auto first = static_cast<std::size_t>(std::find_if(text.begin(), text.end(), beyond_ascii) - text.begin());
  if (first == text.size()) return text;
  std::size_t grown = first;
  for (std::size_t at = first; at < text.size();) {
    if (!beyond_ascii(text[at])) {
      ++grown;
      ++at;
      continue;
    }
    grown += escape_length(next_code_point(text, at));
  }
  const std::size_t size = text.size();
  const std::size_t shift = grown - size;
  text.resize(grown);
  std::memmove(text.data() + first + shift, text.data() + first, size - first);
  const std::string_view rest(text.data() + shift, grown - shift);  // the text as it was, from byte 0
  char* out = text.data() + first;
  for (std::size_t at = first; at < rest.size();) {
    if (!beyond_ascii(rest[at])) {
      *out++ = rest[at++];
      continue;
    }
    out = write_escape(out, next_code_point(rest, at));
  }
  return text;
}

std::string bootstrap_script(const std::string& key, const std::string& label) {
  Json boot{{"key", key}, {"label", label}};
  return "window.__QUOVA__ = " + boot.dump(-1, ' ', true, Json::error_handler_t::replace) + ";";
}

}  // namespace quova
