// The title tip popup and the drop arrows.
#include "skin/list/ListPopups.h"

#include "platform/ui/Gdi.h"
#include "skin/list/DcRestore.h"

namespace ListCtrl {

using namespace Platform;

// ---- title tip -------------------------------------------------------------------------

CTitleTip::~CTitleTip() {
    // The window routes its messages to this object, so it has to be gone before the object is.
    if (IsWindow()) DestroyWindow();
}

// May be called again: an earlier window is destroyed first. The system colours and the message
// font are read here and kept, so a later change of them shows only after another call. The window
// starts hidden at a placeholder size of 1 by 1, and Show gives it its real place.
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
    // The message font stands in when the list gives no font. OnPaint makes the same choice, and
    // the two must agree, or the text drawn would not have the width measured here.
    HGDIOBJ old = dc.SelectFont(m_listFont ? m_listFont : static_cast<HFONT>(m_font.m_hObject));
    CRect measured(0, 0, 0, 0);
    dc.DrawText(text, -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc.SelectFont(old);
    const CRect rc(screenRect);
    // In a cell 100 pixels wide a text of 99 counts as fitting and one of 100 brings up the tip.
    // This return neither shows nor hides the window.
    if (measured.Width() <= rc.Width() - 1) return false;
    // The 4 pixels taken off the left are added back in OnPaint, so the text starts exactly over
    // the cell's own. With the cell at 100 and a text of 150, the window runs from 96 to 257, the
    // text from 100 to 250, leaving 7 pixels on the right.
    SetWindowPos(0, rc.left - 4, rc.top, measured.Width() + 11, rc.Height(),
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
    Invalidate();
    // With the capture, moves outside the window still arrive at OnMouseMessage, which is how the
    // tip learns that the pointer has left and hides itself.
    SetCapture();
    return true;
}

void CTitleTip::Hide() {
    if (!IsWindow()) return;
    // The capture is given up only if the tip holds it, so that hiding does not take it from
    // another window.
    if (GetCapture() == m_hWnd) ReleaseCapture();
    if (IsWindowVisible()) ShowWindow(SW_HIDE);
}

LRESULT CTitleTip::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    CPaintDC paint(m_hWnd);
    CRect rc;
    GetClientRect(&rc);
    // Declared after the paint DC and therefore destroyed before it, while the target is still
    // valid. The fill below has to cover the whole client area, because OnEraseBackground erases
    // nothing.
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
    // Under capture the pointer can be left of or above the tip, so the coordinates may be
    // negative and must be read as signed values.
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The wheel goes on to default processing. Its position is in screen coordinates, unlike that
    // of the other mouse messages, so pt must not be used for it.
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
    // Everything else belongs to the list under the tip, as the list's hit test says: its
    // client area gets the message itself, a button over another part of it (or beside it)
    // the non-client counterpart with the hit code; other messages elsewhere are dropped.
    POINT screen = pt;
    ClientToScreen(&screen);
    // The hit test takes screen coordinates. MAKELPARAM keeps the low 16 bits of each, so -5 on a
    // monitor left of the primary one travels as 0xFFFB and reads back as -5 when taken as signed.
    const LRESULT hit = Platform::SendMessage(m_hList, WM_NCHITTEST, 0,
                                              MAKELPARAM(static_cast<unsigned>(screen.x), static_cast<unsigned>(screen.y)));
    if (hit == HTCLIENT) {
        // Here pt is still relative to the tip and is converted to the list's client area. The
        // message is posted, so the list handles it only after this handler has returned.
        MapWindowPoints(m_hList, &pt, 1);
        Platform::PostMessage(m_hList, msg, wParam, MAKELPARAM(static_cast<unsigned>(pt.x), static_cast<unsigned>(pt.y)));
        return 0;
    }
    UINT nonClient = 0;
    switch (msg) {
    case WM_LBUTTONDOWN: nonClient = WM_NCLBUTTONDOWN; break;
    case WM_LBUTTONUP: nonClient = WM_NCLBUTTONUP; break;
    case WM_LBUTTONDBLCLK: nonClient = WM_NCLBUTTONDBLCLK; break;
    case WM_RBUTTONDOWN: nonClient = WM_NCRBUTTONDOWN; break;
    case WM_RBUTTONUP: nonClient = WM_NCRBUTTONUP; break;
    case WM_RBUTTONDBLCLK: nonClient = WM_NCRBUTTONDBLCLK; break;
    case WM_MBUTTONDOWN: nonClient = WM_NCMBUTTONDOWN; break;
    case WM_MBUTTONUP: nonClient = WM_NCMBUTTONUP; break;
    case WM_MBUTTONDBLCLK: nonClient = WM_NCMBUTTONDBLCLK; break;
    default: return 0;
    }
    // Non-client messages carry the hit code in wParam and screen coordinates in lParam, so the
    // key flags of the original message are not passed on.
    Platform::PostMessage(m_hList, nonClient, static_cast<WPARAM>(hit),
                          MAKELPARAM(static_cast<unsigned>(screen.x), static_cast<unsigned>(screen.y)));
    return 0;
}

// ---- drop arrows -------------------------------------------------------------------------------

namespace {

constexpr COLORREF kArrowRed = RGB(255, 0, 0);
constexpr int kArrowsWidth = 12;

}  // namespace

CDropArrows::~CDropArrows() {
    if (IsWindow()) DestroyWindow();
}

// The height and the shape are fixed here, so a header of another height needs a new call before
// Show can centre the arrows on it.
bool CDropArrows::Create(HWND list, int headerHeight) {
    if (IsWindow()) DestroyWindow();
    const int h = headerHeight + 20;
    m_nHeight = h;
    if (!CWindowImpl::Create(list, CRect(0, 0, kArrowsWidth, h), "", WS_POPUP | WS_DISABLED, WS_EX_TOOLWINDOW | WS_EX_TOPMOST))
        return false;
    // A downward arrow at the top and an upward one at the bottom, tips towards the header.
    const POINT down[7] = {{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}};
    // For a header of 20 pixels h is 40 and the header lies over rows 10 to 29 of the popup. The
    // upper tip is at 9 and the lower at 30, and the region leaves out the rows between, so the
    // header stays visible.
    const POINT up[7] = {{4, h}, {4, h - 4}, {0, h - 4}, {6, h - 10}, {12, h - 4}, {8, h - 4}, {8, h}};
    HRGN shape = CreatePolygonRgn(down, 7, WINDING);
    HRGN lower = CreatePolygonRgn(up, 7, WINDING);
    CombineRgn(shape, shape, lower, RGN_OR);
    DeleteObject(lower);
    // Once set, the region belongs to the system and must not be deleted here. The lower arrow was
    // only merged into it, which is why that one is deleted above.
    SetWindowRgn(m_hWnd, shape, FALSE);
    return true;
}

bool CDropArrows::Show(int x, int y) {
    if (!IsWindow()) return false;
    // The tips are at 6 within the window, so they point at x - 1, just left of the boundary. For
    // a 20 pixel header with its middle at 110, the popup runs from 90 to 130.
    return SetWindowPos(0, x - 7, y - m_nHeight / 2, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW) != FALSE;
}

void CDropArrows::Hide() {
    if (IsWindow() && IsWindowVisible()) ShowWindow(SW_HIDE);
}

LRESULT CDropArrows::OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
    CBrush red;
    red.CreateSolidBrush(kArrowRed);
    RECT rc{0, 0, kArrowsWidth, m_nHeight};
    FillRect(reinterpret_cast<HDC>(wParam), &rc, red);
    return 1;
}

