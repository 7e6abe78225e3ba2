/*
 * Tests show_dashboard, dashboard_address and the open_dashboard command against a fake shell set
 * up with two desktops. A first show creates one centred, focused, decorated window whose address
 * carries the page after '#'. A later show reuses that window: it shows and focuses it, brings it
 * to the current desktop, and announces a "dashboard-page" event only when a page is given. A
 * window that cannot be created surfaces as the error text, both from show_dashboard and in the
 * command reply.
 */
#include <gtest/gtest.h>

#include "commands/dispatcher.h"
#include "dashboard/dashboard_window.h"
#include "support/error_of.h"
#include "support/test_app.h"

namespace quova {
namespace {

struct Dashboard : ::testing::Test {
  support::TestApp t;

  void SetUp() override {
    t.registry.set_desktops({"One", "Two"}, 0);
    t.shell.set_invoke_handler(
        [this](Invocation call, Responder respond) { return invoke_handler(t.app, std::move(call), std::move(respond)); });
  }
  // Only "dashboard-page" events are kept, so other announcements cannot disturb the comparisons
  // below.
  std::vector<Announcement> pages() {
    std::vector<Announcement> out;
    for (auto& a : t.shell.announcements())
      if (a.event == "dashboard-page") out.push_back(a);
    return out;
  }
};

TEST_F(Dashboard, ANewOneIsAnOrdinaryCentredWindowOnThePageAskedFor) {
  show_dashboard(t.app, "help");
  t.shell.drain();
  auto window = t.shell.window("dashboard");
  ASSERT_TRUE(window);
  const WindowOptions& o = window->options;
  EXPECT_EQ(o.page, "dashboard.html#help");
  EXPECT_EQ(o.title, "Quova Notes");
  EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(1060.0, 700.0));
  EXPECT_EQ(std::make_pair(o.min_width, o.min_height), std::make_pair(780.0, 520.0));
  EXPECT_TRUE(o.centered);
  EXPECT_TRUE(o.decorations && o.resizable && o.visible);
  EXPECT_FALSE(o.skip_taskbar || o.transparent);
  EXPECT_TRUE(window->focused);
  EXPECT_TRUE(pages().empty()) << "a new page reads its view from its address";
}

TEST_F(Dashboard, ThePageNameGoesIntoTheAddressUnchanged) {
  EXPECT_EQ(dashboard_address(std::nullopt), "dashboard.html");
  EXPECT_EQ(dashboard_address("welcome"), "dashboard.html#welcome");
  // Spaces, '?', '&', '#' and '%' pass through with no escaping.
  EXPECT_EQ(dashboard_address("a b?c=1&d#e%20"), "dashboard.html#a b?c=1&d#e%20");
  // An empty page still adds '#', which keeps it distinct from no page at all.
  EXPECT_EQ(dashboard_address(""), "dashboard.html#");
}

TEST_F(Dashboard, AnOpenOneIsBroughtForwardAndToldThePage) {
  show_dashboard(t.app, std::nullopt);
  t.shell.drain();
  t.shell.set_focused("dashboard", false);
  // Focus is cleared and the window moved off the current desktop first, so the second show has to
  // restore both.
  const auto handle = *t.shell.native_handle("dashboard");
  t.windows.set_on_current_desktop(handle, false);

  show_dashboard(t.app, "backup");
  t.shell.drain();
  auto window = t.shell.window("dashboard");
  EXPECT_EQ(window->options.page, "dashboard.html") << "the same window, not a new one";
  EXPECT_EQ(window->shows, 1);
  EXPECT_TRUE(window->focused);
  EXPECT_TRUE(t.windows.is_on_current_desktop(handle));
  // The event payload is the page as a JSON string, and it is addressed to the "dashboard" window.
  EXPECT_EQ(pages(), (std::vector<Announcement>{{"dashboard-page", "\"backup\"", "dashboard"}}));

  show_dashboard(t.app, std::nullopt);
  t.shell.drain();
  EXPECT_EQ(t.shell.window("dashboard")->shows, 2);
  EXPECT_EQ(pages().size(), 1u) << "no page asked for: the view stays";
}

TEST_F(Dashboard, TheCommandTakesAnOptionalPage) {
  // A null page counts as no page, and the command answers with JSON null.
  auto reply = t.shell.invoke("note-x", "open_dashboard", Json{{"page", nullptr}});
  ASSERT_TRUE(reply && reply->ok) << (reply ? reply->body : "no reply");
  EXPECT_EQ(reply->body, "null");
  EXPECT_EQ(t.shell.window("dashboard")->options.page, "dashboard.html");

  reply = t.shell.invoke("note-x", "open_dashboard", Json{{"page", "help"}});
  ASSERT_TRUE(reply && reply->ok);
  EXPECT_EQ(pages(), (std::vector<Announcement>{{"dashboard-page", "\"help\"", "dashboard"}}));

  // A page that is not a string is rejected with the argument-error text.
  reply = t.shell.invoke("note-x", "open_dashboard", Json{{"page", 7}});
  ASSERT_TRUE(reply && !reply->ok);
  EXPECT_NE(reply->body.find("invalid args `page` for command `open_dashboard`"), std::string::npos) << reply->body;
}

TEST_F(Dashboard, AWindowThatCannotBeBuiltIsTheError) {
  // The failure applies to a single creation, so it is armed again before the command call.
  t.shell.fail_next_create("no display");
  EXPECT_EQ(support::error_of([&] { show_dashboard(t.app, "welcome"); }), "no display");
  t.shell.fail_next_create("no display");
  auto reply = t.shell.invoke("note-x", "open_dashboard", Json::object());
  ASSERT_TRUE(reply && !reply->ok);
  EXPECT_EQ(reply->body, "no display");
  EXPECT_FALSE(t.shell.has_window("dashboard"));
}

}  // namespace
}  // namespace quova
