#pragma once
// The program's pages, compressed into the executable at build time by the
// page embedder (src/shell/gtk/tools), and read back one file per request.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quova {

struct EmbeddedFile {
  const char* path;  // "note.html", "assets/note-1a2b.js", ...
  const char* mime;
  const unsigned char* data;  // zstd frame
  std::size_t compressed_size;
  std::size_t size;
};

// The generated table of the executable being built, sorted by path.
std::span<const EmbeddedFile> embedded_pages();

struct PageFile {
  std::string bytes;
  std::string mime;
};

class PageStore {
 public:
  explicit PageStore(std::span<const EmbeddedFile> files) : files_(files) {}
  // The file at `path` decompressed; none when there is no such file. Throws
  // Error when the embedded data is damaged.
  std::optional<PageFile> read(std::string_view path) const;
  std::size_t size() const { return files_.size(); }

 private:
  std::span<const EmbeddedFile> files_;
};

}  // namespace quova
