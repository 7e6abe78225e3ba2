#pragma once
// What every served page file carries besides its bytes: the content type by
// file name and the content security policy; and the mapping from a request
// path to the name of an embedded file.

#include <optional>
#include <string>
#include <string_view>

namespace quova {

// Scripts, styles and everything else only from the program's own pages;
// images and fonts also from data: addresses; inline styles allowed.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "font-src 'self' data:; connect-src 'self'";

// "text/html; charset=utf-8" for "note.html", and so on; unknown kinds are
// "application/octet-stream".
std::string content_type_for(std::string_view file_name);

// "%41b" -> "Ab"; none when a percent sign is not followed by two hex digits.
std::optional<std::string> percent_decode(std::string_view text);

// The embedded file a request path names: "/note.html" -> "note.html",
// "/fonts/a%20b.ttf" -> "fonts/a b.ttf". None for a path that cannot name one
// (empty, a folder, "." or ".." segments, bad escapes, NUL).
std::optional<std::string> page_file_for(std::string_view request_path);

}  // namespace quova
