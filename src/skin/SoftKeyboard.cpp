// The soft keyboard popup: layout in rows, scrolling, painting from the skin, mouse
// selection and clicks, following its owner, and the thread hooks while it is shown.
#include "skin/SoftKeyboard.h"

#include <algorithm>

#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Shell.h"
#include "skin/SkinGdi.h"

using namespace Platform;

namespace {

constexpr UINT_PTR kTrackTimer = 1;
// The timer backs up the hooks: it notices an owner that moved, and a pointer that left for a
// window whose mouse messages the thread's hook does not see.
constexpr unsigned kTrackInterval = 100;  // ms

// The keyboard whose hooks are installed, and the hooks.
CControlSoftKeybd* g_pCurrent = nullptr;
// The hook callbacks are lambdas without captures, so they can reach the keyboard and the handles
// only through these globals. One keyboard at a time can therefore be hooked.
HHOOK g_hKeyboardHook = nullptr;
HHOOK g_hMouseHook = nullptr;
HHOOK g_hCallWndHook = nullptr;

}  // namespace

// ---- hidden window ---------------------------------------------------------------------

CHiddenWindow& CHiddenWindow::GetInstance() {
    // Never destroyed: the popups it owns may be torn down late in the process.
    static CHiddenWindow* instance = [] {
        auto* w = new CHiddenWindow;
        // No parent and an empty rectangle: the window serves only as an owner.
        w->Create(0, RECT{}, "");
        return w;
    }();
    return *instance;
}

// ---- keyboard ------------------------------------------------------------------------------

CControlSoftKeybd::CControlSoftKeybd(const std::string& name) : m_Name(name) {}

CControlSoftKeybd::~CControlSoftKeybd() {
    // The hooks go first, so that no callback reaches this object while its window is being
    // destroyed.
    if (g_pCurrent == this) RemoveHooks();
    if (IsWindow()) DestroyWindow();
}

// Created without a size; FollowOwner works out the real one when the keyboard is shown.
HWND CControlSoftKeybd::Create(HWND parent) { return CWindowImpl::Create(parent, RECT{}, ""); }

// Read from the skin anew at each call, so nothing here goes stale when the skin changes. If the
// section or "key1" is missing, the grid stays at one column and one row with units of zero, and
// GetKeyRect then yields empty rectangles.
CControlSoftKeybd::Geometry CControlSoftKeybd::GetGeometry() const {
    Geometry g;
    const Skin::CSkinElement* section = Skin::FindSection(m_Name);
    Skin::CSkinPoint leftTop, rightBottom;
    if (section) section->FindPoint("ptLeftTop", leftTop);
    HBITMAP background = nullptr;
    SIZE size;
    // Without a "ptRightBottom" the key area reaches to the lower right corner of the background
    // bitmap.
    if (!(section && section->FindPoint("ptRightBottom", rightBottom)) && Skin::FindBitmap(section, "keybg", background) &&
        GetBitmapSize(background, &size)) {
        rightBottom = {size.cx, size.cy};
    }
    g.leftTop = POINT{leftTop.x, leftTop.y};
    HIMAGELIST key1 = nullptr;
    if (Skin::FindImageList(section, "key1", key1) && ImageList_GetIconSize(key1, &g.unitWidth, &g.unitHeight) &&
        g.unitWidth > 0 && g.unitHeight > 0) {
        // Only whole units count: an area 200 wide with units of 48 gives 4 columns and leaves 8
        // pixels unused. The lower limit of 1 keeps the layout and the scroll page valid for an
        // area smaller than one key.
        g.columns = std::max(1, (rightBottom.x - leftTop.x) / g.unitWidth);
        g.rows = std::max(1, (rightBottom.y - leftTop.y) / g.unitHeight);
    }
    return g;
}

