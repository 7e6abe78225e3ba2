/*
 * Builds an Error's chain and joins it into text once, at construction. wrap copies an inner
 * Error's chain part by part, so nested contexts stay separate messages.
 */
#include "core/error.h"

namespace quova {

namespace {
std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    // The separator goes only between parts: {"a", "b"} gives "a: b".
    if (!out.empty()) out += ": ";
    out += p;
  }
  return out;
}
}  // namespace

Error::Error(std::string message) : Error(std::vector<std::string>{std::move(message)}) {}

Error::Error(std::vector<std::string> chain) : chain_(std::move(chain)), text_(join(chain_)) {}

Error Error::wrap(std::string context, const std::exception& cause) {
  std::vector<std::string> chain{std::move(context)};
  // Wrapping an Error whose chain is {"opening database", "busy"} in "saving" gives {"saving",
  // "opening database", "busy"}, not one merged message.
  if (auto* inner = dynamic_cast<const Error*>(&cause)) {
    chain.insert(chain.end(), inner->chain().begin(), inner->chain().end());
  } else {
    chain.emplace_back(cause.what());
  }
  return Error(std::move(chain));
}

std::string error_text(const std::exception& e) {
  if (auto* error = dynamic_cast<const Error*>(&e)) return error->text();
  return e.what();
}

}  // namespace quova
