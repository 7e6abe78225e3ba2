#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>

#include <unistd.h>

#include "shell/single_instance.h"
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
}

}  // namespace
}  // namespace quova
