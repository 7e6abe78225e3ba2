/*
 * Turns 16 random bytes into a 20-character Z85 key and checks the key a page call carries against
 * the expected one.
 */
#include "shell/invoke_key.h"

#include <cstdint>

#include "core/error.h"
#include "core/ids.h"

namespace quova {

namespace {
constexpr std::string_view kZ85 =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
}  // namespace

std::string z85_encode(std::string_view bytes) {
  if (bytes.size() % 4 != 0) throw Error("Z85 needs a multiple of 4 bytes");
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t value = 0;
    for (std::size_t j = 0; j < 4; ++j) value = (value << 8) | static_cast<std::uint8_t>(bytes[i + j]);
    char group[5];
    // Digits fill the group from the right, so the last character is value % 85 and the first is
    // the most significant base-85 digit.
    for (int k = 4; k >= 0; --k) {
      group[k] = kZ85[value % 85];
      value /= 85;
    }
    out.append(group, 5);
  }
  return out;
}

std::string new_invoke_key() { return z85_encode(random_bytes(16)); }

bool invoke_key_matches(std::string_view expected, std::string_view given) {
  // Unequal lengths or an empty expected key fail at once; otherwise all bytes are XORed into diff
  // with no early exit.
  if (expected.size() != given.size() || expected.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    diff |= static_cast<unsigned char>(expected[i] ^ given[i]);
  return diff == 0;
}

}  // namespace quova
