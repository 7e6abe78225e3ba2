#pragma once
// Names for the cases of parameterised suites. GoogleTest's own name for a
// case whose parameter it cannot print is the parameter's bytes, pointers
// and all: a new name at every build, which loses ctest's record of each
// test's cost and any history of it. These names are readable and the same
// in every build.

#include <string>
#include <string_view>

#include "model/record_json.h"

namespace quova::support {

// `text` as a test name: its letters and digits, every run of anything else
// one underscore; "empty" when nothing is left.
std::string case_name(std::string_view text);

// A JSON value as a test name: null, true, false, a number with "minus" for
// its sign and "_" for its point (inf, minus_inf, nan where not finite), a
// string as "text_" and its name ("text_empty", "text_non_ascii").
std::string value_name(const Json& value);

}  // namespace quova::support
