#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "shell/single_instance.h"
#include "support/nested_json.h"
#include "support/temp_dir.h"

namespace quova {
namespace {

using support::TempDir;

struct Heard {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<StartRequest> requests;

  void add(StartRequest request) {
    std::lock_guard lock(mutex);
    requests.push_back(std::move(request));
    changed.notify_all();
  }
  // Waits for news, not for time: the bound only keeps a broken build from hanging.
  std::vector<StartRequest> wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(30), [&] { return requests.size() >= count; });
    return requests;
  }
};

TEST(SingleInstance, ALaterStartHandsItsRequestToTheRunningOneAndEnds) {
  TempDir dir;
  // A socket file left by an instance that died must not stop a new first start.
  std::ofstream(dir.path() / "com.ravix.wobbin.sock") << "stale";
  auto first = SingleInstance::claim(dir.path(), "com.ravix.wobbin", {{"quova-notes"}, "/home/a"});
  ASSERT_NE(first, nullptr);
  Heard heard;
  first->listen([&](StartRequest r) { heard.add(std::move(r)); });

  const StartRequest second_start{{"quova-notes", "--x", "ünïcode \"arg\""}, "/tmp/some where"};
  EXPECT_EQ(SingleInstance::claim(dir.path(), "com.ravix.wobbin", second_start), nullptr);
  EXPECT_EQ(SingleInstance::claim(dir.path(), "com.ravix.wobbin", {{"third"}, "/"}), nullptr);

  auto requests = heard.wait_for(2);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], second_start);
  EXPECT_EQ(requests[1].args, std::vector<std::string>{"third"});

  first.reset();
  auto next = SingleInstance::claim(dir.path(), "com.ravix.wobbin", {{"again"}, "/"});
  EXPECT_NE(next, nullptr) << "the lock must be free once the running instance is gone";
}

// Runs a later start on a thread of its own and tells whether it ended (handed
// over) within `bound`. A start that hangs is left behind, detached.
bool later_start_ends(const std::filesystem::path& dir, std::chrono::seconds bound) {
  auto ended = std::make_shared<std::promise<bool>>();
  auto result = ended->get_future();
  std::thread([dir, ended] {
    ended->set_value(SingleInstance::claim(dir, "com.ravix.wobbin", {{"later"}, "/"}) == nullptr);
  }).detach();
  return result.wait_for(bound) == std::future_status::ready && result.get();
}

