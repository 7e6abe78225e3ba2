/*
 * The user-only part file is renamed over `file` only once the writer and the close have both
 * succeeded.
 */
#include "shell/private_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

namespace quova {

bool write_private_file(const std::filesystem::path& file, const std::function<bool(int fd)>& write) {
  const std::filesystem::path part = file.string() + std::string(kPrivatePartSuffix);
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = write(fd);
  // Close is checked as well, since a failed close also leaves the part file to be removed.
  const bool closed = ::close(fd) == 0;
  std::error_code ec;
  if (written && closed) {
    std::filesystem::rename(part, file, ec);
    if (!ec) return true;
  }
  std::error_code ignored;
  std::filesystem::remove(part, ignored);
  return false;
}

}  // namespace quova
