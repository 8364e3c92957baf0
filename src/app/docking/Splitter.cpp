// The docking splitter: bar position and its limits, pane layout, dragging, painting
// and size limits.
#include "app/docking/Splitter.h"

#include <algorithm>

#include "platform/ui/Gdi.h"
#include "skin/SkinGdi.h"

namespace DockSplitTab {

using namespace Platform;

namespace {

// The structure starts zeroed, so an empty slot, or a field the window leaves alone, reads as 0:
// no minimum and no maximum. A nested splitter answers with the limits of its own panes.
MINMAXINFO AskLimits(HWND window) {
    MINMAXINFO info{};
    if (window) Platform::SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info;
}

}  // namespace

HWND CSplitterWindow::Create(HWND parent, const RECT& rc) {
    return CWindowImpl<CSplitterWindow>::Create(parent, rc, std::string(), WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
}

// The length the bar can move along: the width for a vertical bar, the height for a horizontal
// one.
int CSplitterWindow::Extent() const {
    CRect rc;
    GetClientRect(&rc);
    return m_bVertical ? rc.Width() : rc.Height();
}

// With update false a caller can fill both slots and set the bar before a single layout; other
// slot numbers are ignored.
void CSplitterWindow::SetSplitterPane(int slot, HWND pane, bool update) {
    if (slot != 0 && slot != 1) return;
    m_hWndPane[slot] = pane;
    if (update) UpdateSplitterLayout();
}

int CSplitterWindow::FindSlot(HWND pane) const {
    // The test of pane keeps a search for 0 from matching an empty slot.
    if (pane && m_hWndPane[0] == pane) return 0;
    if (pane && m_hWndPane[1] == pane) return 1;
    return -1;
}

void CSplitterWindow::SetSplitterPos(int pos, bool update) { SetPosClamped(pos, update, true); }

// OnSize passes false for storeProportional, so a resize does not overwrite the proportion with a
// rounded or limited position, and the bar can return to its place when the splitter grows again.
void CSplitterWindow::SetPosClamped(int pos, bool update, bool storeProportional) {
    const int W = Extent();
    if (pos < 0) pos = (W - kBarWidth) / 2;
    const MINMAXINFO a = AskLimits(m_hWndPane[0]);
    const MINMAXINFO b = AskLimits(m_hWndPane[1]);
    const int min0 = m_bVertical ? a.ptMinTrackSize.x : a.ptMinTrackSize.y;
    const int min1 = m_bVertical ? b.ptMinTrackSize.x : b.ptMinTrackSize.y;
    const int max0 = m_bVertical ? a.ptMaxTrackSize.x : a.ptMaxTrackSize.y;
    const int max1 = m_bVertical ? b.ptMaxTrackSize.x : b.ptMaxTrackSize.y;
    // The panes' limits count only while both minimums fit; the second pane lies past the
    // bar.
    if (min0 + min1 + kBarWidth < W) {
        // The minimums are applied after the maximums and so win over them. With W = 300, min0 =
        // 100 and min1 = 150, a request for 200 ends at 300 - 4 - 150 = 146.
        if (max0 != 0 && max0 < pos) pos = max0;
        if (max1 != 0 && pos < W - kBarWidth - max1) pos = W - kBarWidth - max1;
        if (pos <= min0) pos = min0;
        if (pos >= W - kBarWidth - min1) pos = W - kBarWidth - min1;
    }
    // The splitter's own limits: both panes stay inside it.
    if (W > 0) pos = std::max(0, std::min(pos, W - kBarWidth));
    // While the splitter has no extent, a request for the middle gives (0 - 4) / 2 = -2, which is
    // still negative and so still counts as unset.
    m_xySplitterPos = pos;
    const int room = W - kBarWidth;
    if (storeProportional && room > 0) {
        // Adding room / 2 rounds to the nearest step, and long long keeps the product from
        // overflowing. With room = 400, pos = 100 is stored as 2500; after a resize to room = 600,
        // OnSize gets 2500 * 600 / 10000 = 150.
        m_nProportionalPos = static_cast<int>((static_cast<long long>(pos) * kProportionalMax + room / 2) / room);
    }
    if (update) UpdateSplitterLayout();
}

CRect CSplitterWindow::GetSplitterPaneRect(int slot) const {
    CRect rc;
    GetClientRect(&rc);
    // An unset bar is taken as being in the middle, without storing that. With a width of 300 and
    // the bar at 148, slot 0 spans 0 to 148 and slot 1 spans 152 to 300.
    const int pos = m_xySplitterPos < 0 ? (Extent() - kBarWidth) / 2 : m_xySplitterPos;
    if (m_bVertical) {
        if (slot == 0) rc.right = rc.left + pos;
        else rc.left = rc.left + pos + kBarWidth;
    } else {
        if (slot == 0) rc.bottom = rc.top + pos;
        else rc.top = rc.top + pos + kBarWidth;
    }
    return rc;
}

CRect CSplitterWindow::GetSplitterBarRect() const {
    CRect rc;
    GetClientRect(&rc);
    // An empty rectangle holds no point, so the mouse handlers cannot hit the bar before it has a
    // position.
    if (m_xySplitterPos < 0) return CRect();
    if (m_bVertical) {
        rc.left += m_xySplitterPos;
        rc.right = rc.left + kBarWidth;
    } else {
        rc.top += m_xySplitterPos;
        rc.bottom = rc.top + kBarWidth;
    }
    return rc;
}

void CSplitterWindow::UpdateSplitterLayout() {
    if (!IsWindow()) return;
    for (int slot = 0; slot < 2; ++slot) {
        if (!m_hWndPane[slot]) continue;
        const CRect rc = GetSplitterPaneRect(slot);
        Platform::MoveWindow(m_hWndPane[slot], rc.left, rc.top, rc.Width(), rc.Height());
    }
    // Only the bar is invalidated, because the panes cover the rest and paint themselves.
    const CRect bar = GetSplitterBarRect();
    InvalidateRect(&bar);
}

HCURSOR CSplitterWindow::BarCursor() const {
    static const HCURSOR we = LoadCursor(IDC_SIZEWE);
    static const HCURSOR ns = LoadCursor(IDC_SIZENS);
    return m_bVertical ? we : ns;
}

LRESULT CSplitterWindow::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    const int room = Extent() - kBarWidth;
    // An unset bar is left alone here; the first paint puts it in the middle.
    if (m_xySplitterPos >= 0 && m_nProportionalPos >= 0 && room > 0) {
        SetPosClamped(static_cast<int>(static_cast<long long>(m_nProportionalPos) * room / kProportionalMax), false, false);
    }
    UpdateSplitterLayout();
    return 0;
}

LRESULT CSplitterWindow::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    // The paint DC is made even if nothing gets drawn, because it validates the window; without it
    // WM_PAINT would keep coming.
    CPaintDC dc(m_hWnd);
    if (m_xySplitterPos < 0) SetSplitterPos();
    HBRUSH brush = nullptr;
    if (Skin::FindBrush(Skin::FindSection("Splitter"), "brushSplitter", brush) && m_hWndPane[0] && m_hWndPane[1]) {
        const CRect bar = GetSplitterBarRect();
        dc.FillRect(&bar, brush);
    }
    return 0;
}

