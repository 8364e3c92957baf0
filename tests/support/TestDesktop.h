// What the test driver does as an X11 desktop does (TestDesktop.cpp); false or 0 off X11.
#pragma once

#include <vector>

#include "platform/ui/WinTypes.h"

namespace Platform {
namespace Testing {

// The keyboard given to a clicked top-level window at the moment of the click, once the
// program has heard of it and of all the X server told it before (it runs the loop
// meanwhile).
bool GiveDesktopKeyboard(HWND top);
// The shown top-level windows as the X server stacks them, bottom first (a desktop
// without a window manager, as the tests run).
bool DesktopStack(std::vector<HWND>& bottomFirst);
// The top-level window that has the X server's keyboard (asked of the server, so after
// every request sent before); 0 when another window has it or off X11.
HWND DesktopKeyboard();

}  // namespace Testing
}  // namespace Platform
