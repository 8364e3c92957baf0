// The program's icon (tray and windows), drawn in code: a dark red tile with a rising
// white price line.
#pragma once

#include "platform/ui/WinTypes.h"

namespace AppShell {

// A new size × size bitmap; the caller frees it with DeleteObject.
Platform::HBITMAP CreateAppIcon(int size);

}  // namespace AppShell