void CControlSoftKeybd::SetKeys(const std::vector<CKey>& keys) {
    m_Keys = keys;
    const int columns = GetGeometry().columns;
    // With 4 columns, keys of width 1, 2 and 2 land in row 0 at columns 0 and 1, then in row 1 at
    // column 0, because 3 + 2 exceeds 4. The test for used > 0 lets a key wider than a whole row
    // stay in the row it starts instead of leaving an empty one. Rows never decrease, so the last
    // key's row plus one is the row count used for scrolling.
    int row = 0, used = 0;
    for (std::size_t i = 0; i < m_Keys.size(); ++i) {
        CKey& key = m_Keys[i];
        // A key that does not fit into the rest of the row starts the next one.
        if (used > 0 && columns < key.width + used) {
            ++row;
            used = 0;
        }
        key.row = row;
        key.column = used;
        used += key.width;
    }
    m_nSelected = m_Keys.empty() ? -1 : 0;
    // Before the window exists there is no scroll bar to set; FollowOwner makes up for it on the
    // first showing.
    if (IsWindow()) ScrollTo(-1);
}

// The position is kept in the scroll bar alone and counts rows, not pixels.
int CControlSoftKeybd::ScrollPosition() const { return IsWindow() ? GetScrollPos(SB_VERT) : 0; }

void CControlSoftKeybd::ScrollTo(int position) {
    const int rows = m_Keys.empty() ? 0 : m_Keys.back().row + 1;
    const int visible = GetGeometry().rows;
    // -1 is a request, not a position: move just far enough to bring the selected key into view.
    // With 3 visible rows at position 0 and the selection in row 4, the new position is 4 - 3 + 1
    // = 2, showing rows 2 to 4.
    if (position == -1) {
        position = ScrollPosition();
        if (m_nSelected >= 0 && m_nSelected < static_cast<int>(m_Keys.size())) {
            const int row = m_Keys[static_cast<std::size_t>(m_nSelected)].row;
            if (row < position) position = row;
            else if (row > position + visible - 1) position = row - visible + 1;
        }
    }
    position = std::max(0, std::min(position, rows));
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // With 4 rows of which 3 are visible, the range is 0 to 3 and the page 3, so the last position
    // is 1. Setting the range can add or remove the WS_VSCROLL style, which FollowOwner watches to
    // adjust the width.
    si.nMax = rows - 1 < visible ? 0 : rows - 1;  // no bar when every row fits
    si.nPage = static_cast<UINT>(visible);
    si.nPos = position;
    SetScrollInfo(SB_VERT, &si, TRUE);
    Invalidate();
    UpdateWindow();
}

// An empty rectangle stands for both a bad index and a key scrolled out of view; painting and hit
// testing rely on it to skip such keys. With the area starting at y = 10, units 20 high and
// position 1, a key in row 2 gets top 10 + (2 - 1) * 20 = 30.
RECT CControlSoftKeybd::GetKeyRect(int index) const {
    RECT rc{};
    if (index < 0 || index >= static_cast<int>(m_Keys.size())) return rc;
    const Geometry g = GetGeometry();
    const CKey& key = m_Keys[static_cast<std::size_t>(index)];
    const int top = ScrollPosition();
    if (key.row < top || key.row >= top + g.rows) return rc;
    rc.left = g.leftTop.x + key.column * g.unitWidth;
    rc.top = g.leftTop.y + (key.row - top) * g.unitHeight;
    rc.right = rc.left + key.width * g.unitWidth;
    rc.bottom = rc.top + g.unitHeight;
    return rc;
}

int CControlSoftKeybd::HitTest(POINT screenPoint) const {
    POINT p = screenPoint;
    ScreenToClient(&p);
    RECT client;
    GetClientRect(&client);
    // Key rectangles come from skin values and may reach past the window, so points outside the
    // client area are refused first.
    if (!PtInRect(&client, p)) return -1;
    for (int i = 0; i < static_cast<int>(m_Keys.size()); ++i) {
        RECT rc = GetKeyRect(i);
        if (!IsRectEmpty(&rc) && PtInRect(&rc, p)) return i;
    }
    return -1;
}

