#include "shell/single_instance.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/error.h"
#include "model/json_read.h"

namespace quova {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxMessage = 1 << 20;
// A later start gives up on a running instance that does not take its message
// in this time (stopped, or busy with other clients) and ends all the same.
// An instance that is ending holds the lock until the last of its threads is
// gone, which under load can take a while; the later start keeps watching the
// lock meanwhile and takes over once it is free.
constexpr auto kHandOverTime = std::chrono::seconds(5);
constexpr auto kConnectRetry = std::chrono::milliseconds(50);
// What the running instance answers once it has a whole request.
constexpr char kHeard = '\n';
// The running instance drops a client that has not sent its whole message in
// this time, and holds at most this many unfinished clients (the oldest goes).
constexpr auto kClientTime = std::chrono::seconds(1);
constexpr std::size_t kMaxClients = 16;
// How long accepting rests when no descriptor is left for a new client.
constexpr auto kAcceptRest = std::chrono::milliseconds(100);

std::optional<sockaddr_un> address_of(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Milliseconds left until `deadline` for poll(), never negative.
int ms_until(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool wait_for(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int n = ::poll(&p, 1, ms_until(deadline));
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

bool connect_before(int fd, const sockaddr_un& address, Clock::time_point deadline) {
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return true;
  if (errno != EINPROGRESS) return false;
  if (!wait_for(fd, POLLOUT, deadline)) return false;
  int error = 0;
  socklen_t size = sizeof(error);
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool send_before(int fd, const std::string& data, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      if (!wait_for(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// The running instance answers once it has the whole message, then closes.
// A close without the answer comes from an instance that is going away.
bool heard_before(int fd, Clock::time_point deadline) {
  char answer[64];
  while (wait_for(fd, POLLIN, deadline)) {
    ssize_t n = ::recv(fd, answer, sizeof(answer), 0);
    if (n > 0) return std::memchr(answer, kHeard, static_cast<std::size_t>(n)) != nullptr;
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) return false;
  }
  return false;
}

// One try at handing `message` over; true once the running instance has it.
bool hand_over_once(const sockaddr_un& address, const std::string& message, Clock::time_point deadline) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool heard = connect_before(fd, address, deadline) && send_before(fd, message, deadline) &&
               ::shutdown(fd, SHUT_WR) == 0 && heard_before(fd, deadline);
  ::close(fd);
  return heard;
}

// Whether the lock was free and is now held through `fd`; on a failure other
// than another holder, closes `fd` and throws.
bool try_lock(int fd, const std::filesystem::path& path) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return false;
    int error = errno;
    ::close(fd);
    throw Error("locking " + path.string() + ": " + std::strerror(error));
  }
}

int open_listener(const std::filesystem::path& socket_path) {
  auto address = address_of(socket_path);
  if (!address) return -1;
  ::unlink(socket_path.c_str());  // left by an instance that died; we hold the lock now
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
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

// A later start whose message is still coming in.
struct Client {
  int fd;
  Clock::time_point deadline;
  std::string message;
};

enum class Progress { waiting, complete, failed };

Progress read_some(Client& client) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(client.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (n == 0) return Progress::complete;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN ? Progress::waiting : Progress::failed;
    }
    client.message.append(buffer, static_cast<std::size_t>(n));
    if (client.message.size() > kMaxMessage) return Progress::failed;
  }
}

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::filesystem::path& dir, const std::string& app_id,
                                                      const StartRequest& self, HandOver* outcome) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const auto lock_path = dir / (app_id + ".lock");
  const auto socket_path = dir / (app_id + ".sock");
  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd < 0) throw Error("opening " + lock_path.string() + ": " + std::strerror(errno));
  // The running instance may hold the lock a moment before its socket
  // listens, have a full backlog, or be ending: each try at handing over is
  // followed by another look at the lock, until the deadline.
  const auto address = address_of(socket_path);
  const std::string message = encode_start_request(self);
  const auto deadline = Clock::now() + kHandOverTime;
  while (!try_lock(lock_fd, lock_path)) {
    if (Clock::now() >= deadline) {
      ::close(lock_fd);
      if (outcome) *outcome = HandOver::unanswered;
      return nullptr;
    }
    if (address && hand_over_once(*address, message, deadline)) {
      ::close(lock_fd);
      if (outcome) *outcome = HandOver::heard;
      return nullptr;
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(kConnectRetry, deadline - Clock::now()));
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

// One thread serves every client at once, so a slow or silent one holds up
// no other; each must finish within kClientTime.
void SingleInstance::serve(std::function<void(StartRequest)> on_start) {
  std::vector<Client> clients;
  Clock::time_point accept_again{};
  for (;;) {
    const bool accepting = Clock::now() >= accept_again;
    std::vector<pollfd> fds{{wake_fds_[0], POLLIN, 0}, {accepting ? listen_fd_ : -1, POLLIN, 0}};
    Clock::time_point wake_at = accepting ? Clock::time_point::max() : accept_again;
    for (const Client& c : clients) {
      fds.push_back({c.fd, POLLIN, 0});
      wake_at = std::min(wake_at, c.deadline);
    }
    const int timeout = wake_at == Clock::time_point::max() ? -1 : ms_until(wake_at);
    if (::poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;

    std::vector<StartRequest> heard;
    std::vector<Client> unfinished;
    for (std::size_t i = 0; i < clients.size(); ++i) {
      Client& c = clients[i];
      Progress progress = fds[2 + i].revents ? read_some(c) : Progress::waiting;
      if (progress == Progress::waiting && Clock::now() < c.deadline) {
        unfinished.push_back(std::move(c));
        continue;
      }
      if (progress == Progress::complete) {
        if (auto request = decode_start_request(c.message)) {
          heard.push_back(std::move(*request));
          [[maybe_unused]] ssize_t n = ::send(c.fd, &kHeard, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
      }
      ::close(c.fd);
    }
    clients = std::move(unfinished);

    if (fds[1].revents & POLLIN) {
      int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client < 0) {
        if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) accept_again = Clock::now() + kAcceptRest;
      } else if (!from_same_user(client)) {
        ::close(client);
      } else {
        if (clients.size() >= kMaxClients) {
          ::close(clients.front().fd);
          clients.erase(clients.begin());
        }
        clients.push_back(Client{client, Clock::now() + kClientTime, {}});
      }
    }

    for (auto& request : heard) {
      try {
        on_start(std::move(request));
      } catch (...) {
        // The running instance carries on whatever the callback met.
      }
    }
  }
  for (const Client& c : clients) ::close(c.fd);
}

std::string encode_start_request(const StartRequest& request) {
  Json message{{"args", request.args}, {"cwd", request.cwd.string()}};
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<StartRequest> decode_start_request(const std::string& text) {
  Json message;
  try {
    message = parse_json_text(text, RepeatedKeys::last_wins);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!message.is_object()) return std::nullopt;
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
