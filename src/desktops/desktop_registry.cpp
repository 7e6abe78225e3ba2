/*
 * Converts 16-byte desktop ids to GUID fields, text, tokens and registry subkeys, and maps desktop
 * positions to fixed ids and back. Each reverse mapping accepts its input only when rebuilding
 * from the position it found gives that input back exactly.
 */
#include "desktops/desktop_registry.h"

#include <algorithm>
#include <cstdio>

namespace quova {

namespace {

// Bytes 4-15 of every numbered desktop id; bytes 0-3 hold the position. Chosen
// once so that stored desktop keys keep matching across runs.
constexpr std::array<std::uint8_t, 12> kNumberedIdTail = {0x51, 0x0A, 0x7E, 0x4D, 0x9B, 0x3C,
                                                          0x6E, 0x21, 0xD4, 0x85, 0x0F, 0xA7};

}  // namespace

Guid guid_from_bytes(const DesktopId& b) {
  Guid g;
  // Bytes 0-3 least significant first: 02 00 00 00 gives data1 = 2.
  g.data1 =
      std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
  g.data2 = std::uint16_t(b[4] | b[5] << 8);
  g.data3 = std::uint16_t(b[6] | b[7] << 8);
  for (int i = 0; i < 8; ++i) g.data4[i] = b[8 + i];
  return g;
}

std::string guid_text(const Guid& g) {
  char text[37];
  // Every field is zero-padded to its width, so the text is always 36 characters, and text holds
  // those plus the terminator.
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.data1, g.data2,
                g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6],
                g.data4[7]);
  return text;
}

std::uint64_t desktop_token(const Guid& g) {
  // data4 does not enter the token, and data1's highest bit lands on bit 63, where the marker bit
  // is set anyway.
  return std::uint64_t(g.data1) << 32 | std::uint64_t(g.data2) << 16 | std::uint64_t(g.data3) | (1ull << 63);
}

std::string desktop_name_subkey(const DesktopId& id) {
  return std::string(kVirtualDesktopsKey) + "\\Desktops\\{" + guid_text(guid_from_bytes(id)) + "}";
}

std::string session_desktops_key(std::uint32_t session_id) {
  return std::string(kSessionInfoKey) + std::to_string(session_id) + "\\VirtualDesktops";
}

DesktopId desktop_id_for_index(std::uint32_t index) {
  DesktopId id{};
  // Index 2 becomes bytes 02 00 00 00, so guid_from_bytes reads data1 back as 2.
  for (int i = 0; i < 4; ++i) id[i] = std::uint8_t(index >> (8 * i));
  for (std::size_t i = 0; i < kNumberedIdTail.size(); ++i) id[4 + i] = kNumberedIdTail[i];
  return id;
}

std::optional<std::uint32_t> index_of_desktop_id(const DesktopId& id) {
  std::uint32_t index = guid_from_bytes(id).data1;
  // The whole id is compared, so an id whose bytes 4-15 differ from the fixed tail gives none even
  // though data1 reads as a number.
  if (desktop_id_for_index(index) != id) return std::nullopt;
  return index;
}

std::optional<std::uint32_t> index_of_name_subkey(std::string_view subkey) {
  // "...\Desktops\{8-4-4-4-12}": the position is the first group, in hex.
  std::string prefix = std::string(kVirtualDesktopsKey) + "\\Desktops\\{";
  // 37 characters follow the prefix: 36 of GUID text and the closing brace.
  if (subkey.size() != prefix.size() + 37 || subkey.substr(0, prefix.size()) != prefix ||
      subkey.back() != '}')
    return std::nullopt;
  std::uint32_t index = 0;
  for (char c : subkey.substr(prefix.size(), 8)) {
    // Only upper-case hex counts, as guid_text prints; a lower-case digit gives none.
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    // The first group is data1 printed as an ordinary number, highest digit first: "00000002"
    // gives 2.
    index = index << 4 | std::uint32_t(digit);
  }
  // Rebuilding the subkey from the index checks every later group against the fixed tail.
  if (desktop_name_subkey(desktop_id_for_index(index)) != subkey) return std::nullopt;
  return index;
}

std::optional<DesktopId> desktop_id_from_bytes(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() != 16) return std::nullopt;
  DesktopId id;
  std::copy(bytes.begin(), bytes.end(), id.begin());
  return id;
}

}  // namespace quova
