/*
 * Tracks, for each note, the finished picture files it has in one folder, so a note's old pictures
 * can be removed without listing the folder again. The folder is read once into by_note_, and
 * again only when another folder is given. Each keep_only call removes the note's other listed
 * files and records the current one. All of this runs under the one mutex.
 */
#include "windows/picture_files.h"

#include "windows/note_pictures.h"

namespace quova {

namespace {

constexpr std::string_view kFinishedPicture = ".png";

}  // namespace

void PictureFiles::keep_only(const std::filesystem::path& folder, const std::string& note_id,
                             const std::filesystem::path& current) {
  std::lock_guard lock(mutex_);
  if (folder_ != folder) read_folder(folder);
  auto& files = by_note_[note_id];
  for (auto it = files.begin(); it != files.end();) {
    std::error_code ec;
    // The current file is never removed. Any other file is removed if it is there.
    const bool was_there = *it != current && std::filesystem::remove(*it, ec);
    // A file just removed, or one whose removal failed, stays listed, so the next call looks at it
    // again. Only a file found already gone, with no error, leaves the set.
    it = (*it == current || was_there || ec) ? std::next(it) : files.erase(it);
  }
  // This is a set insert, so a current file that is already listed is not added twice.
  files.insert(current);
}

void PictureFiles::read_folder(const std::filesystem::path& folder) {
  by_note_.clear();
  folder_ = folder;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A half-written file is its writer's until it is finished under its own name.
    if (it->path().extension() != kFinishedPicture) continue;
    // Files from which picture_note_id yields no id are not listed at all.
    if (auto id = picture_note_id(it->path())) by_note_[*id].insert(it->path());
  }
}

}  // namespace quova
