// The X connection's change reports against a real X server without a window
// manager, where every property change is this test's own: the listener hears
// of each change of a value the connection's cache holds, including one whose
// event another use of the connection has already read off the socket.

// GoogleTest first: the X headers define macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

#include <X11/Xatom.h>

#include "platform/linux/x11_connection.h"
#include "x11_environment.h"

namespace quova {
namespace {

using namespace std::chrono_literals;

struct ChangeReportsOnABareServer : ::testing::Test {
  static inline std::unique_ptr<testing::BareSession> bare;
  static void SetUpTestSuite() { bare = std::make_unique<testing::BareSession>(); }
  static void TearDownTestSuite() { bare.reset(); }

  XConnection connection{bare->display().c_str()};
  // Another client's connection: the one that changes properties.
  Display* hand = XOpenDisplay(bare->display().c_str());
  Window root = DefaultRootWindow(hand);
  std::mutex mutex;
  std::condition_variable reported;
  int reports = 0;
  std::shared_future<void> let_first_report_end;  // unset: no report waits

  ChangeReportsOnABareServer() {
    std::promise<void> at_once;
    at_once.set_value();
    let_first_report_end = at_once.get_future().share();
  }
  ~ChangeReportsOnABareServer() override {
    connection.on_change(nullptr);
    XCloseDisplay(hand);
  }

  void listen() {
    connection.on_change([this] {
      int now;
      {
        std::lock_guard lock(mutex);
        now = ++reports;
      }
      reported.notify_all();
      if (now == 1) let_first_report_end.wait();
    });
  }
  bool heard(int count) {
    std::unique_lock lock(mutex);
    return reported.wait_for(lock, 30s, [&] { return reports >= count; });
  }

  // Read through the cache, so that the value is held.
  void hold(Window window, const char* property) {
    connection.with_cache([&](Display* d, PropertyCache& cache) { cache.read(d, window, x11::atom(d, property)); });
  }
  // Changed by the other client; done once the server has it, and so has sent
  // the connection its event.
  void set(Window window, const char* property, long value) {
    XChangeProperty(hand, window, XInternAtom(hand, property, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
    XSync(hand, False);
  }
};

TEST_F(ChangeReportsOnABareServer, AChangeOfARootPropertyOrOfTheOtherWindowsHeldIsReported) {
  const Window other = XCreateSimpleWindow(hand, root, 0, 0, 100, 100, 0, 0, 0);
  set(other, "_QUOVA_TEST_TYPE", 1);
  hold(root, "_QUOVA_TEST_CURRENT");
  hold(other, "_QUOVA_TEST_TYPE");
  listen();
  set(root, "_QUOVA_TEST_CURRENT", 1);
  EXPECT_TRUE(heard(1)) << "the root window's";
  set(other, "_QUOVA_TEST_TYPE", 2);
  EXPECT_TRUE(heard(2)) << "the other window's";
  XDestroyWindow(hand, other);
}

TEST_F(ChangeReportsOnABareServer, AChangeWhoseEventAnotherUseReadOffTheSocketIsStillReported) {
  std::promise<void> end_first;
  let_first_report_end = end_first.get_future().share();
  hold(root, "_QUOVA_TEST_CURRENT");
  listen();
  set(root, "_QUOVA_TEST_CURRENT", 1);
  ASSERT_TRUE(heard(1));  // the reports' thread stays in the listener until let go
  hold(root, "_QUOVA_TEST_CURRENT");
  set(root, "_QUOVA_TEST_CURRENT", 2);
  // A round trip of another user of the connection reads the event along with its reply.
  connection.with([](Display* d) { XSync(d, False); });
  end_first.set_value();
  EXPECT_TRUE(heard(2)) << "the second change is reported though the socket no longer shows it";
}

}  // namespace
}  // namespace quova
