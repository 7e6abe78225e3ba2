#include "shell/single_instance.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/error.h"
#include "model/record_json.h"

namespace quova {

namespace {

constexpr std::size_t kMaxMessage = 1 << 20;
constexpr int kConnectTries = 40;

std::optional<sockaddr_un> address_of(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

void write_all(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// The running instance may hold the lock a moment before its socket listens.
void hand_over(const std::filesystem::path& socket_path, const StartRequest& self) {
  auto address = address_of(socket_path);
  if (!address) return;
  for (int attempt = 0; attempt < kConnectTries; ++attempt) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&*address), sizeof(*address)) == 0) {
      write_all(fd, encode_start_request(self));
      ::shutdown(fd, SHUT_WR);
      char ack;
      while (::recv(fd, &ack, 1, 0) > 0) {
      }
      ::close(fd);
      return;
    }
    ::close(fd);
    ::usleep(50 * 1000);
  }
}

int open_listener(const std::filesystem::path& socket_path) {
  auto address = address_of(socket_path);
  if (!address) return -1;
  ::unlink(socket_path.c_str());  // left by an instance that died; we hold the lock now
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  mode_t old_mask = ::umask(0077);
  int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&*address), sizeof(*address));
  ::umask(old_mask);
  if (bound != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool from_same_user(int fd) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == ::geteuid();
}

std::optional<std::string> read_message(int fd) {
  timeval limit{2, 0};  // a client that stalls must not stall later starts
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  std::string message;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return message;
    message.append(buffer, static_cast<std::size_t>(n));
    if (message.size() > kMaxMessage) return std::nullopt;
  }
}

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::filesystem::path& dir, const std::string& app_id,
                                                      const StartRequest& self) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const auto lock_path = dir / (app_id + ".lock");
  const auto socket_path = dir / (app_id + ".sock");
  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd < 0) throw Error("opening " + lock_path.string() + ": " + std::strerror(errno));
  while (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    ::close(lock_fd);
    if (error != EWOULDBLOCK) throw Error("locking " + lock_path.string() + ": " + std::strerror(error));
    hand_over(socket_path, self);
    return nullptr;
  }
  int listen_fd = open_listener(socket_path);
  return std::unique_ptr<SingleInstance>(new SingleInstance(lock_fd, listen_fd, socket_path));
}

SingleInstance::SingleInstance(int lock_fd, int listen_fd, std::filesystem::path socket_path)
    : lock_fd_(lock_fd), listen_fd_(listen_fd), socket_path_(std::move(socket_path)) {
  if (::pipe2(wake_fds_, O_CLOEXEC) != 0) wake_fds_[0] = wake_fds_[1] = -1;
}

SingleInstance::~SingleInstance() {
  if (wake_fds_[1] >= 0) {
    char stop = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_fds_[1], &stop, 1);
  }
  if (thread_.joinable()) thread_.join();
  for (int fd : wake_fds_)
    if (fd >= 0) ::close(fd);
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    ::unlink(socket_path_.c_str());
  }
  ::close(lock_fd_);
}

void SingleInstance::listen(std::function<void(StartRequest)> on_start) {
  if (listen_fd_ < 0 || wake_fds_[0] < 0 || thread_.joinable()) return;
  thread_ = std::thread([this, on_start = std::move(on_start)] { serve(on_start); });
}

void SingleInstance::serve(std::function<void(StartRequest)> on_start) {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_fds_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::optional<StartRequest> request;
    if (from_same_user(client))
      if (auto message = read_message(client)) request = decode_start_request(*message);
    ::close(client);
    if (request) {
      try {
        on_start(std::move(*request));
      } catch (...) {
        // The running instance carries on whatever the callback met.
      }
    }
  }
}

std::string encode_start_request(const StartRequest& request) {
  Json message{{"args", request.args}, {"cwd", request.cwd.string()}};
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<StartRequest> decode_start_request(const std::string& text) {
  Json message = Json::parse(text, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return std::nullopt;
  auto args = message.find("args");
  auto cwd = message.find("cwd");
  if (args == message.end() || !args->is_array() || cwd == message.end() || !cwd->is_string()) return std::nullopt;
  StartRequest request;
  for (const Json& arg : *args) {
    if (!arg.is_string()) return std::nullopt;
    request.args.push_back(arg.get<std::string>());
  }
  request.cwd = cwd->get<std::string>();
  return request;
}

}  // namespace quova
