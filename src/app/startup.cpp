#include "app/startup.h"

#include <memory>

#include "commands/dispatcher.h"
#include "core/error.h"
#include "store/database.h"
#include "store/settings_store.h"
#include "store/store.h"

namespace quova {

namespace {

std::shared_ptr<Core> open_storage(App& app) {
  const std::filesystem::path db_path = app.shell().app_data_dir() / "wobbin.db";
  with_context("creating data folder", [&] { std::filesystem::create_directories(db_path.parent_path()); });
  Connection conn = open_database(db_path);
  run_migrations(conn);
  return std::make_shared<Core>(std::move(conn));
}

}  // namespace

void install_handlers(App& app) {
  app.shell().set_invoke_handler(
      [&app](Invocation call, Responder respond) { return invoke_handler(app, std::move(call), std::move(respond)); });
}

// The steps of a start, in their order. A step that throws stops the start.
void setup_app(App& app) {
  app.set_core(open_storage(app));
  load_settings(app.core());
}

void on_second_instance(App&, const std::vector<std::string>&, const std::filesystem::path&) {}

}  // namespace quova