LRESULT CSplitterWindow::OnSetCursor(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    CPoint p;
    GetCursorPos(&p);
    ScreenToClient(&p);
    // During a drag the pointer may leave the bar, so the capture alone is enough to keep the
    // resize cursor.
    if (GetCapture() == m_hWnd || GetSplitterBarRect().PtInRect(p)) {
        SetCursor(BarCursor());
        return TRUE;
    }
    // Passes the message on, so that the default handling chooses the cursor away from the bar.
    bHandled = FALSE;
    return FALSE;
}

LRESULT CSplitterWindow::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const CPoint p(lParam);
    if (GetCapture() == m_hWnd) {
        // A drag past the near edge puts the bar at the edge, never in the middle.
        const int pos = std::max(0, Along(p) - m_nDragOffset);
        // The layout runs only when the position changes.
        if (pos != m_xySplitterPos) SetSplitterPos(pos, true);
        SetCursor(BarCursor());
    } else if (GetSplitterBarRect().PtInRect(p)) {
        SetCursor(BarCursor());
    }
    return 0;
}

LRESULT CSplitterWindow::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const CPoint p(lParam);
    if (GetSplitterBarRect().PtInRect(p)) {
        // Keeps the bar from jumping to the pointer: with the bar at 148 and a press at 150 the
        // offset is 2, so moving to 180 asks for 178.
        m_nDragOffset = Along(p) - m_xySplitterPos;
        // The capture is itself the drag state; there is no separate flag, and the other handlers
        // test GetCapture.
        SetCapture();
        SetCursor(BarCursor());
    }
    return 0;
}

LRESULT CSplitterWindow::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
    if (GetCapture() == m_hWnd) ReleaseCapture();
    return 0;
}

LRESULT CSplitterWindow::OnLButtonDblClk(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // The middle is still subject to the panes' limits.
    if (GetSplitterBarRect().PtInRect(CPoint(lParam))) SetSplitterPos(-1, true);
    return 0;
}

LRESULT CSplitterWindow::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    const MINMAXINFO a = AskLimits(m_hWndPane[0]);
    const MINMAXINFO b = AskLimits(m_hWndPane[1]);
    // Along the bar the two panes add up; across it the one that needs more counts for the
    // minimum. A pane's maximum bounds that pane alone: across the bar the other pane takes
    // what it leaves, so the splitter has a maximum there only when both panes have one,
    // the larger (0 means no limit).
    auto along = [&](const POINT& p) { return m_bVertical ? p.x : p.y; };
    auto across = [&](const POINT& p) { return m_bVertical ? p.y : p.x; };
    // With a vertical bar, minimums of 100 by 50 and 150 by 80 give 4 + 100 + 150 = 254 along and
    // 80 across.
    const int minAlong = kBarWidth + along(a.ptMinTrackSize) + along(b.ptMinTrackSize);
    const int minAcross = std::max(across(a.ptMinTrackSize), across(b.ptMinTrackSize));
    // One pane without a maximum can take up any extra length, so the sum is a limit only when
    // both have one.
    const int maxAlong = (along(a.ptMaxTrackSize) != 0 && along(b.ptMaxTrackSize) != 0)
                             ? kBarWidth + along(a.ptMaxTrackSize) + along(b.ptMaxTrackSize)
                             : 0;
    const int maxA = across(a.ptMaxTrackSize), maxB = across(b.ptMaxTrackSize);
    const int maxAcross = maxA == 0 || maxB == 0 ? 0 : std::max(maxA, maxB);
    if (m_bVertical) {
        info->ptMinTrackSize = POINT{minAlong, minAcross};
        info->ptMaxTrackSize = POINT{maxAlong, maxAcross};
    } else {
        // With a horizontal bar the bar moves along y, so the two values change places.
        info->ptMinTrackSize = POINT{minAcross, minAlong};
        info->ptMaxTrackSize = POINT{maxAcross, maxAlong};
    }
    return 0;
}

}  // namespace DockSplitTab