LRESULT CDropArrows::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    // Constructing the paint DC validates the window; without it WM_PAINT would keep coming.
    CPaintDC dc(m_hWnd);  // the shape's red is the erased background
    return 0;
}

// ---- the dragged header column ----------------------------------------------------------------

CHeaderDragImage::~CHeaderDragImage() {
    if (IsWindow()) DestroyWindow();
    if (m_hPicture) DeleteObject(m_hPicture);
}

// The picture is taken over even when this fails: it stays in m_hPicture until the next Hide or
// the destructor, so the caller must not delete it. Hide runs first and deletes the previous
// picture, so the one passed in must be a different bitmap.
bool CHeaderDragImage::Show(HWND list, HBITMAP picture, POINT screenPoint) {
    Hide();
    m_hPicture = picture;
    if (!m_hPicture || !GetBitmapSize(m_hPicture, &m_size)) return false;
    if (!IsWindow() && !CWindowImpl::Create(list, CRect(0, 0, m_size.cx, m_size.cy), "", WS_POPUP | WS_DISABLED,
                                            WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) {
        return false;
    }
    // The window is reused from one drag to the next, so the size is set each time along with the
    // position.
    SetWindowPos(0, screenPoint.x - m_size.cx / 2, screenPoint.y - m_size.cy / 2, m_size.cx, m_size.cy,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
    Invalidate(FALSE);
    return true;
}

void CHeaderDragImage::MoveTo(POINT screenPoint) {
    if (!IsShown()) return;
    SetWindowPos(0, screenPoint.x - m_size.cx / 2, screenPoint.y - m_size.cy / 2, 0, 0,
                 SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER);
}

// Only the picture is released; the window stays for the next Show. Clearing the handle keeps the
// destructor from deleting the bitmap twice.
void CHeaderDragImage::Hide() {
    if (IsWindow() && IsWindowVisible()) ShowWindow(SW_HIDE);
    if (m_hPicture) DeleteObject(m_hPicture);
    m_hPicture = nullptr;
}

LRESULT CHeaderDragImage::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    CPaintDC dc(m_hWnd);
    if (m_hPicture) DrawBitmap(dc, 0, 0, m_hPicture);
    return 0;
}

}  // namespace ListCtrl
