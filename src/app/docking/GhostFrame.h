// The ghost frame of a docking drag: a checkered outline over the area where a dragged
// view would go, drawn as four thin bars on top of the target window (a rectangle
// narrower or lower than 5 pixels is covered whole). The bars are windows, so moving
// or erasing the frame never repaints the panes under it.
#pragma once

#include <vector>

#include "platform/ui/WinTypes.h"

namespace DockSplitTab {

class CGhostFrame {
public:
    CGhostFrame() = default;
    ~CGhostFrame() { Erase(); }
    CGhostFrame(const CGhostFrame&) = delete;
    CGhostFrame& operator=(const CGhostFrame&) = delete;

    // Shows the frame at rc (client coordinates of window); nothing when unchanged.
    void Move(Platform::HWND window, const Platform::RECT& rc);
    void Erase();
    Platform::HWND GetWindow() const { return m_hWnd; }
    bool IsShown() const { return m_hWnd != 0; }

private:
    Platform::HWND m_hWnd = 0;
    Platform::RECT m_rc{-1, -1, -1, -1};
    std::vector<Platform::HWND> m_bars;
};

}  // namespace DockSplitTab
