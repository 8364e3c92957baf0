// Small popups of the list: the title tip, which shows the whole text of a truncated cell
// under the pointer; the drop arrows, which mark where a dragged header column would land;
// and the picture of the dragged header column, which follows the pointer.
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

// The drop marker: a red arrow pointing down above the header and one pointing up below
// it, at the boundary where a dragged column would be inserted; a popup shaped as the two
// arrows, 12 pixels wide, reaching 10 pixels beyond the header at either end.
class CDropArrows : public Platform::CWindowImpl<CDropArrows> {
public:
    DECLARE_WND_CLASS_EX("DropArrows", Platform::CS_HREDRAW | Platform::CS_VREDRAW | Platform::CS_DBLCLKS,
                         Platform::COLOR_WINDOW)

    BEGIN_MSG_MAP(CDropArrows)
        MESSAGE_HANDLER(Platform::WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(Platform::WM_PAINT, OnPaint)
    END_MSG_MAP()

    ~CDropArrows() override;
    // Makes the popup for a header of this height (destroying an earlier one).
    bool Create(HWND list, int headerHeight);
    // Shows the arrows at the boundary x and the header's middle y (screen coordinates).
    bool Show(int x, int y);
    void Hide();
    bool IsShown() const { return IsWindow() && IsWindowVisible(); }

private:
    LRESULT OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);

    int m_nHeight = 0;
};

// The picture of a dragged header column, held at its middle under the pointer.
class CHeaderDragImage : public Platform::CWindowImpl<CHeaderDragImage> {
public:
    DECLARE_WND_CLASS_EX("HeaderDragImage", 0, Platform::COLOR_WINDOW)

    BEGIN_MSG_MAP(CHeaderDragImage)
        MESSAGE_HANDLER(Platform::WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(Platform::WM_PAINT, OnPaint)
    END_MSG_MAP()

    ~CHeaderDragImage() override;
    // Takes the picture (owned from then on) and shows it under the screen point.
    bool Show(HWND list, Platform::HBITMAP picture, Platform::POINT screenPoint);
    // Follows the pointer.
    void MoveTo(Platform::POINT screenPoint);
    // Hides the picture and lets it go.
    void Hide();
    bool IsShown() const { return IsWindow() && IsWindowVisible(); }

private:
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);

    Platform::HBITMAP m_hPicture = nullptr;
    Platform::SIZE m_size{0, 0};
};

}  // namespace ListCtrl
