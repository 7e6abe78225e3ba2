#pragma once
// A whole program on fakes: a temporary data folder with a migrated wobbin.db,
// the FakeShell, the fake platform and an App holding its Core.

#include <filesystem>
#include <memory>

#include "core/app.h"
#include "platform/fake_registry.h"
#include "platform/fake_screen.h"
#include "platform/fake_window_system.h"
#include "shell/fake_shell.h"
#include "support/temp_dir.h"

namespace quova::support {

struct TestApp {
  // `with_core`: open and migrate the database and hand the App its Core, as
  // set-up does; false leaves the App as it is before set-up.
  explicit TestApp(bool with_core = true);

  Core& core() { return app.core(); }
  std::filesystem::path db_path() const { return dir.path() / "wobbin.db"; }

  TempDir dir;
  FakeShell shell;
  FakeRegistry registry;
  FakeScreen screen;
  FakeWindowSystem windows;
  App app;
};

}  // namespace quova::support
