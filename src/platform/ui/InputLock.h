// The lock of the screen in the UI layer: the one gate that the input of every window and
// every window the program shows pass. While it holds, no input of any kind (keys, the
// mouse, an input method, the desktop's request to close a window, a hot key) acts on any
// window of the program but the one it lets input through to (the unlock box) and the
// windows that one owns, whatever window the X server hands the input to, as any program
// on the display can send it; a top-level window the program shows meanwhile stays hidden,
// a popup menu does not open, and a message box or common dialog waits, until the lock
// ends. Then the windows held back show, in the order they were shown, without the
// keyboard. The tray's icon, which is no window of the program, still brings it back.
#pragma once

#include "platform/ui/WinTypes.h"

namespace Platform {

// Locks: nothing takes input (open popup menus close) until UnlockInput.
void LockInput();
// While locked, the window and the windows it owns take input (0: none does).
void LetInputThroughTo(HWND window);
// Ends the lock; the windows held back show. Nothing happens when not locked.
void UnlockInput();
bool IsInputLocked();

}  // namespace Platform
