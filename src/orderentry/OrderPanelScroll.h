// Sideways scrolling of an order bar whose controls need more width than its pane gives:
// a horizontal scroll bar shows while they do, and moving it moves every control of the
// bar. The bar places its controls unscrolled (Unscroll first), then Update sets the
// scroll range from where they stand.
#pragma once

#include "platform/ui/WinTypes.h"

namespace OrderPanel {

class CSidewaysScroll {
public:
    // The controls back where they stand unscrolled, the position 0.
    void Unscroll(Platform::HWND panel);
    // The range from the controls' extent and the client width; the bar shows while the
    // controls need more; the position kept within the range.
    void Update(Platform::HWND panel);
    // WM_HSCROLL: a line, a page, the thumb or either end.
    void OnScroll(Platform::HWND panel, int code, int thumb);
    // Scrolls the least that brings the control wholly into view.
    void Reveal(Platform::HWND panel, Platform::HWND control);
    int Position() const { return m_Position; }

private:
    void ScrollTo(Platform::HWND panel, int position);

    int m_Position = 0;
};

}  // namespace OrderPanel