void CControlSoftKeybd::SetSelected(int index) {
    // Spares a repaint for each mouse move within the same key. Unlike SelectKey, this does not
    // scroll, so the keys stay put under the pointer.
    if (index == m_nSelected) return;
    m_nSelected = index;
    Invalidate();
    UpdateWindow();
}

void CControlSoftKeybd::SelectAt(POINT screenPoint) {
    const int hit = HitTest(screenPoint);
    SetSelected(hit >= 0 ? hit : m_Keys.empty() ? -1 : 0);
}

void CControlSoftKeybd::SelectKey(int index) {
    const int count = static_cast<int>(m_Keys.size());
    if (count == 0) return;
    // The second remainder handles negative indexes, for which % gives a negative result: with 10
    // keys, -1 becomes -1 + 10 = 9 and -12 becomes -2 + 10 = 8, while 23 becomes 3.
    m_nSelected = ((index % count) + count) % count;
    if (IsWindow()) ScrollTo(-1);
}

// ---- showing and following ---------------------------------------------------------------

bool CControlSoftKeybd::Show() {
    if (!IsWindow() || IsWindowVisible()) return false;
    // While the popup is hidden this only updates the width and height, which PlaceBeside and
    // SetWindowPos need below.
    FollowOwner();
    RECT owner{};
    Platform::GetWindowRect(m_hOwner, &owner);
    const POINT at = PlaceBeside(owner);
    // SWP_NOACTIVATE leaves the focus in the owner; the keyboard stays open only while the focus
    // is there or in itself.
    SetWindowPos(HWND_TOPMOST, at.x, at.y, m_nWidth, m_nHeight, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    InstallHooks();
    SetTimer(kTrackTimer, kTrackInterval);
    return true;
}

bool CControlSoftKeybd::Hide() {
    if (!IsWindow() || !IsWindowVisible()) return false;
    // The hooks are removed before the window is hidden, so messages caused by hiding no longer
    // reach the callbacks. Another keyboard that has taken over the hooks keeps them.
    if (g_pCurrent == this) RemoveHooks();
    ShowWindow(SW_HIDE);
    KillTimer(kTrackTimer);
    return true;
}

void CControlSoftKeybd::FollowOwner() {
    RECT owner{};
    Platform::GetWindowRect(m_hOwner, &owner);
    const DWORD scroll = GetStyle() & WS_VSCROLL;
    // Called at every timer tick, so it returns at once unless the owner's rectangle or the scroll
    // bar differs from what was last recorded.
    if (EqualRect(&owner, &m_rcOwner) && scroll == m_dwScrollShown) return;
    HBITMAP background = nullptr;
    SIZE size;
    // Leaves before the new state is recorded, so while the skin has no background the next tick
    // tries again.
    if (!Skin::FindBitmap(Skin::FindSection(m_Name), "keybg", background) || !GetBitmapSize(background, &size)) return;
    // Must precede the second reading of the style, since it may make the scroll bar appear or
    // vanish and the width depends on that.
    ScrollTo(-1);
    m_rcOwner = owner;
    m_dwScrollShown = GetStyle() & WS_VSCROLL;
    // The bar is added to the bitmap's width less 3 pixels: a bitmap 200 wide and a bar of 17 give
    // 214.
    m_nWidth = size.cx + (m_dwScrollShown ? GetSystemMetrics(SM_CXVSCROLL) - 3 : 0);
    m_nHeight = size.cy;
    if (IsWindowVisible()) {
        const POINT at = PlaceBeside(owner);
        SetWindowPos(HWND_TOPMOST, at.x, at.y, m_nWidth, m_nHeight, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    }
}

POINT CControlSoftKeybd::PlaceBeside(const RECT& owner) const {
    // The field the user goes to next (Tab from the owner), which the keyboard must leave
    // free to be clicked.
    RECT next{};
    const HWND dialog = Platform::GetParent(m_hOwner);
    // Only a child window has a next field. The search wraps around, so in a dialog with a single
    // tab stop it can return the owner itself, which the next line rules out.
    const HWND field = dialog && (Platform::GetWindowStyle(m_hOwner) & WS_CHILD) ? GetNextDlgTabItem(dialog, m_hOwner, FALSE) : 0;
    if (field && field != m_hOwner) Platform::GetWindowRect(field, &next);
    RECT area{};
    MONITORINFO monitor;
    if (GetMonitorInfo(MonitorFromRect(&owner, MONITOR_DEFAULTTONEAREST), &monitor)) area = monitor.rcWork;
    // Below the owner (the usual place), then to its right, above it, to its left.
    const POINT places[] = {{owner.left, owner.bottom},
                            {owner.right, owner.top},
                            {owner.left, owner.top - m_nHeight},
                            {owner.left - m_nWidth, owner.top}};
    // With no next field, every place counts as free.
    auto frees = [&](POINT at) {
        const RECT rc{at.x, at.y, at.x + m_nWidth, at.y + m_nHeight};
        RECT overlap{};
        return IsRectEmpty(&next) || !IntersectRect(&overlap, &rc, &next);
    };
    // If the monitor's work area could not be had, it stays empty and every place fits.
    auto fits = [&](POINT at) {
        return IsRectEmpty(&area) || (at.x >= area.left && at.y >= area.top && at.x + m_nWidth <= area.right &&
                                      at.y + m_nHeight <= area.bottom);
    };
    // Keeping the next field free matters more than staying on the screen: the first pass wants
    // both, the second only the former, and below the owner is the last resort. For an owner at
    // (100,100)-(200,120), a keyboard of 150 by 80 and a next field at (100,130)-(200,150), the
    // place below overlaps the field, so (200,100) to the right is tried next.
    for (const POINT& at : places) {
        if (frees(at) && fits(at)) return at;
    }
    for (const POINT& at : places) {
        if (frees(at)) return at;
    }
    return places[0];
}

// A null window is inside nothing, so focus that goes nowhere counts as having left.
bool CControlSoftKeybd::IsInside(HWND window, HWND ancestor) {
    return window && ancestor && (window == ancestor || Platform::IsChild(ancestor, window));
}

bool CControlSoftKeybd::HoldsFocus(HWND focus) const { return IsInside(focus, m_hOwner) || IsInside(focus, m_hWnd); }

void CControlSoftKeybd::CheckPointer() {
    if (!IsWindowVisible()) return;
    // The owner is asked first and can keep the keyboard open wherever the pointer is.
    if (Platform::SendMessage(m_hOwner, WM_SOFTKEYBD_KEEP, 0, 0) != 0) return;
    POINT cursor;
    GetCursorPos(&cursor);
    RECT keyboard, owner;
    GetWindowRect(&keyboard);
    // A margin of 5 pixels keeps the keyboard open when the pointer slips just past its edge.
    InflateRect(&keyboard, 5, 5);
    Platform::GetWindowRect(m_hOwner, &owner);
    if (!PtInRect(&keyboard, cursor) && !PtInRect(&owner, cursor)) Hide();
}

// ---- hooks ------------------------------------------------------------------------------------

void CControlSoftKeybd::InstallHooks() {
    // Takes the hooks over from whichever keyboard had them; otherwise the old handles would be
    // overwritten below and never unhooked.
    RemoveHooks();
    g_pCurrent = this;
    g_hKeyboardHook = SetWindowsHookEx(WH_KEYBOARD, [](int code, WPARAM vk, LPARAM data) -> LRESULT {
        CControlSoftKeybd* current = g_pCurrent;
        // Negative codes must be passed on untouched, and negative data marks a key being
        // released, so only presses are handled.
        if (current && code >= 0 && data >= 0) {
            if (vk == VK_ESCAPE) {
                current->Hide();
                // Consumes Esc, so that it closes the keyboard without also reaching the dialog.
                return 1;
            }
            if (Platform::SendMessage(current->m_hOwner, WM_SOFTKEYBD_KEYDOWN, vk, data) != 0) return 1;
        }
        return CallNextHookEx(g_hKeyboardHook, code, vk, data);
    });
    g_hMouseHook = SetWindowsHookEx(WH_MOUSE, [](int code, WPARAM w, LPARAM l) -> LRESULT {
        // Mouse events only trigger the check and are passed on in every case.
        if (g_pCurrent) g_pCurrent->CheckPointer();
        return CallNextHookEx(g_hMouseHook, code, w, l);
    });
    g_hCallWndHook = SetWindowsHookEx(WH_CALLWNDPROC, [](int code, WPARAM w, LPARAM l) -> LRESULT {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(l);
        CControlSoftKeybd* current = g_pCurrent;
        // For WM_KILLFOCUS, wParam is the window receiving the focus. Moves within the owner, or
        // between it and the keyboard, change nothing; only a move from inside to outside hides
        // the popup.
        if (current && call && call->message == WM_KILLFOCUS && current->HoldsFocus(call->hwnd) &&
            !current->HoldsFocus(static_cast<HWND>(call->wParam))) {
            current->Hide();
        }
        return CallNextHookEx(g_hCallWndHook, code, w, l);
    });
}

void CControlSoftKeybd::RemoveHooks() {
    for (HHOOK* hook : {&g_hKeyboardHook, &g_hMouseHook, &g_hCallWndHook}) {
        if (*hook) UnhookWindowsHookEx(*hook);
        *hook = nullptr;
    }
    g_pCurrent = nullptr;
}

// ---- messages ------------------------------------------------------------------------------

LRESULT CControlSoftKeybd::OnPaint(UINT message, WPARAM wParam, LPARAM, BOOL&) {
    // WM_PRINTCLIENT brings its own device context, so no paint cycle is begun and the picture
    // goes straight into it.
    if (message == WM_PRINTCLIENT && wParam) {
        DoPaint(reinterpret_cast<HDC>(wParam));
        return 0;
    }
    CPaintDC dc(m_hWnd);
    RECT rc;
    GetClientRect(&rc);
    // Everything is drawn off-screen first, which avoids flicker together with OnEraseBackground
    // leaving the window alone.
    CMemoryDC mem(dc, rc);
    DoPaint(mem);
    return 0;
}

void CControlSoftKeybd::DoPaint(HDC dc) {
    const Skin::CSkinElement* section = Skin::FindSection(m_Name);
    HBITMAP background = nullptr;
    if (!Skin::FindBitmap(section, "keybg", background)) return;
    DrawBitmap(dc, 0, 0, background);
    HFONT font = nullptr, selectedFont = nullptr;
    COLORREF color = 0, selectedColor = 0;
    const bool hasFont = Skin::FindFont(section, "keyfont", font);
    const bool hasColor = Skin::FindColor(section, "keytextcol", color);
    if (hasFont) SelectObject(dc, font);
    if (hasColor) SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    HIMAGELIST key1 = nullptr;
    // Without "key1" there is no key unit and so no key rectangle; only the background is shown.
    if (!Skin::FindImageList(section, "key1", key1)) return;
    const bool hasSelectedFont = Skin::FindFont(section, "keyfontsel", selectedFont);
    const bool hasSelectedColor = Skin::FindColor(section, "keytextcolsel", selectedColor);
    for (int i = 0; i < static_cast<int>(m_Keys.size()); ++i) {
        CRect rc = GetKeyRect(i);
        if (rc.IsRectEmpty()) continue;
        const CKey& key = m_Keys[static_cast<std::size_t>(i)];
        const bool selected = i == m_nSelected;
        HIMAGELIST face = nullptr;
        // The image list follows the key's width, so a key 2 units wide uses "key2". If it is
        // missing, the caption is still drawn.
        if (Skin::FindImageList(section, "key" + std::to_string(key.width), face)) {
            ImageList_Draw(face, selected ? 1 : 0, dc, rc.left, rc.top, ILD_NORMAL);
        }
        // Captions that are not centred are kept 2 pixels off the left and right edges.
        if (!(key.format & DT_CENTER)) rc.DeflateRect(2, 0);
        if (selected && hasSelectedFont) SelectObject(dc, selectedFont);
        if (selected && hasSelectedColor) SetTextColor(dc, selectedColor);
        DrawText(dc, key.caption, -1, &rc, static_cast<UINT>(key.format));
        // The device context keeps its settings between keys, so the normal font and colour are
        // put back for the keys that follow.
        if (selected && hasSelectedFont && hasFont) SelectObject(dc, font);
        if (selected && hasSelectedColor && hasColor) SetTextColor(dc, color);
    }
}

LRESULT CControlSoftKeybd::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Mouse messages carry client coordinates, while SelectAt and HitTest expect screen ones.
    ClientToScreen(&p);
    SelectAt(p);
    return 0;
}

LRESULT CControlSoftKeybd::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // The key under the click, not the one the last move selected; a gap enters nothing.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(&p);
    const int hit = HitTest(p);
    if (hit < 0) return 0;
    SetSelected(hit);
    // Sends the index into m_Keys. Nothing of this object is used after the call, whatever the
    // owner does in response.
    Platform::SendMessage(m_hOwner, WM_SOFTKEYBD_KEY, static_cast<WPARAM>(hit), 0);
    return 0;
}

