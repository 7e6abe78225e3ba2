/*
 * Checks content_type_for, kContentSecurityPolicy and page_file_for. page_file_for maps a request
 * path to an embedded file name and yields nullopt for any path it refuses.
 */
#include <gtest/gtest.h>

#include "shell/page_serving.h"

namespace quova {
namespace {

TEST(ContentType, ByFileNameCaseInsensitively) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"note.html", "text/html; charset=utf-8"},
      {"assets/index-3f2a.js", "text/javascript; charset=utf-8"},
      {"assets/note.CSS", "text/css; charset=utf-8"},
      {"fonts/Caveat.woff2", "font/woff2"},
      {"fonts/RockSalt.ttf", "font/ttf"},
      {"fonts/licenses/OFL.txt", "text/plain; charset=utf-8"},
      {"icons/tray.png", "image/png"},
      {"logo.svg", "image/svg+xml"},
      {"data.json", "application/json"},
      {"README", "application/octet-stream"},
      {"dir.v2/README", "application/octet-stream"},
      {"archive.tar.zst", "application/octet-stream"},
  };
  // Only the suffix of the file name itself counts, so the dot in dir.v2 is ignored, and an
  // unknown last suffix such as .zst falls to octet-stream.
  for (auto& [name, type] : cases) EXPECT_EQ(content_type_for(name), type) << name;
}

TEST(ContentSecurityPolicy, KeepsEverythingOnThePagesOwnOrigin) {
  const std::string csp(kContentSecurityPolicy);
  // The semicolon after script-src 'self' makes sure no other script source follows it.
  for (const char* part : {"default-src 'self'", "script-src 'self';", "style-src 'self' 'unsafe-inline'",
                           "img-src 'self' data:", "font-src 'self' data:", "connect-src 'self'"})
    EXPECT_NE(csp.find(part), std::string::npos) << part;
  EXPECT_EQ(csp.find("unsafe-eval"), std::string::npos);
}

TEST(PageFileFor, MapsRequestPathsToEmbeddedNames) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/note.html", "note.html"},
      {"note.html", "note.html"},
      {"/assets/a.js", "assets/a.js"},
      {"/fonts/licenses/Rock%20Salt.txt", "fonts/licenses/Rock Salt.txt"},
      {"/", std::nullopt},
      {"", std::nullopt},
      {"/assets/", std::nullopt},
      {"/assets//a.js", std::nullopt},
      {"/../etc/passwd", std::nullopt},
      {"/assets/%2e%2e/x", std::nullopt},
      {"/./note.html", std::nullopt},
      {"/a%00b", std::nullopt},
      {"/a%zzb", std::nullopt},
      {"/a%2", std::nullopt},
  };
  // A leading slash is optional and %20 is decoded. Empty, directory, doubled-slash and dot
  // segments, encoded dots, an encoded NUL and malformed escapes all yield nullopt.
  for (auto& [path, file] : cases) EXPECT_EQ(page_file_for(path), file) << path;
}

}  // namespace
}  // namespace quova
