// What a trader cannot read of a panel laid out by its child windows: a text its control
// cuts, a control beyond what the panel shows or scrolls to, two controls drawn over one
// another. Tests and journeys check every panel with it, at any font and scale.
#pragma once

#include <string>

#include "platform/ui/WinTypes.h"

namespace Platform::Testing {

// One line for each fault among the panel's shown child windows; empty when every figure
// reads whole where it is shown.
std::string UnreadableFigures(HWND panel);

}  // namespace Platform::Testing
