#include "x_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace quova::testing {

namespace {

bool window_manager_ready(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  Atom count = XInternAtom(d, "_NET_NUMBER_OF_DESKTOPS", True);
  bool ready = false;
  if (check != None && count != None) {
    Atom type;
    int format;
    unsigned long items = 0, rest;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format,
                           &items, &rest, &data) == Success)
      ready = items == 1;
    if (data) XFree(data);
  }
  XCloseDisplay(d);
  return ready;
}

std::string read_line(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

}  // namespace

bool eventually(const std::function<bool()>& done, const std::function<void()>& pump) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (pump) pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  if (pump) pump();
  return done();
}

pid_t XSession::start(const std::vector<std::string>& argv, int keep_fd) const {
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDERR_FILENO);
    if (keep_fd != STDOUT_FILENO) ::dup2(null, STDOUT_FILENO);
    if (!display_.empty()) ::setenv("DISPLAY", display_.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

XSession::XSession(bool window_manager) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  server_ = start({"Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0", "1280x800x24",
                   "-nolisten", "tcp", "+extension", "RANDR"},
                  pipe_fds[1]);
  ::close(pipe_fds[1]);
  std::string number = read_line(pipe_fds[0]);
  ::close(pipe_fds[0]);
  if (number.empty()) {
    stop(server_);
    throw std::runtime_error("Xvfb did not start");
  }
  display_ = ":" + number;
  if (!window_manager) return;

  // Under load a freshly started Xvfb may still turn the first clients away,
  // and openbox then gives up at once: start it again until it holds.
  int attempts = 0;
  bool up = eventually([&] {
    if (window_manager_ready(display_)) return true;
    int status;
    if (window_manager_ > 0 && ::waitpid(window_manager_, &status, WNOHANG) == window_manager_)
      window_manager_ = -1;
    if (window_manager_ < 0 && attempts < 5) {
      ++attempts;
      window_manager_ = start({"openbox", "--sm-disable"}, -1);
    }
    return false;
  });
  if (!up) {
    stop(window_manager_);
    stop(server_);
    throw std::runtime_error("openbox did not start on " + display_ + " after " + std::to_string(attempts) +
                             " attempts");
  }
}

XSession::~XSession() {
  stop(window_manager_);
  stop(server_);
}

void XSession::stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status;
  ::waitpid(pid, &status, 0);
  pid = -1;
}

std::string XSession::run(const std::vector<std::string>& argv) const {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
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
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
  return text;
}

}  // namespace quova::testing
