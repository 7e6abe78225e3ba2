#pragma once
// The native end of the page channel: reads a page's call message, checks the
// per-run key, routes the call to the shell's own functions ("shell:...") or to
// the installed command handler, and turns the answer into the reply text the
// page's bridge reads: {"ok":RESULT} or {"error":"TEXT"}.
//
// Knows nothing of the web view: the caller's label comes from the view the
// message arrived on, and `answer` carries the reply back to it. Thread-safe.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace quova {

// One of the shell's own page functions: answers through the responder, at
// once or later, from any thread.
using ShellFunction = std::function<void(const std::string& caller, const Json& args, Responder respond)>;
// Delivers the reply text to the calling page; called exactly once per call.
using AnswerSink = std::function<void(std::string reply_text)>;

inline constexpr std::string_view kShellPrefix = "shell:";

class PageChannel {
 public:
  explicit PageChannel(std::string key);

  const std::string& key() const { return key_; }
  void set_handler(InvokeHandler handler);
  void add_shell_function(std::string name, ShellFunction function);

  // One call message from the page of window `caller`.
  void receive(const std::string& caller, std::string_view message, AnswerSink answer);

 private:
  void route(Invocation call, Responder respond);

  const std::string key_;
  std::mutex mutex_;
  InvokeHandler handler_;
  std::map<std::string, ShellFunction, std::less<>> shell_functions_;
};

// {"ok":RESULT} or {"error":"TEXT"}, compact. A result is wrapped in its own
// buffer where it has room, not copied: a list of thousands of notes is megabytes.
std::string reply_text(Reply reply);

// The JSON text with every character beyond ASCII written as a \u escape (a
// pair of them beyond the basic plane); bytes that are not UTF-8 read as
// U+FFFD. Outside strings JSON holds only ASCII, so the value is unchanged, and
// a script engine keeps a text of ASCII at a byte a character: half the memory
// and half the copying of a reply that carries one accented letter.
std::string ascii_json(std::string text);

// The user script that runs before any script of the page and tells it the key
// and its window's label.
std::string bootstrap_script(const std::string& key, const std::string& label);

}  // namespace quova
