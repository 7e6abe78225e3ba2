#pragma once
// The tray icon's image: icons/tray.png, compiled into the program.

#include <string_view>

namespace quova {

std::string_view tray_icon_png();

}  // namespace quova
