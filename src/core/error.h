#pragma once
// Errors carry a chain of messages, outermost context first. A failed command
// hands its page the chain joined by ": " (error_text), e.g.
// "opening database: unable to open database file".

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace quova {

class Error : public std::exception {
 public:
  explicit Error(std::string message);

  // An error that puts `context` over `cause`, keeping the cause's own chain.
  static Error wrap(std::string context, const std::exception& cause);

  const std::vector<std::string>& chain() const { return chain_; }
  // The whole chain joined by ": ", with its full length: a message may hold a
  // NUL (an id given by a page), which what() would cut short.
  const std::string& text() const noexcept { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

 protected:
  explicit Error(std::vector<std::string> chain);

 private:
  std::vector<std::string> chain_;
  std::string text_;
};

// The text a failed command answers with: the whole chain of an Error, or
// what() of any other exception.
std::string error_text(const std::exception& e);

// Runs f; an exception escaping it is rethrown as an Error with `context` over it.
template <class F>
auto with_context(std::string context, F&& f) -> decltype(f()) {
  try {
    return std::forward<F>(f)();
  } catch (const std::exception& e) {
    throw Error::wrap(std::move(context), e);
  }
}

}  // namespace quova
