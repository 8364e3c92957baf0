// The program's icon, shipped as pictures of the desktop's icon sizes in the program
// folder ("icons/hicolor/<n>x<n>/apps/vxterminal.png", the same files the desktop entry
// names), for the windows that show it and the tray.
#pragma once

#include "platform/ui/WinTypes.h"

namespace Skin {

// The icon at the smallest shipped size not below `size` (the largest one beyond them),
// read once and kept for the process (never freed by callers); null when the picture
// cannot be read.
Platform::HICON ProgramIcon(int size);
// Gives the window the program's icon as its big and its small icon.
void SetProgramIcon(Platform::HWND window);

}  // namespace Skin
