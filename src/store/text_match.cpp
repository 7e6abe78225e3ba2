/*
 * Adds an SQL function, holds_text, to a connection: it tells whether one text holds another, with
 * ASCII letters matched in either case. The query is folded once per statement and kept by SQLite
 * as aux data, while the note text is folded one byte at a time during the compare, without
 * copying it. holds_folded does the scan and fold_ascii prepares the query; both are also usable
 * on their own.
 */
#include "store/text_match.h"

#include <new>

namespace quova {

namespace {

// Only A to Z change; bytes of 0x80 and above stay as they are, so multibyte UTF-8 characters
// match only exactly.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A NULL text pointer gives an empty view; the length is read after the text so it is the byte
// count of that same UTF-8 form.
std::string_view text_of(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  if (!text) return {};
  return {text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

// The deleter SQLite calls when it drops the stored query.
void delete_folded(void* folded) { delete static_cast<std::string*>(folded); }

// The query is the same for every row of a statement: it is folded for the
// first row and kept by SQLite for the rest.
void holds_text(sqlite3_context* context, int, sqlite3_value** args) {
  // NULL in either argument gives NULL, which a WHERE clause treats as no match.
  if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  try {
    std::string folded_here;
    // Aux data slot 1 belongs to the query argument.
    const auto* folded = static_cast<const std::string*>(sqlite3_get_auxdata(context, 1));
    if (!folded) {
      folded_here = fold_ascii(text_of(args[1]));
      folded = &folded_here;
      // SQLite may drop the copy at once; this row still uses its own.
      sqlite3_set_auxdata(context, 1, new std::string(folded_here), delete_folded);
    }
    // For example, text "Hello World" and query "WORLD" (folded to "world") give 1.
    sqlite3_result_int(context, holds_folded(text_of(args[0]), *folded) ? 1 : 0);
  } catch (const std::bad_alloc&) {
    // An allocation failure from the fold or the copy becomes an SQLite out-of-memory error
    // instead of an exception thrown through SQLite's C code.
    sqlite3_result_error_nomem(context);
  }
}

}  // namespace

std::string fold_ascii(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = fold(c);
  return folded;
}

bool holds_folded(std::string_view text, std::string_view folded_query) {
  // An empty query is held by any text, the empty text included, once the length check has passed.
  if (folded_query.size() > text.size()) return false;
  if (folded_query.empty()) return true;
  const char first = folded_query.front();
  // With 11 bytes of text and a 5-byte query, starts 0 to 6 are tried.
  const std::size_t last_start = text.size() - folded_query.size();
  for (std::size_t start = 0; start <= last_start; ++start) {
    if (fold(text[start]) != first) continue;
    std::size_t k = 1;
    while (k < folded_query.size() && fold(text[start + k]) == folded_query[k]) ++k;
    if (k == folded_query.size()) return true;
  }
  return false;
}

void add_text_match(Connection& conn) {
  // Two arguments, UTF-8 text; marked deterministic and innocuous.
  const int rc = sqlite3_create_function_v2(conn.get(), "holds_text", 2,
                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                            holds_text, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) conn.fail(rc);
}

}  // namespace quova
