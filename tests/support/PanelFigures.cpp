// The checks of UnreadableFigures: each shown control within the panel's reach, each text
// within its control, no two controls on one another.
#include "PanelFigures.h"

#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

namespace Platform::Testing {

namespace {

std::string Name(HWND control) {
    return std::to_string(GetDlgCtrlID(control)) + " \"" + GetWindowText(control) + "\"";
}

std::string Text(const RECT& rc) {
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + " " + std::to_string(rc.right - rc.left) + "x" +
           std::to_string(rc.bottom - rc.top);
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

std::string UnreadableFigures(HWND panel) {
    // What the panel shows: its client area, across the whole range of a sideways bar.
    RECT reach{};
    GetClientRect(panel, &reach);
    SCROLLINFO range;
    range.fMask = SIF_RANGE | SIF_POS;
    if ((GetWindowStyle(panel) & WS_HSCROLL) && GetScrollInfo(panel, SB_HORZ, &range)) {
        reach.left = range.nMin - range.nPos;
        reach.right = range.nMax + 1 - range.nPos;
    }
    std::string out;
    std::vector<std::pair<HWND, RECT>> drawn;
    for (HWND child : GetChildWindows(panel)) {
        if (!(GetWindowStyle(child) & WS_VISIBLE)) continue;
        const RECT rc = WindowRectIn(child, panel);
        const bool label = GetClassName(child) == "Static";
        if (label && GetWindowText(child).empty()) continue;  // draws nothing
        if (!Inside(rc, reach)) out += Name(child) + " at " + Text(rc) + " beyond the panel's " + Text(reach) + "\n";
        const SIZE text = StaticTextExtent(child, rc.right - rc.left);
        if (text.cx > rc.right - rc.left || text.cy > rc.bottom - rc.top)
            out += Name(child) + " cut: " + std::to_string(text.cx) + "x" + std::to_string(text.cy) + " of text in " +
                   Text(rc) + "\n";
        for (const auto& [other, at] : drawn) {
            if (Overlap(rc, at)) out += Name(child) + " at " + Text(rc) + " over " + Name(other) + " at " + Text(at) + "\n";
        }
        drawn.emplace_back(child, rc);
    }
    return out;
}

}  // namespace Platform::Testing
