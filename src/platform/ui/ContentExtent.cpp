// The size that shows the whole content of a window laid out by its child windows: what a
// pane made to fit its content (a panel popped out, a panel's least size) asks for.
#include <algorithm>
#include <climits>

#include "platform/ui/Window.h"

namespace Platform {

SIZE ContentExtent(HWND window) {
    RECT shown{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (HWND child : GetChildWindows(window)) {
        if (!(GetWindowStyle(child) & WS_VISIBLE)) continue;
        const RECT rc = WindowRectIn(child, window);
        shown = RECT{std::min(shown.left, rc.left), std::min(shown.top, rc.top), std::max(shown.right, rc.right),
                     std::max(shown.bottom, rc.bottom)};
    }
    if (shown.left > shown.right) {
        RECT client{};
        GetClientRect(window, &client);
        return SIZE{client.right, client.bottom};
    }
    // As much room right of and below the content as it keeps left of and above it.
    SIZE extent{shown.right + std::max(shown.left, 0), shown.bottom + std::max(shown.top, 0)};
    // A window scrolling sideways holds its content over the whole range of its bar.
    SCROLLINFO range;
    range.fMask = SIF_RANGE;
    if ((GetWindowStyle(window) & WS_HSCROLL) && GetScrollInfo(window, SB_HORZ, &range))
        extent.cx = range.nMax - range.nMin + 1;
    return extent;
}

}  // namespace Platform
