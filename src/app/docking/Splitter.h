// The two-pane splitter window of the docking tree: a vertical bar (panes left and
// right) or a horizontal bar (panes top and bottom), 4 pixels wide. The bar position
// respects the panes' size limits, keeps its relative place when the splitter is
// resized, follows a drag with the left button and goes back to the middle on a double
// click; the bar is painted with the skin's "Splitter" brush. The splitter's own size
// limits add up its panes' limits, so nested splitters respect every pane.
#pragma once

#include "platform/ui/WindowImpl.h"

namespace DockSplitTab {

// The message-map macros name these unqualified.
using Platform::BOOL;
using Platform::FALSE;
using Platform::TRUE;

class CSplitterWindow : public Platform::CWindowImpl<CSplitterWindow> {
public:
    DECLARE_WND_CLASS_EX("DockTab::Splitter", ::Platform::CS_HREDRAW | ::Platform::CS_VREDRAW | ::Platform::CS_DBLCLKS,
                         ::Platform::COLOR_WINDOW)
    static constexpr int kBarWidth = 4;
    static constexpr int kProportionalMax = 10000;

    explicit CSplitterWindow(bool vertical) : m_bVertical(vertical) {}

    // Created hidden; shown once laid out.
    Platform::HWND Create(Platform::HWND parent, const Platform::RECT& rc);
    bool IsVertical() const { return m_bVertical; }

    void SetSplitterPane(int slot, Platform::HWND pane, bool update = true);
    Platform::HWND GetSplitterPane(int slot) const { return (slot == 0 || slot == 1) ? m_hWndPane[slot] : 0; }
    // The slot holding the window, -1 when neither does.
    int FindSlot(Platform::HWND pane) const;
    // Sets the bar (-1: the middle) within the panes' limits, as long as they fit.
    void SetSplitterPos(int pos = -1, bool update = true);
    // The bar position, -1 while none was set.
    int GetSplitterPos() const { return m_xySplitterPos; }
    Platform::CRect GetSplitterPaneRect(int slot) const;
    Platform::CRect GetSplitterBarRect() const;
    void UpdateSplitterLayout();

    BEGIN_MSG_MAP(CSplitterWindow)
        MESSAGE_HANDLER(::Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(::Platform::WM_PAINT, OnPaint)
        MESSAGE_HANDLER(::Platform::WM_SETCURSOR, OnSetCursor)
        MESSAGE_HANDLER(::Platform::WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(::Platform::WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(::Platform::WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(::Platform::WM_LBUTTONDBLCLK, OnLButtonDblClk)
        MESSAGE_HANDLER(::Platform::WM_GETMINMAXINFO, OnGetMinMaxInfo)
    END_MSG_MAP()

private:
    int Extent() const;
    int Along(Platform::POINT p) const { return m_bVertical ? p.x : p.y; }
    void SetPosClamped(int pos, bool update, bool storeProportional);
    Platform::HCURSOR BarCursor() const;

    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnPaint(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnSetCursor(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnMouseMove(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnLButtonDown(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnLButtonUp(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnLButtonDblClk(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnGetMinMaxInfo(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);

    const bool m_bVertical;
    Platform::HWND m_hWndPane[2] = {0, 0};
    int m_xySplitterPos = -1;
    int m_nProportionalPos = -1;  // in 1/10000 of the room for both panes, -1 while unset
    int m_nDragOffset = 0;        // pointer to bar while the bar is dragged
};

// The splitter of one orientation: t = 1 vertical bar, t = 0 horizontal bar.
template <int t>
class SplitterT : public CSplitterWindow {
public:
    SplitterT() : CSplitterWindow(t == 1) {}
};

}  // namespace DockSplitTab
