#pragma once
// Query values in the addresses of the program's pages.

#include <string>
#include <string_view>

namespace quova {

// Every byte but the unreserved ones as %XX, so an id restored from a backup
// cannot add query keys or cut the address short.
std::string percent_encoded(std::string_view text);

}  // namespace quova
