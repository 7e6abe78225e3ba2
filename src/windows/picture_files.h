#pragma once
// Which picture files each note has in the pictures folder, so that a note's
// pictures of other keys can be removed without reading the folder again:
// with a read per window, a start with many notes read the folder once for
// each of them (the time grew with the square of the notes).

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace quova {

class PictureFiles {
 public:
  // The note's picture is now `current`: every other finished picture of the
  // note that the folder held when it was read, or that was kept since, is
  // removed. The folder is read on the first call (and again only for
  // another folder); files removed by others since are simply found gone.
  void keep_only(const std::filesystem::path& folder, const std::string& note_id,
                 const std::filesystem::path& current);

 private:
  void read_folder(const std::filesystem::path& folder);

  std::mutex mutex_;
  std::filesystem::path folder_;  // empty: not read
  // By note id. A file stays listed while it was still there at the last
  // removal, so that a picture finished just after its key went stale is
  // caught at the next look.
  std::map<std::string, std::set<std::filesystem::path>, std::less<>> by_note_;
};

}  // namespace quova
