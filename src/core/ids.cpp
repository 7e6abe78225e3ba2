/*
 * Fills buffers from the kernel's getrandom and formats 16 such bytes as a version-4 UUID string.
 */
#include "core/ids.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quova {

std::string random_bytes(std::size_t n) {
  std::string out(n, '\0');
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked, and an interrupted call is retried, so each pass
  // fills on from where the last stopped.
  while (got < n) {
    ssize_t r = getrandom(out.data() + got, n - got, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "could not retrieve random bytes for uuid: %s\n", std::strerror(errno));
      std::abort();
    }
    got += static_cast<std::size_t>(r);
  }
  return out;
}

std::string new_id() {
  std::string b = random_bytes(16);
  // Keeps the low nibble of byte 6 under a 4, and the low six bits of byte 8 under the bits 10.
  b[6] = static_cast<char>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give 8-4-4-4-12 grouping: 32 hex digits plus 4 hyphens
    // fill the 36 reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    auto v = static_cast<unsigned char>(b[i]);
    out += hex[v >> 4];
    out += hex[v & 0x0f];
  }
  return out;
}

}  // namespace quova
