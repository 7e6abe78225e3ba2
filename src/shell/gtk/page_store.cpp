/*
 * Looks up an embedded file by its path and returns its bytes, decompressed with zstd, together
 * with its MIME type.
 */
#include "shell/gtk/embedded_pages.h"

#include <algorithm>

#include <zstd.h>

#include "core/error.h"

namespace quova {

std::optional<PageFile> PageStore::read(std::string_view path) const {
  // This is a binary search, so files_ must stay sorted by path or lookups will miss.
  auto it = std::lower_bound(files_.begin(), files_.end(), path,
                             [](const EmbeddedFile& file, std::string_view p) { return std::string_view(file.path) < p; });
  if (it == files_.end() || std::string_view(it->path) != path) return std::nullopt;
  PageFile file{std::string(it->size, '\0'), it->mime};
  std::size_t written = ZSTD_decompress(file.bytes.data(), file.bytes.size(), it->data, it->compressed_size);
  // A decompression error, or any size other than the recorded one, throws instead of returning
  // partial bytes.
  if (ZSTD_isError(written) || written != it->size) throw Error("the embedded page " + std::string(path) + " is damaged");
  return file;
}

}  // namespace quova
