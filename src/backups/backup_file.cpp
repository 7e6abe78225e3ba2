/*
 * Reads and writes backup files. Writing builds a JSON object, but first refuses any non-finite
 * number. Reading parses the text, and FileReader then fills a BackupFile from either an object
 * keyed by field name or an array holding the fields in kFields order. Every fault becomes a
 * message that names its place in the text. parse_backup finally checks the app name and the
 * version.
 */
#include "backups/backup_file.h"

#include <array>
#include <cmath>
#include <map>

#include "backups/text_places.h"
#include "model/json_read.h"
#include "model/record_json.h"

namespace quova {

namespace {

constexpr std::string_view kNotABackup = "that file isn't a Quova Notes backup";
constexpr std::string_view kTooOld = "that backup is from an older version; make it again with the newer app";

// The file's fields in the order of the array form.
constexpr std::array<std::string_view, 8> kFields = {"app",   "version", "createdAt", "device",
                                                     "boards", "notes",  "links",     "settings"};
// In object form, app, version, createdAt, boards and notes must appear, while device, links and
// settings may be missing.
constexpr std::array<bool, 8> kRequired = {true, true, true, false, true, true, false, false};
// Array form takes 6 to 8 elements: with 7, every field but settings is read.
constexpr std::size_t kShortestArrayForm = 6;  // up to and including notes

bool finite(double v) { return std::isfinite(v); }

// JSON has no NaN or infinity, so these are refused before any text is built.
void require_finite(const BackupFile& backup) {
  for (const Board& b : backup.boards) {
    if (!finite(b.x) || !finite(b.y) || !finite(b.w) || !finite(b.h) || !finite(b.zoom))
      throw Error("board " + b.id + " holds a number that is not finite");
  }
  for (const Note& n : backup.notes) {
    if (!finite(n.x) || !finite(n.y) || !finite(n.scale))
      throw Error("note " + n.id + " holds a number that is not finite");
  }
}

// The depth-limited parse of the model; one place to switch it.
Json parse_backup_json(std::string_view text) { return parse_json_text(text); }

class FileReader {
 public:
  explicit FileReader(std::string_view text) : text_(text) {}

  BackupFile read(const Json& root) {
    if (root.is_object()) {
      read_object(root);
    } else if (root.is_array()) {
      read_array(root);
    } else {
      fail({}, invalid_type(root, "struct BackupFile"));
    }
    return std::move(backup_);
  }

 private:
  void read_object(const Json& root) {
    std::map<std::string, int> occurrences;
    std::array<bool, kFields.size()> seen{};
    for (const auto& [key, value] : root.items()) {
      // Counts each key's repeats, so a path can point at the second "notes" key rather than the
      // first.
      int occurrence = ++occurrences[key];
      // The older name of createdAt: both together are createdAt given twice.
      std::string_view field = key == "exportedAt" ? std::string_view("createdAt") : std::string_view(key);
      std::size_t i = index_of(field);
      // Unknown keys are skipped.
      if (i == kFields.size()) continue;
      JsonPath path{KeyStep{key, occurrence}};
      // A second field with the same name fails at that second key. This includes createdAt given
      // together with exportedAt.
      if (seen[i]) fail(path, duplicate_field(field));
      seen[i] = true;
      read_field(i, value, path);
    }
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      if (kRequired[i] && !seen[i]) fail({}, missing_field(kFields[i]));
    }
  }

  void read_array(const Json& root) {
    if (root.size() < kShortestArrayForm || root.size() > kFields.size())
      fail({}, invalid_length(root.size(), "struct BackupFile with 8 elements"));
    // Here the path is the element's index.
    for (std::size_t i = 0; i < root.size(); ++i) read_field(i, root[i], {i});
  }

  static std::size_t index_of(std::string_view field) {
    for (std::size_t i = 0; i < kFields.size(); ++i)
      if (kFields[i] == field) return i;
    return kFields.size();
  }

