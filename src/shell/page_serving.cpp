/*
 * Decodes percent escapes, picks a content type from a file name's lowercased extension, and turns
 * a request path into an embedded file name. page_file_for decodes before it checks, so "%2e%2e"
 * is refused as the ".." it becomes, and "%00" as a NUL.
 */
#include "shell/page_serving.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace quova {

namespace {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  // Lowercasing lets "NOTE.HTML" match ".html".
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Needs two characters after the percent sign: "%4" at the end has size 2 and 0 + 2 >= 2, so
    // it is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "%4F" gives 4 * 16 + 15 = 79, the letter "O".
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::string content_type_for(std::string_view file_name) {
  static const std::array<std::pair<std::string_view, std::string_view>, 20> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wasm", "application/wasm"},
  }};
  std::string name = ascii_lower(file_name);
  auto slash = name.rfind('/');
  auto dot = name.rfind('.');
  // A dot before the last slash belongs to a folder, as in "fonts.v2/readme", so that name has no
  // extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "application/octet-stream";
  std::string_view extension = std::string_view(name).substr(dot);
  for (auto& [ext, type] : kTypes)
    if (ext == extension) return std::string(type);
  return "application/octet-stream";
}

std::optional<std::string> page_file_for(std::string_view request_path) {
  auto decoded = percent_decode(request_path);
  if (!decoded) return std::nullopt;
  std::string path = std::move(*decoded);
  while (!path.empty() && path.front() == '/') path.erase(path.begin());
  if (path.empty() || path.back() == '/' || path.find('\0') != std::string::npos) return std::nullopt;
  std::size_t start = 0;
  // A trailing slash was refused above, so the last segment ends at the end of the path and start
  // passes it by one, ending the loop.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string_view segment = std::string_view(path).substr(start, end - start);
    // An empty segment, as in "a//b", is refused along with "." and "..".
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    start = end + 1;
  }
  return path;
}

}  // namespace quova
