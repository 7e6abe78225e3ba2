#pragma once
// The note search's text test, as an SQL function of the connection:
// holds_text(text, query) is 1 when `text` holds `query` as it is, with ASCII
// letters matched in either case and every other byte only by itself; 0 when it
// does not, NULL when either is NULL. No character of the query is a wildcard
// and any length works. It folds nothing into new memory per row, so a search
// over every note costs no more than reading their text.

#include <string>
#include <string_view>

#include "store/sqlite.h"

namespace quova {

// Makes holds_text() available on `conn`.
void add_text_match(Connection& conn);

// ASCII letters in lower case, every other byte as it is.
std::string fold_ascii(std::string_view text);
// Whether `text` holds `folded_query` (already folded), ASCII letters of `text`
// matched in either case.
bool holds_folded(std::string_view text, std::string_view folded_query);

}  // namespace quova