  // i indexes kFields, and the default case is settings, where null clears them.
  void read_field(std::size_t i, const Json& value, const JsonPath& path) {
    try {
      switch (i) {
        case 0: backup_.app = read_string(value); return;
        case 1: backup_.version = read_u32(value); return;
        case 2: backup_.createdAt = read_i64(value); return;
        case 3: backup_.device = read_string(value); return;
        case 4: backup_.boards = read_records(value, path, board_from_value); return;
        case 5: backup_.notes = read_records(value, path, note_from_value); return;
        case 6: backup_.links = read_records(value, path, link_from_value); return;
        default:
          if (value.is_null()) {
            backup_.settings.reset();
          } else {
            backup_.settings = settings_from_value(value);
          }
      }
    } catch (const Located&) {
      // An error that read_records already placed keeps its element path, rather than being placed
      // again at the whole field.
      throw;
    } catch (const std::exception& e) {
      fail(path, e);
    }
  }

  template <class Reader>
  auto read_records(const Json& value, const JsonPath& path, Reader read) -> std::vector<decltype(read(value))> {
    std::vector<decltype(read(value))> out;
    // fail never returns, so a value that is not an array stops here.
    if (!value.is_array()) fail(path, invalid_type(value, "a sequence"));
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
      try {
        out.push_back(read(value[i]));
      } catch (const std::exception& e) {
        JsonPath element = path;
        element.emplace_back(i);
        // A bad third note is placed at notes, element 2.
        fail(element, e);
      }
    }
    return out;
  }

  // An error already placed in the file.
  struct Located : Error {
    using Error::Error;
  };

  // Ends the message with the place where the faulty value ends. For a duplicate-field error from
  // a record reader, the place becomes that key's second occurrence inside the record, but only
  // when the text has it. A path that cannot be found falls back to the end of the text.
  [[noreturn]] void fail(JsonPath path, const std::exception& e) {
    std::string message = e.what();
    // A repeated key inside a record is pointed at where it repeats.
    constexpr std::string_view kDuplicate = "duplicate field `";
    if (message.starts_with(kDuplicate)) {
      std::size_t end = message.find('`', kDuplicate.size());
      JsonPath repeat = path;
      repeat.emplace_back(KeyStep{message.substr(kDuplicate.size(), end - kDuplicate.size()), 2});
      if (end != std::string::npos && end_of_value(text_, repeat)) path = std::move(repeat);
    }
    TextPlace place = end_of_value(text_, path).value_or(place_of_offset(text_, text_.size()));
    throw Located(std::string(kNotABackup) + " (" + message + " " + place_words(place) + ")");
  }

  std::string_view text_;
  BackupFile backup_;
};

}  // namespace

Json backup_to_json(const BackupFile& backup) {
  Json out = Json::object();
  out["app"] = backup.app;
  out["version"] = backup.version;
  out["createdAt"] = backup.createdAt;
  out["device"] = backup.device;
  out["boards"] = json_array(backup.boards, board_to_json);
  out["notes"] = json_array(backup.notes, note_to_json);
  out["links"] = json_array(backup.links, link_to_json);
  // Settings that are absent are written as null, which reading turns back into none.
  out["settings"] = backup.settings ? settings_to_json(*backup.settings) : Json(nullptr);
  return out;
}

std::string backup_text(const BackupFile& backup) {
  require_finite(backup);
  return to_pretty(backup_to_json(backup));
}

BackupFile parse_backup(std::string_view text) {
  Json root;
  try {
    root = parse_backup_json(text);
  } catch (const JsonTextError& e) {
    // Like every other fault of the file, the message ends with its place.
    throw Error(std::string(kNotABackup) + " (" + e.reason() + " " + place_words(place_of_offset(text, e.offset())) +
                ")");
  } catch (const std::exception& e) {
    throw Error(std::string(kNotABackup) + " (" + e.what() + ")");
  }
  // FileReader keeps only a view of text to place its errors, so text must outlive the read.
  BackupFile backup = FileReader(text).read(root);
  // The app name is checked only after the whole file is read, so a file with a fault in its shape
  // reports that fault first.
  if (backup.app != kBackupApp && backup.app != kOlderBackupApp) throw Error(std::string(kNotABackup));
  if (backup.version < kOldestReadableVersion) throw Error(std::string(kTooOld));
  return backup;
}

}  // namespace quova
