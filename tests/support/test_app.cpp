/*
 * Builds the program on fakes; unless told otherwise, it opens and migrates wobbin.db in the
 * temporary folder and hands the App a shared Core.
 */
#include "support/test_app.h"

#include "store/database.h"

namespace quova::support {

TestApp::TestApp(bool with_core)
    : shell(dir.path()), app(shell, Platform{registry, screen, windows}) {
  if (!with_core) return;
  Connection conn = open_database(db_path());
  run_migrations(conn);
  app.set_core(std::make_shared<Core>(std::move(conn)));
}

}  // namespace quova::support
