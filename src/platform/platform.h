#pragma once
#include "platform/screen_info.h"
#include "platform/user_registry.h"
#include "platform/window_system.h"

namespace quova {

// The platform services the program runs on, owned by the caller of run().
struct Platform {
  UserRegistry& registry;
  ScreenInfo& screen;
  WindowSystem& windows;
};

}  // namespace quova
