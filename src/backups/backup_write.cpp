// Writing backups so that a crash, a full disk or a second writer can never
// leave a half-written file in place of a good one.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "backups/backup_names.h"
#include "backups/backups.h"
#include "core/clock.h"
#include "core/error.h"
#include "store/settings_store.h"
#include "store/store.h"

namespace quova {

namespace fs = std::filesystem;

namespace {

Error system_error(const std::string& context, int error_number) {
  return Error::wrap(context, Error(std::strerror(error_number)));
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void write_temporary(const fs::path& temp, std::string_view bytes) {
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw system_error("writing " + temp.string(), errno);
  try {
    write_all(fd, bytes);
    if (::fsync(fd) != 0) throw errno;
  } catch (int error_number) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw system_error("writing " + temp.string(), error_number);
  }
  if (::close(fd) != 0) {
    int error_number = errno;
    ::unlink(temp.c_str());
    throw system_error("writing " + temp.string(), error_number);
  }
}

// Makes the rename itself survive a crash; a folder that cannot be synced
// still holds the renamed file, so that is not a failure of the backup.
void sync_folder(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool name_taken(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// A temporary file this old was left by a write that was killed: no write
// takes anywhere near this long.
constexpr std::chrono::hours kStalePart{1};
// A backup is written under its own name with this ending, then renamed.
constexpr std::string_view kPartSuffix = ".json.part";

bool program_part_name(std::string_view name) {
  if (!name.ends_with(kPartSuffix)) return false;
  for (std::string_view prefix : {kManualBackupPrefix, kAutoBackupPrefix, kSafetyPrefix})
    if (name.starts_with(prefix)) return true;
  return false;
}

}  // namespace

void remove_stale_parts(const fs::path& dir, fs::file_time_type now) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code entry_ec;
    // symlink_status: a link is never followed, and only plain files go.
    if (!fs::is_regular_file(fs::symlink_status(it->path(), entry_ec)) || entry_ec) continue;
    if (!program_part_name(it->path().filename().string())) continue;
    const auto written = fs::last_write_time(it->path(), entry_ec);
    if (entry_ec || now - written < kStalePart) continue;
    ::unlink(it->path().c_str());
  }
}

std::unique_lock<std::recursive_mutex> lock_backup_writes() {
  static std::recursive_mutex mutex;
  return std::unique_lock(mutex);
}

BackupFile build_backup(Core& core, std::string device) {
  BackupFile backup;
  backup.createdAt = now_ms();
  backup.device = std::move(device);
  backup.boards = query_boards(core);
  backup.notes = query_notes(core, NoteFilter::All);
  backup.links = query_all_links(core);
  backup.settings = load_settings(core);
  return backup;
}

void write_backup_file(const fs::path& path, const BackupFile& backup) {
  auto lock = lock_backup_writes();
  const fs::path parent = path.parent_path();
  if (!parent.empty()) {
    with_context("creating " + parent.string(), [&] {
      std::error_code ec;
      fs::create_directories(parent, ec);
      if (ec) throw Error(ec.message());
    });
  }
  const std::string text = backup_text(backup);
  fs::path temp = path;
  temp.replace_extension(kPartSuffix);
  write_temporary(temp, text);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int error_number = errno;
    ::unlink(temp.c_str());
    throw system_error("saving " + path.string(), error_number);
  }
  sync_folder(parent);
}

fs::path write_backup_as_new(const fs::path& dir, std::string_view prefix, const BackupFile& backup) {
  auto lock = lock_backup_writes();
  remove_stale_parts(dir, fs::file_time_type::clock::now());
  const std::string date = backup_date_text(backup.createdAt);
  fs::path path;
  for (int n = 1;; ++n) {
    path = dir / backup_file_name(prefix, date, n);
    if (!name_taken(path)) break;
  }
  write_backup_file(path, backup);
  return path;
}

BackupSummary write_backup_to_folder(App& app, const fs::path& folder, bool automatic) {
  auto lock = lock_backup_writes();
  BackupFile backup = build_backup(app.core(), device_name());
  // "…/Quova Notes Backups/" names the backups folder too.
  const fs::path named = folder.has_filename() ? folder : folder.parent_path();
  fs::path dir = named.filename() == kBackupsFolder ? named : named / kBackupsFolder;
  fs::path path = write_backup_as_new(dir, automatic ? kAutoBackupPrefix : kManualBackupPrefix, backup);
  if (automatic) {
    std::uint32_t keep = current_settings(app).autoBackupKeep;
    prune_backups(dir, kAutoBackupPrefix, std::max<std::uint32_t>(keep, 1));
  }
  return backup_summary(backup, path);
}

void prune_backups(const fs::path& dir, std::string_view prefix, std::size_t keep) {
  auto lock = lock_backup_writes();
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return;
  std::vector<std::pair<BackupNameOrder, fs::path>> candidates;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    // symlink_status: a link is never followed, and only plain files go.
    std::error_code status_ec;
    if (!fs::is_regular_file(fs::symlink_status(it->path(), status_ec)) || status_ec) continue;
    if (auto order = backup_name_order(it->path().filename().string(), prefix))
      candidates.emplace_back(std::move(*order), it->path());
  }
  if (candidates.size() <= keep) return;
  std::sort(candidates.begin(), candidates.end());
  for (std::size_t i = 0; i < candidates.size() - keep; ++i) ::unlink(candidates[i].second.c_str());
}

}  // namespace quova
