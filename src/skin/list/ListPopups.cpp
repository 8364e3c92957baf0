// The title tip popup and the drop arrows.
#include "skin/list/ListPopups.h"

#include "platform/ui/Gdi.h"
#include "skin/list/DcRestore.h"

namespace ListCtrl {

using namespace Platform;

// ---- title tip -------------------------------------------------------------------------

CTitleTip::~CTitleTip() {
    if (IsWindow()) DestroyWindow();
}

bool CTitleTip::Create(HWND list) {
    if (IsWindow()) DestroyWindow();
    m_hList = list;
    m_back = GetSysColor(COLOR_INFOBK);
    m_ink = GetSysColor(COLOR_INFOTEXT);
    LOGFONT lf;
    GetMessageFont(lf);
    m_font.CreateFontIndirect(&lf);
    return CWindowImpl::Create(list, CRect(0, 0, 1, 1), "", WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW) != 0;
}

bool CTitleTip::Show(const std::string& text, const RECT& screenRect, HFONT font) {
    if (!IsWindow()) return false;
    m_text = text;
    m_listFont = font;
    CClientDC dc(m_hWnd);
    HGDIOBJ old = dc.SelectFont(m_listFont ? m_listFont : static_cast<HFONT>(m_font.m_hObject));
    CRect measured(0, 0, 0, 0);
    dc.DrawText(text, -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc.SelectFont(old);
    const CRect rc(screenRect);
    if (measured.Width() <= rc.Width() - 1) return false;
    SetWindowPos(0, rc.left - 4, rc.top, measured.Width() + 11, rc.Height(),
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
    Invalidate();
    SetCapture();
    return true;
}

void CTitleTip::Hide() {
    if (!IsWindow()) return;
    if (GetCapture() == m_hWnd) ReleaseCapture();
    if (IsWindowVisible()) ShowWindow(SW_HIDE);
}

LRESULT CTitleTip::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    CPaintDC paint(m_hWnd);
    CRect rc;
    GetClientRect(&rc);
    CMemoryDC dc(paint, rc);
    dc.FillSolidRect(&rc, m_back);
    CBrush frame;
    frame.CreateSolidBrush(m_ink);
    dc.FrameRect(&rc, frame);
    HGDIOBJ old = dc.SelectFont(m_listFont ? m_listFont : static_cast<HFONT>(m_font.m_hObject));
    dc.SetTextColor(m_ink);
    dc.SetBkMode(TRANSPARENT);
    CRect text = rc;
    text.left += 4;
    dc.DrawText(m_text, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc.SelectFont(old);
    return 0;
}

LRESULT CTitleTip::OnMouseMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (msg == WM_MOUSEWHEEL) {
        handled = FALSE;
        return 0;
    }
    if (msg == WM_MOUSEMOVE) {
        CRect window;
        GetWindowRect(&window);
        POINT screen = pt;
        ClientToScreen(&screen);
        if (!window.PtInRect(screen)) Hide();
        return 0;
    }
    // Everything else belongs to the list under the tip.
    MapWindowPoints(m_hList, &pt, 1);
    Platform::PostMessage(m_hList, msg, wParam, MAKELPARAM(static_cast<unsigned>(pt.x), static_cast<unsigned>(pt.y)));
    return 0;
}

// ---- drop arrows -------------------------------------------------------------------------------

CRect CDropArrows::GetRect(int headerHeight) const { return CRect(m_x - 6, 0, m_x + 7, headerHeight); }

void CDropArrows::Paint(HDC dc, int headerHeight) const {
    if (!m_shown) return;
    CBrush red;
    red.CreateSolidBrush(RGB(255, 0, 0));
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, red);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const int x = m_x, h = headerHeight;
    // A downward arrow at the top and an upward one at the bottom, tips at the boundary.
    const POINT down[7] = {{x + 2, 0}, {x + 2, 3}, {x + 5, 3}, {x, 8}, {x - 5, 3}, {x - 2, 3}, {x - 2, 0}};
    const POINT up[7] = {{x - 2, h}, {x - 2, h - 4}, {x - 5, h - 4}, {x, h - 9}, {x + 5, h - 4}, {x + 2, h - 4}, {x + 2, h}};
    Polygon(dc, down, 7);
    Polygon(dc, up, 7);
    RestorePen(dc, oldPen);
    RestoreBrush(dc, oldBrush);
}

}  // namespace ListCtrl
