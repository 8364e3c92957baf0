// Whether the keyboard coming to a control gives it back to where it was: a control that
// had the keyboard as the keyboard left its top-level window, and gets it again as it comes
// back to that window, keeps its caret and selection as the trader left them. And where the
// keyboard came into a top-level window from, for a window that gives it back as it goes.
#pragma once

#include "platform/MessageCore.h"

namespace Platform {

// Whether the WM_SETFOCUS being sent gives the keyboard back to the control that had it
// as the keyboard left its top-level window (a box over it closed, the window activated
// or brought back). False when the keyboard moves to a control (Tab, a click, a key that
// opens it).
bool FocusComesBack();

// The control of another top-level window of the program that had the keyboard as the
// keyboard last came into the top-level window `top` (the trader clicked `top`, or the
// program gave it the keyboard); 0 when none is known or that control is gone.
HWND KeyboardCameFrom(HWND top);

}  // namespace Platform
