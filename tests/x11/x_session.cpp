/*
 * Starts an X display by running a helper program in a child process that it controls over pipes,
 * and runs command-line X clients against that display. The constructor reads the display's name
 * from the first line the program prints, and keeps the write end of its input and the read end of
 * its errors. end() closes that input, reads the errors until the program closes them, and then
 * reaps it. run() starts one client with DISPLAY set, returns what it printed and throws unless it
 * exits with zero. eventually polls a condition for up to 30 seconds.
 */
#include "x_session.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace quova::testing {

namespace {

std::string read_line(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
    // An interrupted read is tried again, and any other error ends the text read so far.
    if (n < 0 && errno != EINTR) break;
    if (n > 0) text.append(buffer, std::size_t(n));
  }
  return text;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

bool eventually(const std::function<bool()>& done, const std::function<void()>& pump) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    // The pump runs before every check and once more after the deadline, so the last check sees
    // the latest events.
    if (pump) pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  if (pump) pump();
  return done();
}

XSession::XSession(bool window_manager) {
  // Close-on-exec: no other program this process starts may hold the routine's
  // input open, or closing it here would not end the display.
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  routine_ = ::fork();
  if (routine_ < 0) throw std::runtime_error("fork failed");
  if (routine_ == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    const char* routine = QUOVA_X_DISPLAY;
    if (window_manager)
      ::execl(routine, routine, static_cast<char*>(nullptr));
    else
      ::execl(routine, routine, "--no-window-manager", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  input_ = in[1];
  errors_ = err[0];
  display_ = read_line(out[0]);
  ::close(out[0]);
  // An empty name means the program ended or closed its output before printing one, and its error
  // text then says why.
  if (display_.empty()) {
    std::string why = read_all(errors_);
    end();
    throw std::runtime_error("no X display (" QUOVA_X_DISPLAY "): " + why);
  }
}

XSession::~XSession() { end(); }

void XSession::end() {
  close_fd(input_);
  if (errors_ >= 0) read_all(errors_);  // until the routine has ended what it started
  close_fd(errors_);
  if (routine_ > 0) {
    int status;
    // The wait is retried when a signal interrupts it, so the child is always reaped.
    while (::waitpid(routine_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  routine_ = -1;
}

std::string XSession::run(const std::vector<std::string>& argv) const {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    // The client's error output is discarded, so only what it prints to standard output is
    // returned.
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDERR_FILENO);
    ::setenv("DISPLAY", display_.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text = read_all(out[0]);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A client killed by a signal also counts as failed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
  return text;
}

}  // namespace quova::testing
