#include <gtest/gtest.h>

#include <fstream>

#include "app/startup.h"
#include "core/error.h"
#include "store/database.h"
#include "store/settings_store.h"
#include "store/store.h"
#include "support/test_app.h"

namespace quova {
namespace {

using support::TempDir;

struct Program {
  explicit Program(std::filesystem::path data_dir) : shell(std::move(data_dir)), app(shell, {registry, screen, windows}) {}
  FakeShell shell;
  FakeRegistry registry;
  FakeScreen screen;
  FakeWindowSystem windows;
  App app;
};

std::int64_t user_version(const std::filesystem::path& db) {
  Connection conn = open_database(db);
  Statement st = conn.prepare("PRAGMA user_version");
  st.step();
  return st.integer(0);
}

TEST(SetupApp, FirstStartCreatesTheFolderAndAMigratedDatabase) {
  TempDir tmp;
  auto data = tmp.path() / "nested" / "com.ravix.wobbin";
  Program p(data);
  install_handlers(p.app);
  setup_app(p.app);
  EXPECT_TRUE(std::filesystem::exists(data / "wobbin.db"));
  EXPECT_EQ(user_version(data / "wobbin.db"), 4);
  // The Core is in place and commands reach it.
  auto reply = p.shell.invoke("dashboard", "list_trash", nullptr);
  ASSERT_TRUE(reply && reply->ok);
  EXPECT_EQ(reply->body, "[]");
}

TEST(SetupApp, AFolderThatCannotBeMadeStopsTheStart) {
  TempDir tmp;
  std::ofstream(tmp.path() / "blocker") << "a file where the folder should be";
  Program p(tmp.path() / "blocker" / "data");
  try {
    setup_app(p.app);
    FAIL() << "the start went on";
  } catch (const Error& e) {
    EXPECT_EQ(e.chain().front(), "creating data folder");
  }
  EXPECT_THROW(p.app.core(), Error);
}

TEST(SetupApp, NoDataFolderFromTheShellStopsTheStart) {
  Program p{std::filesystem::path{}};
  EXPECT_THROW(setup_app(p.app), Error);
}

TEST(SetupApp, AnUnreadableDatabaseStopsTheStart) {
  TempDir tmp;
  std::ofstream(tmp.path() / "wobbin.db") << "this is not a database file, just text that is long enough";
  Program p(tmp.path());
  EXPECT_THROW(setup_app(p.app), Error);
}

TEST(SetupApp, ASecondStartKeepsTheData) {
  TempDir tmp;
  {
    Program first(tmp.path());
    setup_app(first.app);
    set_setting(first.app.core(), "welcomed", "1");
  }
  Program second(tmp.path());
  setup_app(second.app);
  EXPECT_EQ(get_setting(second.app.core(), "welcomed"), "1");
  EXPECT_EQ(user_version(tmp.path() / "wobbin.db"), 4);
}

}  // namespace
}  // namespace quova
