#pragma once
// A file only its user may read, written whole or not at all.

#include <filesystem>
#include <functional>
#include <string_view>

namespace quova {

// What a file is written as before it is moved into place: its name and this.
inline constexpr std::string_view kPrivatePartSuffix = ".part";

// Writes `file` through `write` (handed the open descriptor; false when it
// could not write) into a part file beside it, readable by the user alone
// and never opened through a symbolic link, then moves that into place. False,
// with no ".part" file left behind, when any step failed.
bool write_private_file(const std::filesystem::path& file, const std::function<bool(int fd)>& write);

}  // namespace quova