int unix_socket(const std::filesystem::path& path, bool listening) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  bool ok = listening ? ::bind(fd, raw, sizeof(address)) == 0 && ::listen(fd, 8) == 0
                      : ::connect(fd, raw, sizeof(address)) == 0;
  if (!ok) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST(SingleInstance, ALaterStartGivesUpOnARunningOneThatNeverAnswers) {
  TempDir dir;
  // A running instance that was stopped: it holds the lock, and its socket
  // takes connections into the backlog but nobody reads them.
  int lock = ::open((dir.path() / "com.ravix.wobbin.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  int stopped = unix_socket(dir.path() / "com.ravix.wobbin.sock", true);
  ASSERT_GE(stopped, 0);
  EXPECT_TRUE(later_start_ends(dir.path(), std::chrono::seconds(10)));
  std::vector<int> waiting;
  for (int i = 0; i < 20; ++i) waiting.push_back(unix_socket(dir.path() / "com.ravix.wobbin.sock", false));
  EXPECT_TRUE(later_start_ends(dir.path(), std::chrono::seconds(10))) << "with the backlog full";
  for (int fd : waiting)
    if (fd >= 0) ::close(fd);
  ::close(stopped);
  ::close(lock);
}

struct LaterStart {
  std::unique_ptr<SingleInstance> instance;  // null when it handed over and ended
  SingleInstance::HandOver outcome = SingleInstance::HandOver::heard;
};

// A later start on a thread of its own.
std::future<LaterStart> later_start(const std::filesystem::path& dir) {
  return std::async(std::launch::async, [dir] {
    LaterStart start;
    start.instance = SingleInstance::claim(dir, "com.ravix.wobbin", {{"later"}, "/"}, &start.outcome);
    return start;
  });
}

TEST(SingleInstance, ALaterStartTellsWhetherItWasHeard) {
  TempDir dir;
  auto first = SingleInstance::claim(dir.path(), "com.ravix.wobbin", {{"first"}, "/"});
  ASSERT_NE(first, nullptr);
  Heard heard;
  first->listen([&](StartRequest r) { heard.add(std::move(r)); });
  auto answered = later_start(dir.path()).get();
  EXPECT_EQ(answered.instance, nullptr);
  EXPECT_EQ(answered.outcome, SingleInstance::HandOver::heard);
  first.reset();

  // Stopped: it holds the lock and its socket takes connections, but nobody reads them.
  int lock = ::open((dir.path() / "com.ravix.wobbin.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  int stopped = unix_socket(dir.path() / "com.ravix.wobbin.sock", true);
  ASSERT_GE(stopped, 0);
  auto unanswered = later_start(dir.path()).get();
  EXPECT_EQ(unanswered.instance, nullptr);
  EXPECT_EQ(unanswered.outcome, SingleInstance::HandOver::unanswered);
  ::close(stopped);
  ::close(lock);
}

// An instance being ended keeps its lock (and perhaps its socket) until the
// last of its threads is gone, which under load takes a moment: a start in
// that moment must become the running instance, not hand its request to the
// ending one and end too, leaving nothing running.
TEST(SingleInstance, ALaterStartTakesOverFromAnInstanceThatIsEnding) {
  for (bool socket_open_to_the_end : {true, false}) {
    SCOPED_TRACE(socket_open_to_the_end ? "its socket takes connections until it is gone" : "its socket is closed first");
    TempDir dir;
    int lock = ::open((dir.path() / "com.ravix.wobbin.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    int socket = unix_socket(dir.path() / "com.ravix.wobbin.sock", true);
    ASSERT_GE(socket, 0);
    if (!socket_open_to_the_end) ::close(socket);

    auto start = later_start(dir.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // The ending instance's last thread goes: its descriptors close.
    if (socket_open_to_the_end) ::close(socket);
    ::close(lock);

    ASSERT_EQ(start.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    auto later = start.get();
    ASSERT_NE(later.instance, nullptr) << "the later start must run, not end";
    Heard heard;
    later.instance->listen([&](StartRequest r) { heard.add(std::move(r)); });
    EXPECT_EQ(SingleInstance::claim(dir.path(), "com.ravix.wobbin", {{"third"}, "/"}), nullptr);
    EXPECT_EQ(heard.wait_for(1).size(), 1u) << "and it hears the starts after it";
  }
}

TEST(SingleInstance, SilentAndTricklingClientsHoldUpNoLaterStart) {
  TempDir dir;
  const auto socket_path = dir.path() / "com.ravix.wobbin.sock";
  auto first = SingleInstance::claim(dir.path(), "com.ravix.wobbin", {{"first"}, "/"});
  ASSERT_NE(first, nullptr);
  Heard heard;
  first->listen([&](StartRequest r) { heard.add(std::move(r)); });

  std::vector<int> silent;
  for (int i = 0; i < 20; ++i) silent.push_back(unix_socket(socket_path, false));
  std::atomic<bool> stop{false};
  std::atomic<bool> trickler_dropped{false};
  std::thread trickler([&] {
    // The silent clients may fill the listen backlog until the instance takes
    // them in; keep knocking until this one is let in.
    int fd = -1;
    for (int i = 0; i < 200 && fd < 0 && !stop; ++i) {
      fd = unix_socket(socket_path, false);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    while (!stop && fd >= 0) {
      if (::send(fd, "{", 1, MSG_NOSIGNAL) < 0 && errno != EAGAIN) {
        trickler_dropped = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (fd >= 0) ::close(fd);
  });

  EXPECT_TRUE(later_start_ends(dir.path(), std::chrono::seconds(10)));
  auto requests = heard.wait_for(1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].args, std::vector<std::string>{"later"});
  // A client that never finishes its message is dropped, however it trickles.
  for (int i = 0; i < 100 && !trickler_dropped; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(trickler_dropped);
  stop = true;
  trickler.join();
  for (int fd : silent)
    if (fd >= 0) ::close(fd);
}

TEST(SingleInstance, DifferentIdsDoNotBlockEachOther) {
  TempDir dir;
  auto a = SingleInstance::claim(dir.path(), "com.ravix.wobbin", {});
  auto b = SingleInstance::claim(dir.path(), "com.example.other", {});
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
}

TEST(StartRequestMessage, RoundTripsAndRefusesMalformedMessages) {
  StartRequest request{{"a", "", "b c"}, "/x/y"};
  EXPECT_EQ(decode_start_request(encode_start_request(request)), request);
  for (const char* bad : {"", "null", "[]", R"({"args":"a","cwd":"/"})", R"({"args":[1],"cwd":"/"})",
                          R"({"args":[]})", R"({"cwd":"/"})"})
    EXPECT_EQ(decode_start_request(bad), std::nullopt) << bad;
  const std::string deep = R"({"cwd":"/","args":[],"x":)" + support::nested_json(support::kCrushingDepth) + "}";
  EXPECT_EQ(decode_start_request(deep), std::nullopt);
}

}  // namespace
}  // namespace quova
