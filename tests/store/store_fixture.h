#pragma once
// Real SQLite files in a temporary folder, and records to write into them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/core.h"
#include "model/records.h"
#include "store/sqlite.h"
#include "support/temp_dir.h"

namespace quova::testing {

using TempDir = support::TempDir;

// The first column of the first row of `sql` (none when no row or NULL); the
// column must hold text (use typeof() or quote() to look at other kinds).
std::optional<std::string> scalar_text(Connection& conn, const std::string& sql);
std::int64_t scalar_int(Connection& conn, const std::string& sql);

// A database file opened and migrated the way the program does at set-up, held
// by a Core.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;

  std::filesystem::path db_path() const { return dir_.path() / "wobbin.db"; }
  Core& core() { return *core_; }
  std::shared_ptr<Core> core_ref() { return core_; }
  // A statement on the Core's connection, outside the store (under its lock).
  void exec(const std::string& sql);
  std::optional<std::string> text_of(const std::string& sql);
  std::int64_t int_of(const std::string& sql);
  bool in_transaction();

  TempDir dir_;
  std::shared_ptr<Core> core_;
};

DesktopKey desktop_key(const std::string& uuid, std::uint32_t index = 1);
// A loose, visible, live note with every text field set.
Note sample_note(const std::string& id, std::int64_t created_at = 1000);
Board sample_board(const std::string& id, std::int64_t sort = 1, std::int64_t created_at = 1000);
Link sample_link(const std::string& id, const std::string& board_id, std::int64_t created_at = 1000);

}  // namespace quova::testing
