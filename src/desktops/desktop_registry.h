#pragma once
// Where the virtual desktops live in the user registry, and the 16-byte
// desktop ids stored there. The desktop code reads this shape; the fakes and the
// window-manager adapter present their desktops in it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quova {

class UserRegistry;

inline constexpr std::string_view kVirtualDesktopsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VirtualDesktops";
inline constexpr std::string_view kDesktopIdsValue = "VirtualDesktopIDs";
inline constexpr std::string_view kCurrentDesktopValue = "CurrentVirtualDesktop";
inline constexpr std::string_view kDesktopNameValue = "Name";
inline constexpr std::string_view kSessionInfoKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\SessionInfo\\";

using DesktopId = std::array<std::uint8_t, 16>;

// The 16 bytes read as a GUID in memory order (the first three fields little-endian).
struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
  bool operator==(const Guid&) const = default;
};

Guid guid_from_bytes(const DesktopId& bytes);
// Upper-case 8-4-4-4-12 text without braces.
std::string guid_text(const Guid& guid);
// Data1 << 32 | Data2 << 16 | Data3, with bit 63 set so it is never 0 or 1.
std::uint64_t desktop_token(const Guid& guid);

// The subkey holding a desktop's "Name": "{GUID}" under "Desktops".
std::string desktop_name_subkey(const DesktopId& id);
// The session's own copy of the current desktop.
std::string session_desktops_key(std::uint32_t session_id);

// A fixed id for the desktop at a position (from 0), the same in every run, for
// sources that number their desktops instead of naming them by GUID.
DesktopId desktop_id_for_index(std::uint32_t index);
// The position whose desktop_id_for_index is `id`, or none.
std::optional<std::uint32_t> index_of_desktop_id(const DesktopId& id);
// The position whose name subkey is `subkey`, or none.
std::optional<std::uint32_t> index_of_name_subkey(std::string_view subkey);

// Exactly 16 bytes make an id; any other length is none.
std::optional<DesktopId> desktop_id_from_bytes(const std::vector<std::uint8_t>& bytes);

// The current desktop's id: the user's value, else the session's copy; none
// when neither holds exactly 16 bytes.
std::optional<DesktopId> current_desktop_guid(UserRegistry& registry);

}  // namespace quova
