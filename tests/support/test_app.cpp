#include "support/test_app.h"

#include <random>
#include <string>

#include "core/ids.h"
#include "store/database.h"

namespace quova::support {

TempDir::TempDir() {
  path_ = std::filesystem::temp_directory_path() / ("quova-test-" + new_id());
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

TestApp::TestApp(bool with_core)
    : shell(dir.path()), app(shell, Platform{registry, screen, windows}) {
  if (!with_core) return;
  Connection conn = open_database(db_path());
  run_migrations(conn);
  app.set_core(std::make_shared<Core>(std::move(conn)));
}

}  // namespace quova::support
