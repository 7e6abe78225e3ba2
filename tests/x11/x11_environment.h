#pragma once
// The X session every test of this program shares: Xvfb + openbox with two
// desktops, DISPLAY pointing at it, and GTK initialised on it.

#include "x_session.h"

namespace quova::testing {

XSession& shared_session();

// Runs GTK's pending events (window-manager replies arrive this way).
void pump_gtk();

}  // namespace quova::testing
