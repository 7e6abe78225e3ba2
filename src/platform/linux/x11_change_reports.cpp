#include "platform/linux/x11_change_reports.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "core/error.h"

namespace quova {

namespace {

int make_wake_fd() {
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) throw Error("cannot make the wake-up of the X change reports");
  return fd;
}

}  // namespace

ChangeReports::ChangeReports(int x_socket, std::function<bool()> take_changes)
    : x_socket_(x_socket), wake_fd_(make_wake_fd()), take_changes_(std::move(take_changes)) {
  try {
    thread_ = std::thread([this] { loop(); });
  } catch (...) {
    close(wake_fd_);
    throw Error("cannot start the thread of the X change reports");
  }
}

ChangeReports::~ChangeReports() {
  stopping_ = true;
  wake();
  thread_.join();
  close(wake_fd_);
}

void ChangeReports::set_listener(std::function<void()> listener) {
  std::lock_guard lock(listener_mutex_);
  listener_ = std::move(listener);
}

void ChangeReports::wake() {
  const std::uint64_t one = 1;
  // A full counter already wakes the thread; nothing else can fail here.
  [[maybe_unused]] auto written = write(wake_fd_, &one, sizeof one);
}

bool ChangeReports::wait() {
  pollfd fds[2] = {{x_socket_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  while (poll(fds, 2, -1) < 0)
    if (errno != EINTR) return false;
  if (stopping_) return false;
  // The server closed the connection: nothing will come on it any more (the
  // program learns of it through its own connections).
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
  std::uint64_t count;
  [[maybe_unused]] auto read_back = read(wake_fd_, &count, sizeof count);
  return true;
}

void ChangeReports::loop() {
  pthread_setname_np(pthread_self(), "x-changes");
  while (wait()) {
    if (!take_changes_()) continue;
    std::lock_guard lock(listener_mutex_);
    try {
      if (listener_) listener_();
    } catch (...) {
      // The listener looks again at the next change.
    }
  }
}

}  // namespace quova
