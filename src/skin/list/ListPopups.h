// Two small companions of the list: the title tip, a popup that shows the whole text of
// a truncated cell under the pointer, and the drop arrows that mark where a dragged
// header column would land (drawn by the list over its header).
#pragma once

#include <string>

#include "platform/ui/WindowImpl.h"
#include "skin/list/ListTypes.h"

namespace ListCtrl {

class CTitleTip : public Platform::CWindowImpl<CTitleTip> {
public:
    DECLARE_WND_CLASS_EX("TitleTip", Platform::CS_HREDRAW | Platform::CS_VREDRAW | Platform::CS_DBLCLKS | Platform::CS_SAVEBITS,
                         Platform::COLOR_WINDOW)

    BEGIN_MSG_MAP(CTitleTip)
        MESSAGE_HANDLER(Platform::WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(Platform::WM_PAINT, OnPaint)
        MESSAGE_RANGE_HANDLER(Platform::WM_MOUSEFIRST, Platform::WM_MOUSELAST, OnMouseMessage)
    END_MSG_MAP()

    ~CTitleTip() override;
    bool Create(HWND list);
    // Shows the text over the cell's text rectangle (screen coordinates) when it does
    // not fit there; true when shown (the tip then holds the mouse capture).
    bool Show(const std::string& text, const Platform::RECT& screenRect, Platform::HFONT font);
    void Hide();

private:
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&);

    HWND m_hList = 0;
    std::string m_text;
    COLORREF m_back = 0;
    COLORREF m_ink = 0;
    Platform::CFont m_font;         // the message font
    Platform::HFONT m_listFont = nullptr;  // borrowed, given at each show
};

// The drop marker: a red arrow pointing down at the top of the header and one pointing
// up at its bottom, at the boundary where a dragged column would be inserted.
class CDropArrows {
public:
    void Show(int x) { m_x = x; m_shown = true; }
    void Hide() { m_shown = false; }
    bool IsShown() const { return m_shown; }
    int GetX() const { return m_x; }
    // The area the arrows cover in a header of the given height.
    Platform::CRect GetRect(int headerHeight) const;
    void Paint(Platform::HDC dc, int headerHeight) const;

private:
    int m_x = 0;
    bool m_shown = false;
};

}  // namespace ListCtrl
