// The program's windows taken off the screen while the trading screen is out of sight
// (locked, or in the tray) and brought back as they were afterwards: the other dialogs
// and notices the trader had open, whose account data would otherwise stay readable and
// reachable.
#pragma once

#include <vector>

#include "platform/ui/WinTypes.h"

class CWindowsPutAway {
public:
    // Hides every shown top-level window but those kept, noting the order they are
    // stacked in and the one that has the keyboard (had it last, when it is in no window
    // of the program). Windows put away before and not brought back yet stay noted.
    void PutAway(const std::vector<Platform::HWND>& keep);
    // Shows the windows put away again in their order without taking the keyboard (those
    // destroyed meanwhile are left out), then gives the keyboard back to the window that
    // had it when it is one of them, else to `fallback` when it is shown: one activation,
    // once the desktop shows everything back, so the window manager and the X server agree
    // on it and nothing the window manager does with the windows given back moves it.
    void BringBack(Platform::HWND fallback = 0);

private:
    std::vector<Platform::HWND> m_Hidden;  // bottom first
    Platform::HWND m_Active = 0;
};
