#pragma once
// A digest of texts that is the same in every run and build (64-bit FNV-1a):
// for names kept on disk that must change whenever what they stand for does.
// Not for secrets: anyone can make two texts that meet.

#include <cstdint>
#include <string>
#include <string_view>

namespace quova {

class StableDigest {
 public:
  StableDigest& mix(std::string_view text) {
    for (unsigned char c : text) {
      hash_ ^= c;
      hash_ *= 0x100000001b3ULL;
    }
    return *this;
  }

  // Sixteen lowercase hex digits, the highest first.
  std::string hex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 0; i < 16; ++i) out[15 - i] = kDigits[(hash_ >> (4 * i)) & 0xF];
    return out;
  }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace quova
