// Whether the keyboard coming to a control gives it back to where it was: a control that
// had the keyboard as the keyboard left its top-level window, and gets it again as it comes
// back to that window, keeps its caret and selection as the trader left them.
#pragma once

namespace Platform {

// Whether the WM_SETFOCUS being sent gives the keyboard back to the control that had it
// as the keyboard left its top-level window (a box over it closed, the window activated
// or brought back). False when the keyboard moves to a control (Tab, a click, a key that
// opens it).
bool FocusComesBack();

}  // namespace Platform
