#pragma once
// One running instance per user: a lock file held for the life of the process
// plus a local socket beside it. A later start finds the lock taken, hands its
// arguments and working folder over through the socket and ends; the running
// instance hears of it on a thread of its own. No session bus is needed.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quova {

struct StartRequest {
  std::vector<std::string> args;
  std::filesystem::path cwd;
  bool operator==(const StartRequest&) const = default;
};

class SingleInstance {
 public:
  enum class HandOver { heard, unanswered };

  // Takes the lock "<app_id>.lock" in `dir` (created when missing) and opens the
  // socket "<app_id>.sock" beside it. When another process holds the lock, hands
  // `self` over to it and returns nullptr: the caller should end at once, and
  // `outcome` tells whether the running instance took the request. An instance
  // that ends meanwhile leaves the lock to this one. Throws Error when the lock
  // cannot be taken for any other reason.
  static std::unique_ptr<SingleInstance> claim(const std::filesystem::path& dir, const std::string& app_id,
                                               const StartRequest& self, HandOver* outcome = nullptr);

  // Starts hearing later starts; `on_start` runs on the listening thread.
  void listen(std::function<void(StartRequest)> on_start);
  ~SingleInstance();  // stops listening and gives up the lock

  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

 private:
  SingleInstance(int lock_fd, int listen_fd, std::filesystem::path socket_path);
  void serve(std::function<void(StartRequest)> on_start);

  int lock_fd_;
  int listen_fd_;  // -1 when the socket could not be opened
  int wake_fds_[2] = {-1, -1};
  std::filesystem::path socket_path_;
  std::thread thread_;
};

// The message a later start sends, and its reading (none when unreadable).
std::string encode_start_request(const StartRequest& request);
std::optional<StartRequest> decode_start_request(const std::string& text);

}  // namespace quova
