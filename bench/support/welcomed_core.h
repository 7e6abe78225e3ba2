// What the benchmarks' seeders share: a fresh data folder's database, already
// welcomed, so that a start opens what was seeded and nothing else.
#pragma once

#include <filesystem>
#include <memory>

#include "core/core.h"
#include "store/database.h"
#include "store/store.h"

namespace quova {

inline std::unique_ptr<Core> welcomed_core(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  Connection conn = open_database(folder / "wobbin.db");
  run_migrations(conn);
  auto core = std::make_unique<Core>(std::move(conn));
  set_setting(*core, "welcomed", "1");
  set_setting(*core, "welcome-v2", "1");
  return core;
}

}  // namespace quova
