#include "windows/note_pictures.h"

#include <array>
#include <chrono>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "core/clock.h"
#include "core/stable_digest.h"
#include "model/json_read.h"
#include "model/record_json.h"
#include "shell/private_file.h"
#include "store/settings_store.h"
#include "store/store.h"
#include "windows/desktop_windows.h"
#include "windows/picture_files.h"

namespace quova {

namespace {

constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::array<std::int64_t, 3> kAgeStepsDays{3, 7, 21};
// The paper ages in whole days; a look every ten minutes finds each step soon
// enough, as the pages' own clock does.
constexpr std::chrono::minutes kAgingClock{10};
constexpr std::string_view kPictureSuffix = ".png";

// Each field is written with its length, so no two different sets of fields
// read the same.
class Digest {
 public:
  Digest& add(std::string_view text) {
    digest_.mix(std::to_string(text.size()) + ":").mix(text);
    return *this;
  }
  Digest& add(double value) { return add(std::string_view(to_compact(Json(value)))); }
  Digest& add(bool value) { return add(std::string_view(value ? "1" : "0")); }
  Digest& add(int value) { return add(std::string_view(std::to_string(value))); }

  std::string hex() const { return digest_.hex(); }

 private:
  StableDigest digest_;
};

bool safe_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::optional<std::filesystem::path> folder_of(App& app) {
  try {
    return pictures_folder(app.shell().app_cache_dir());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

int age_of(const Note& note, const Settings& settings, std::int64_t now) {
  return settings.aging ? paper_age_level(note.touchedAt, now) : 0;
}

std::string label_id(std::string_view label) { return std::string(label.substr(5)); }

std::optional<WindowPicture> expected_for_label(App& app, const std::string& label) {
  if (!label.starts_with("note-")) return std::nullopt;
  auto note = get_note_row(app.core(), label_id(label));
  if (!note || note->boardId || note->hidden || note->deletedAt) return std::nullopt;
  return expected_note_picture(app, *note, window_margin(app, label));
}

std::optional<std::string> key_of_page_state(App& app, const std::string& label, const std::string& state) {
  if (!label.starts_with("note-")) return std::nullopt;
  try {
    const Json report = parse_json_text(state);
    PictureInputs in;
    in.note = note_from_value(report.at("note"));
    if (in.note.id != label_id(label)) return std::nullopt;
    in.settings = settings_from_value(report.at("settings"));
    in.age = report.at("age").get<int>();
    in.margin = window_margin(app, label);
    in.composited = app.shell().is_composited();
    in.look = app.shell().look_stamp();
    return picture_key(in);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Removes each file of the folder that `gone` picks; returns how many went.
std::size_t remove_files_where(const std::filesystem::path& folder,
                               const std::function<bool(const std::filesystem::path&)>& gone) {
  std::size_t removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code failed;
    if (gone(it->path()) && std::filesystem::remove(it->path(), failed)) ++removed;
  }
  return removed;
}

void age_pictures_later(App& app) {
  app.shell().run_after(kAgingClock, [&app] {
    app.shell().refresh_pictures();
    age_pictures_later(app);
  });
}

}  // namespace

int paper_age_level(std::int64_t touched_at, std::int64_t now) {
  // The page divides by a day in floating point: a step is reached at its exact millisecond.
  const double days = static_cast<double>(now - touched_at) / static_cast<double>(kDayMs);
  int level = 0;
  for (std::int64_t step : kAgeStepsDays)
    if (days >= static_cast<double>(step)) ++level;
  return level;
}

std::string picture_key(const PictureInputs& in) {
  const Note& n = in.note;
  Digest d;
  d.add(std::string_view("note-picture-1")).add(in.look);
  d.add(n.id).add(n.content).add(n.plain).add(n.doodle);
  d.add(n.color).add(n.pen).add(n.ink).add(n.textSize).add(n.shape).add(n.paper);
  d.add(n.scale).add(n.collapsed);
  // Only the front layer shows on the paper (its pin).
  d.add(n.layer == Layer::Top);
  d.add(in.settings.effects).add(in.settings.tilt).add(in.settings.aging).add(in.settings.inkSoak);
  d.add(in.age).add(in.margin).add(in.composited);
  return d.hex();
}

std::filesystem::path pictures_folder(const std::filesystem::path& cache) { return cache / "pictures"; }

std::optional<std::filesystem::path> picture_file(const std::filesystem::path& folder, std::string_view note_id,
                                                  std::string_view key) {
  if (!safe_id(note_id) || !safe_id(key)) return std::nullopt;
  return folder / (std::string(note_id) + "." + std::string(key) + std::string(kPictureSuffix));
}

std::optional<std::string> picture_note_id(const std::filesystem::path& file) {
  std::string name = file.filename().string();
  if (name.ends_with(kPrivatePartSuffix)) name.resize(name.size() - kPrivatePartSuffix.size());
  if (!name.ends_with(kPictureSuffix)) return std::nullopt;
  name.resize(name.size() - kPictureSuffix.size());
  const auto dot = name.find('.');
  if (dot == std::string::npos) return std::nullopt;
  name.resize(dot);
  if (!safe_id(name)) return std::nullopt;
  return name;
}

bool prepare_pictures_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info{};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return false;
  // A folder made earlier with a looser mode is tightened: the pictures show the writing.
  return (info.st_mode & 0777) == 0700 || ::chmod(folder.c_str(), 0700) == 0;
}

std::size_t remove_pictures_except(const std::filesystem::path& folder, const std::set<std::string>& keep) {
  return remove_files_where(folder, [&](const std::filesystem::path& path) {
    if (path.filename().string().ends_with(kPrivatePartSuffix)) return true;
    const auto id = picture_note_id(path);
    return id && !keep.count(*id);
  });
}

std::optional<WindowPicture> expected_note_picture(App& app, const Note& note, double margin) {
  auto folder = folder_of(app);
  if (!folder || !prepare_pictures_folder(*folder)) return std::nullopt;
  const Settings settings = current_settings(app);
  PictureInputs in{note, settings, age_of(note, settings, now_ms()), margin, app.shell().is_composited(),
                   app.shell().look_stamp()};
  const std::string key = picture_key(in);
  auto file = picture_file(*folder, note.id, key);
  if (!file) return std::nullopt;
  // A note's pictures of other keys show what it no longer is: writing since
  // changed or taken out stays on disk no longer than this.
  app.picture_files().keep_only(*folder, note.id, *file);
  return WindowPicture{key, *file};
}

void start_note_pictures(App& app) {
  app.shell().set_picture_keeper(PictureKeeper{
      [&app](const std::string& label) { return expected_for_label(app, label); },
      [&app](const std::string& label, const std::string& state) { return key_of_page_state(app, label, state); },
  });
  sweep_note_pictures(app);
  age_pictures_later(app);
}

void sweep_note_pictures(App& app) {
  try {
    auto folder = folder_of(app);
    if (!folder) return;
    // The ids alone: a purge must not read every note's writing and drawings.
    remove_pictures_except(*folder, all_note_ids(app.core()));
  } catch (const std::exception&) {
    // The next sweep tries again; an old picture is never shown for a changed note.
  }
}

}  // namespace quova