// Refuses activation but still lets the click through to OnLButtonDown, so the owner keeps the
// focus.
LRESULT CControlSoftKeybd::OnMouseActivate(UINT, WPARAM, LPARAM, BOOL&) { return MA_NOACTIVATE; }

LRESULT CControlSoftKeybd::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // One notch is WHEEL_DELTA and moves one row: turning up by 120 at position 3 leads to
    // position 2. The keys have then moved under a still pointer, so the selection is worked out
    // again from the cursor.
    ScrollTo(ScrollPosition() - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
    POINT cursor;
    GetCursorPos(&cursor);
    SelectAt(cursor);
    return 0;
}

LRESULT CControlSoftKeybd::OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
    const int rows = m_Keys.empty() ? 0 : m_Keys.back().row + 1;
    const int page = GetGeometry().rows;
    const int position = ScrollPosition();
    SCROLLINFO si;
    // The drag position is read from the scroll bar because the message itself carries only 16
    // bits of it.
    si.fMask = SIF_TRACKPOS;
    GetScrollInfo(SB_VERT, &si);
    switch (LOWORD(wParam)) {
    case SB_LINEUP: ScrollTo(position - 1); break;
    case SB_LINEDOWN: ScrollTo(position + 1); break;
    case SB_PAGEUP: ScrollTo(position - page); break;
    case SB_PAGEDOWN: ScrollTo(position + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        if (si.nTrackPos != position) ScrollTo(si.nTrackPos);
        break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(rows); break;
    default: break;
    }
    return 0;
}

LRESULT CControlSoftKeybd::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    // Timers other than its own are left to further handling.
    if (wParam != kTrackTimer) {
        handled = FALSE;
        return 0;
    }
    FollowOwner();
    // Catches focus that left without the hook noticing. It comes before CheckPointer, so an owner
    // answering WM_SOFTKEYBD_KEEP cannot hold the keyboard open once the focus is elsewhere.
    if (!HoldsFocus(GetFocus())) {
        Hide();
        return 0;
    }
    CheckPointer();
    return 0;
}

LRESULT CControlSoftKeybd::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    // Commands are handed to the owner, and its answer is returned as the keyboard's own.
    return Platform::SendMessage(m_hOwner, WM_COMMAND, wParam, lParam);
}

LRESULT CControlSoftKeybd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // Covers a window destroyed while still shown, without a call to Hide. Clearing handled lets
    // the normal destruction processing go on.
    if (g_pCurrent == this) RemoveHooks();
    handled = FALSE;
    return 0;
}
