/*
 * Reads backup files from disk with size and UTF-8 checks before parsing, sums up a parsed backup
 * for display, and checks the path arguments the commands take.
 */
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "backups/backup_names.h"
#include "backups/backups.h"
#include "core/error.h"

namespace quova {

namespace fs = std::filesystem;

namespace {

// Far beyond any real store, and small enough to read whole without risk.
constexpr std::uintmax_t kLargestBackup = 256ull * 1024 * 1024;

std::string read_text(const fs::path& path) {
  std::error_code ec;
  std::uintmax_t size = fs::file_size(path, ec);
  if (ec) throw Error(ec.message());
  // Checked before reading, so an oversized file is refused without loading it.
  if (size > kLargestBackup) throw Error("the file is larger than 256 MiB, too large to be a Quova Notes backup");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(std::strerror(errno));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Checked again after reading, since the file can grow between the size query and the read.
  if (in.bad() || text.size() > kLargestBackup) throw Error("the file could not be read whole");
  if (!valid_utf8(text)) throw Error("stream did not contain valid UTF-8");
  return text;
}

}  // namespace

BackupSummary backup_summary(const BackupFile& backup, const fs::path& path) {
  BackupSummary summary;
  summary.path = path.string();
  summary.createdAt = backup.createdAt;
  summary.device = backup.device;
  // Each note counts once: as trashed when it has deletedAt, otherwise as a live note.
  for (const Note& note : backup.notes) ++(note.deletedAt ? summary.trashed : summary.notes);
  summary.boards = backup.boards.size();
  // The empty check keeps a backup with no device from matching when device_name itself returns an
  // empty COMPUTERNAME.
  summary.thisComputer = !backup.device.empty() && backup.device == device_name();
  return summary;
}

Json summary_to_json(const BackupSummary& s) {
  Json out = Json::object();
  out["path"] = s.path;
  out["createdAt"] = s.createdAt;
  out["device"] = s.device;
  out["notes"] = s.notes;
  out["boards"] = s.boards;
  out["trashed"] = s.trashed;
  out["thisComputer"] = s.thisComputer;
  return out;
}

void refuse_nul_in_path(std::string_view text) {
  // The system reads a path up to its first NUL: what follows would be dropped
  // and another file written or read than the one named.
  if (text.find('\0') != std::string_view::npos) throw Error("a path cannot hold a NUL character");
}

BackupFile read_backup_file(const fs::path& path) {
  // Only read errors get the "reading {path}" context; errors from parse_backup carry its own
  // messages.
  std::string text = with_context("reading " + path.string(), [&] { return read_text(path); });
  return parse_backup(text);
}

fs::path absolute_path_argument(const std::string& text) {
  refuse_nul_in_path(text);
  fs::path path(text);
  if (!path.is_absolute()) throw Error("\"" + text + "\" is not an absolute path");
  return path;
}

}  // namespace quova
