// GoogleTest first: the X headers define macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include "desktops/desktop_registry.h"
#include "desktops/desktops.h"
#include "platform/linux/x11_screen_info.h"
#include "platform/linux/x11_user_registry.h"
#include "x11_environment.h"

namespace quova {
namespace {

using testing::eventually;
using testing::shared_session;

// Each test reads the desktops through its own connection to the shared session and leaves the
// first desktop current, which the next test expects.
struct X11Desktops : ::testing::Test {
  std::shared_ptr<XConnection> connection = std::make_shared<XConnection>(shared_session().display().c_str());
  X11UserRegistry registry{connection};

  void TearDown() override { testing::switch_desktop(0); }

  // The names are written as one UTF8_STRING with NULs between them; XSync makes the server hold
  // them before returning, and the tests still poll because the registry may see the change later.
  void set_names(const std::string& nul_separated) {
    connection->with([&](Display* d) {
      XChangeProperty(d, DefaultRootWindow(d), x11::atom(d, "_NET_DESKTOP_NAMES"),
                      x11::atom(d, "UTF8_STRING"), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(nul_separated.data()),
                      int(nul_separated.size()));
      XSync(d, False);
    });
  }

  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (const auto& e : read_desktop_list(registry)) out.push_back(e.key.label);
    return out;
  }
};

TEST_F(X11Desktops, ListsTheWindowManagersDesktopsWithFixedIds) {
  auto list = read_desktop_list(registry);
  ASSERT_EQ(list.size(), 2u);
  for (std::uint32_t i = 0; i < 2; ++i) {
    // The key's index is one-based: desktop 0 is expected with index 1, and its uuid is derived
    // from the zero-based position.
    EXPECT_EQ(list[i].key.uuid, guid_text(guid_from_bytes(desktop_id_for_index(i))));
    EXPECT_EQ(list[i].key.index, i + 1);
    EXPECT_EQ(list[i].key.display, "windows");
    EXPECT_EQ(list[i].key.kind, "desktop");
  }
  EXPECT_TRUE(list[0].active);
  EXPECT_FALSE(list[1].active);
}

TEST_F(X11Desktops, FollowsTheCurrentDesktop) {
  auto list = read_desktop_list(registry);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(current_desktop_token(registry), list[0].token);

  testing::switch_desktop(1);
  EXPECT_TRUE(eventually([&] { return current_desktop_token(registry) == list[1].token; }));
  EXPECT_EQ(current_desktop(registry)->key.index, 2u);

  testing::switch_desktop(0);
  EXPECT_TRUE(eventually([&] { return current_desktop_token(registry) == list[0].token; }));
}

TEST_F(X11Desktops, ReadsTheDesktopNames) {
  // The length is passed explicitly because a string built from the literal alone would stop at
  // the first NUL; 12 bytes keep everything but the final NUL, yet the expected second label has
  // no spaces around it, so the reader trims them and accepts a last name that has no closing NUL.
  set_names(std::string("Work\0 Caf\xC3\xA9 \0", 12));
  EXPECT_TRUE(eventually([&] {
    return labels() == std::vector<std::string>{"Work", "Caf\u00E9"};
  })) << ::testing::PrintToString(labels());

  // Only one name is given for two desktops: the test checks just that the second label no longer
  // keeps the old name.
  set_names(std::string("Only\0", 5));  // the second desktop has no name of its own
  EXPECT_TRUE(eventually([&] {
    auto now = labels();
    return now.size() == 2 && now[0] == "Only" && now[1] != "Caf\u00E9";
  })) << ::testing::PrintToString(labels());
}

TEST(X11DesktopsWithoutWindowManager, IsThePrimaryDesktop) {
  // Without a window manager there are no desktop properties, so the registry has no ids value and
  // the list falls back to a single primary entry whose token is 1.
  testing::XSession bare(false);
  auto connection = std::make_shared<XConnection>(bare.display().c_str());
  X11UserRegistry registry{connection};
  EXPECT_EQ(registry.read_binary(std::string(kVirtualDesktopsKey), std::string(kDesktopIdsValue)),
            std::nullopt);
  auto list = read_desktop_list(registry);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].key.uuid, "__primary__");
  EXPECT_EQ(current_desktop_token(registry), 1u);
}

TEST(X11Screen, ReportsMonitorsAndThePointer) {
  auto connection = std::make_shared<XConnection>(shared_session().display().c_str());
  X11ScreenInfo screen{connection, 2.0};
  auto monitors = screen.monitors();
  ASSERT_TRUE(monitors);
  ASSERT_FALSE(monitors->empty());
  // The monitor's bounds stay in physical pixels, while the scale given to X11ScreenInfo is
  // reported back unchanged.
  EXPECT_EQ((*monitors)[0].bounds, (PhysicalRect{0, 0, 1280, 800}));
  EXPECT_EQ((*monitors)[0].scale, 2.0);

  // xdotool moves the pointer on the same display, and the position is read back in the same
  // coordinates with no button held.
  shared_session().run({"xdotool", "mousemove", "321", "123"});
  EXPECT_EQ(screen.cursor(), (std::pair{321.0, 123.0}));
  EXPECT_FALSE(screen.primary_button_down());
}

TEST(X11Screen, ClipsTheWorkAreaToEachMonitor) {
  const PhysicalRect left{0, 0, 1920, 1080}, right{1920, 0, 1280, 1024};
  // The panel takes y 0 to 30, so the area runs from y 30 to 1024 across x 0 to 3200.
  const PhysicalRect area{0, 30, 3200, 994};  // a 30 px panel on top, over both
  // For the left monitor, x 0 to 1920 is kept with y 30 and height 994; for the right one, x 1920
  // to 3200 gives width 1280.
  EXPECT_EQ(clip_work_area(left, area), (PhysicalRect{0, 30, 1920, 994}));
  EXPECT_EQ(clip_work_area(right, area), (PhysicalRect{1920, 30, 1280, 994}));
  // The area ends exactly where the right monitor begins, so touching edges count as no overlap;
  // without an area, too, the whole monitor is returned.
  EXPECT_EQ(clip_work_area(right, PhysicalRect{0, 0, 1920, 1080}), right) << "no overlap: the whole monitor";
  EXPECT_EQ(clip_work_area(left, std::nullopt), left);
}

}  // namespace
}  // namespace quova
