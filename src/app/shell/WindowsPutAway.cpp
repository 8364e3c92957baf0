// The windows put away with the trading screen.
#include "app/shell/WindowsPutAway.h"

#include <algorithm>

#include "platform/ui/Window.h"

using namespace Platform;

void CWindowsPutAway::PutAway(const std::vector<HWND>& keep) {
    // With the keyboard in another program (or gone with the minimised trading screen), the
    // window of the program that had it last.
    HWND active = GetActiveWindow();
    if (!active && !keep.empty()) active = GetLastActivePopup(GetAncestor(keep.front(), GA_ROOTOWNER));
    for (HWND window : GetShownTopLevelWindows()) {
        if (std::find(keep.begin(), keep.end(), window) != keep.end()) continue;
        if (window == active) m_Active = window;
        m_Hidden.push_back(window);
        ShowWindow(window, SW_HIDE);
    }
}

void CWindowsPutAway::BringBack(HWND fallback) {
    const std::vector<HWND> hidden = std::move(m_Hidden);
    const HWND active = m_Active;
    m_Hidden.clear();
    m_Active = 0;
    for (HWND window : hidden)
        if (IsWindow(window) && !IsWindowVisible(window)) ShowWindow(window, SW_SHOWNOACTIVATE);
    if (active && IsWindowVisible(active)) SetActiveWindowOnceShown(active);
    else if (fallback && IsWindowVisible(fallback)) SetActiveWindowOnceShown(fallback);
}
