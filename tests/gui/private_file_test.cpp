// Files only their user may read, written whole or not at all (the pictures of
// sleeping notes show the writing).

#include "shell/private_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace quova {
namespace {

bool write_text(int fd, const std::string& text) { return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()); }

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PrivateFile, WrittenWholeForItsUserAlone) {
  support::TempDir dir;
  const auto file = dir.path() / "n1.00ff.png";
  std::ofstream(file) << "the older picture";
  ASSERT_TRUE(write_private_file(file, [](int fd) { return write_text(fd, "new picture"); }));
  EXPECT_EQ(read_file(file), "new picture");
  struct stat info{};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
}

TEST(PrivateFile, AFailedStepIsReportedAndLeavesNoPartBehind) {
  struct Case {
    const char* name;
    void (*prepare)(const std::filesystem::path& file);
    bool writer_succeeds;
  };
  const std::vector<Case> cases{
      {"the writer fails", [](const std::filesystem::path&) {}, false},
      // Moving into place fails: a folder stands where the file goes.
      {"a folder in its place",
       [](const std::filesystem::path& file) { std::filesystem::create_directories(file / "inside"); }, true},
  };
  for (const Case& c : cases) {
    support::TempDir dir;
    const auto file = dir.path() / "n1.00ff.png";
    c.prepare(file);
    const bool ok = c.writer_succeeds;
    EXPECT_FALSE(write_private_file(file, [ok](int fd) { return write_text(fd, "picture") && ok; })) << c.name;
    EXPECT_FALSE(std::filesystem::is_regular_file(file)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part")) << c.name;
  }

  // A link planted where the part is written is never followed.
  support::TempDir dir;
  const auto file = dir.path() / "n1.00ff.png";
  const auto elsewhere = dir.path() / "elsewhere";
  std::filesystem::create_symlink(elsewhere, file.string() + ".part");
  EXPECT_FALSE(write_private_file(file, [](int fd) { return write_text(fd, "picture"); }));
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
}

}  // namespace
}  // namespace quova
