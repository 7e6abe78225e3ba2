#pragma once
// The per-run key that every page call must carry. It lives only in memory and
// in the bootstrap script of each page; it is never written anywhere.

#include <string>
#include <string_view>

namespace quova {

// Z85 text of `bytes` (each 4 bytes, read big-endian, give 5 characters).
// Throws Error when the length is not a multiple of 4.
std::string z85_encode(std::string_view bytes);

// A fresh key: 16 bytes from the system random source as 20 Z85 characters.
std::string new_invoke_key();

// Compares without leaking through timing how much of the key matched.
bool invoke_key_matches(std::string_view expected, std::string_view given);

}  // namespace quova
