// Everything that moves the view or changes column widths: the scroll ranges, line,
// page, thumb and wheel commands, the short slide of line and page scrolling, the
// rubber band's auto-scroll, dragging a header divider and sizing a column to its
// contents.
#include "skin/list/ListImpl.h"

#include <algorithm>
#include <cstdlib>

namespace ListCtrl {

using namespace Platform;

// The scroll commands and the wheel set their new position through here. A negative position means
// that the current one is kept, so callers must clamp at 0 themselves. With SB_BOTH the same
// position goes to both bars. The recount comes before the window check, so the total width is
// brought up to date even without a window.
void CListImpl::ResetScrollBars(int position, int bars, bool recount) {
    if (recount) RecountTotalWidth();
    if (!IsWindow()) return;
    CRect client;
    GetListClientRect(&client);
    const int h = GetHeaderHeight();
    if ((bars == SB_VERT || bars == SB_BOTH) && m_bVertScroll) {
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | (position >= 0 ? SIF_POS : 0);
        si.nMin = 0;
        // Computed in 64 bits because rows times height can exceed an int: 200 million rows of 20
        // pixels make 4,000,000,000, which is then capped at 0x7FFFFFFF. The header is counted
        // since the client height includes it. With a client height of 300, a header of 20 and 10
        // rows of 18, the content is 200 and the range becomes 0, so no bar is needed.
        const long long content = h + static_cast<long long>(GetItemCount()) * m_nRowHeight;
        si.nMax = client.Height() >= content ? 0 : static_cast<int>(std::min<long long>(content, 0x7FFFFFFF));
        // The header does not scroll, so a page is only the area below it.
        si.nPage = static_cast<UINT>(std::max(client.Height() - h, 0));
        si.nPos = position;
        m_bVertShown = m_ScrollBar.SetScrollInfo(si, SB_VERT) && si.nMax > 0;
    }
    if ((bars == SB_HORZ || bars == SB_BOTH) && m_bHorzScroll) {
        GetListClientRect(&client);  // the vertical bar may have come or gone
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | (position >= 0 ? SIF_POS : 0);
        si.nMin = 0;
        si.nMax = client.Width() >= m_nTotalWidth - 1 ? 0 : m_nTotalWidth - 1;
        si.nPage = static_cast<UINT>(std::max(client.Width(), 0));
        si.nPos = position;
        m_bHorzShown = m_ScrollBar.SetScrollInfo(si, SB_HORZ) && static_cast<int>(si.nPage) < si.nMax;
    }
}

LRESULT CListImpl::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    // The slide's image was made for the old client size, so it is dropped before the bars are set
    // anew. The -1 below keeps both scroll positions.
    StopAnimation();
    EndEditByFocus();
    ResetScrollBars(-1, SB_BOTH, false);
    Invalidate(FALSE);
    return 0;
}

// ---- vertical -----------------------------------------------------------------------------------------

LRESULT CListImpl::OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
    const int code = LOWORD(wParam);
    if (code > SB_ENDSCROLL) return 0;
    EndEditByFocus();
    HideTitleTip();
    CRect client;
    GetListClientRect(&client);
    const int v = m_ScrollBar.GetScrollPos(SB_VERT);
    const int page = client.Height() - GetHeaderHeight();
    bool animated = m_bSmoothScroll != 0;
    int pos = v;
    switch (code) {
    // Positions are in pixels. At 10 with rows of 18, a line up would give -8, which
    // ResetScrollBars would take as no change, so the view would stick at 10 instead of reaching
    // 0.
    case SB_LINEUP: pos = v - m_nRowHeight < 1 ? 0 : v - m_nRowHeight; break;
    case SB_LINEDOWN: pos = v + m_nRowHeight; break;
    case SB_PAGEUP: pos = v - page < 1 ? 0 : v - page; break;
    case SB_PAGEDOWN: pos = v + page; break;
    case SB_TOP: pos = 0, animated = false; break;
    case SB_BOTTOM: pos = GetItemCount() * m_nRowHeight, animated = false; break;
    // The end of a scroll gesture moves nothing; it clears the flag so that the next line or page
    // command may slide again.
    case SB_ENDSCROLL: m_bAnimating = 0; return 0;
    default: {  // SB_THUMBPOSITION, SB_THUMBTRACK
        SCROLLINFO si;
        // The thumb position is asked for because the message itself carries only 16 bits of it,
        // too few for a long list.
        m_ScrollBar.GetScrollInfo(SB_VERT, si);
        if (si.nTrackPos == v) return 0;
        pos = si.nTrackPos;
        animated = false;
        break;
    }
    }
    // Has to be read before the bars are reset, as the slide needs the top rows from both before
    // and after the move.
    const int oldFirst = GetTopRow();
    ResetScrollBars(pos, SB_VERT, false);
    // Only the first line or page command of a gesture slides. While m_bAnimating is still set, as
    // when an arrow is held down, further commands end the slide and jump.
    if (!animated || m_bAnimating) {
        StopAnimation();
    } else {
        m_bAnimating = StartAnimation(oldFirst, GetTopRow()) ? 1 : 0;
        if (!m_bAnimating) Invalidate(FALSE);
    }
    return 0;
}

LRESULT CListImpl::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&) {
    HideTitleTip();
    EndEditByFocus();
    // One notch of 120 with 3 wheel lines gives 3 lines, and with rows of 18 the position drops by
    // 54. Turning the other way gives a negative count, which raises the position.
    const int lines = GET_WHEEL_DELTA_WPARAM(wParam) * m_nWheelLines / WHEEL_DELTA;
    int pos = m_ScrollBar.GetScrollPos(SB_VERT) - lines * m_nRowHeight;
    // Keeps a turn past the top from handing ResetScrollBars a negative position, which would
    // leave the view where it was.
    if (pos <= 0 && lines > 0) pos = 0;
    ResetScrollBars(pos, SB_VERT, false);
    Invalidate(FALSE);
    return 0;
}

// ---- horizontal ---------------------------------------------------------------------------------------

LRESULT CListImpl::OnHScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
    const int code = LOWORD(wParam);
    if (code > SB_RIGHT) return 0;
    // The slide's image was drawn at the old horizontal offset and would not match the view after
    // this move.
    StopAnimation();
    EndEditByFocus();
    HideTitleTip();
    CRect client;
    GetListClientRect(&client);
    const int x = m_ScrollBar.GetScrollPos(SB_HORZ);
    const int last = std::max(m_nTotalWidth - 1, 0);
    int pos = x;
    switch (code) {
    // A line is 5 pixels here. Both ends are clamped: from 3 a step left gives 0, not -2.
    case SB_LINELEFT: pos = std::max(x - 5, 0); break;
    case SB_LINERIGHT: pos = std::min(x + 5, last); break;
    case SB_PAGELEFT: pos = std::max(x - client.Width(), 0); break;
    case SB_PAGERIGHT: pos = std::min(x + client.Width(), last); break;
    case SB_LEFT: pos = 0; break;
    case SB_RIGHT: pos = client.Width(); break;
    default: {  // SB_THUMBPOSITION, SB_THUMBTRACK
        SCROLLINFO si;
        m_ScrollBar.GetScrollInfo(SB_HORZ, si);
        if (si.nTrackPos == x) return 0;
        pos = si.nTrackPos;
        break;
    }
    }
    ResetScrollBars(pos, SB_HORZ, false);
    Invalidate(FALSE);
    return 0;
}

// ---- the slide of line and page scrolling --------------------------------------------------------------

void CListImpl::StopAnimation() {
    if (!IsWindow()) return;
    // Can be called at any time: without an image this causes no repaint. m_bAnimating is left
    // alone, so OnVScroll still knows that the gesture has had its slide.
    KillTimer(TIMER_ANIMATION);
    const bool had = m_hAnimImage != nullptr;
    if (m_hAnimImage) {
        DeleteObject(m_hAnimImage);
        m_hAnimImage = nullptr;
    }
    if (had) Invalidate(FALSE);
}

// Draws the rows of the old and the new view into one tall image, shows the first step and starts
// the timer for the rest. On false there is no slide and the caller has to repaint, as OnVScroll
// does.
bool CListImpl::StartAnimation(int oldFirst, int newFirst) {
    if (oldFirst == newFirst || m_nRowHeight <= 0) return false;
    const int d = std::abs(newFirst - oldFirst);
    m_nAnimPixelsLeft = d * m_nRowHeight;
    // Short moves take 4 coarse steps, moves of 5 to 7 rows one for each row, and longer ones 8.
    // For 3 rows of 18 pixels, 54 pixels are left and a step is (54 - 4) / 4 = 12.
    m_nAnimSteps = d < 5 ? 4 : (d > 7 ? 8 : d);
    m_nAnimPixelsPerStep = (d * m_nRowHeight - m_nAnimSteps) / m_nAnimSteps;
    m_bAnimateDown = oldFirst < newFirst;

    CRect client;
    GetListClientRect(&client);
    const int width = client.Width();
    // The visible rows plus the distance moved, enough for both the old and the new view.
    const int height = (VisibleRows(true) + d) * m_nRowHeight - client.top;
    if (m_hAnimImage) DeleteObject(m_hAnimImage);
    m_hAnimImage = nullptr;
    if (width <= 0 || height <= 0) return false;
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    m_hAnimImage = CreateCompatibleBitmap(mem, width, height);
    if (!m_hAnimImage) return false;
    m_nAnimImageHeight = height;
    HGDIOBJ old = mem.SelectBitmap(m_hAnimImage);
    CRect all(0, 0, width, height);
    mem.IntersectClipRect(&all);
    UpdateSkin(mem);
    const int x = m_ScrollBar.GetScrollPos(SB_HORZ);
    const int count = GetItemCount();
    // Starts at the smaller top row whatever the direction: going from row 10 to 13 or back, row
    // 10 is at the top of the image. m_bAnimateDown records which way it is to move.
    for (int row = std::min(oldFirst, newFirst), y = 0; row < count && y < height; ++row, y += m_nRowHeight) {
        CRect rowRect(-x, y, m_nTotalWidth - 1 - x, y + m_nRowHeight);
        DrawRow(mem, rowRect, all, row);
    }
    // The image must be out of this DC before it is used elsewhere, since a bitmap can be selected
    // into only one DC at a time.
    mem.SelectBitmap(old);
    // The first step is painted at once, so the move does not wait for the first timer tick.
    AnimationStep();
    SetTimer(TIMER_ANIMATION, 20);
    return true;
}

bool CListImpl::AnimationStep() {
    // Large steps first, then single pixels, so the slide slows down at its end. With 54 pixels, 4
    // steps and 12 per step, the rest goes 42, 30, 18, then 6, which is below a step and becomes
    // 4, then 3, 2, 1, 0. The next call reaches -1 and returns false.
    if (m_nAnimSteps < m_nAnimPixelsLeft) {
        m_nAnimPixelsLeft -= m_nAnimPixelsPerStep;
        if (m_nAnimPixelsLeft < m_nAnimPixelsPerStep) m_nAnimPixelsLeft = m_nAnimSteps;
    } else {
        --m_nAnimPixelsLeft;
    }
    if (!m_hAnimImage || m_nAnimPixelsLeft < 0) return false;
    CRect client;
    GetListClientRect(&client);
    client.top = GetHeaderHeight();
    InvalidateRect(&client, FALSE);
    // Paints immediately, so that each step is seen before the next changes the remaining
    // distance.
    UpdateWindow();
    return true;
}

// ---- the rubber band's auto-scroll -------------------------------------------------------------------

bool CListImpl::RubberBandAutoScroll(POINT pt) {
    CRect client;
    GetListClientRect(&client);
    const int h = GetHeaderHeight();
    // The band is kept in content coordinates, that is client position plus scroll position, while
    // pt is in client coordinates. Scrolling is sent, not posted, so the new position can be read
    // right after. At the end of the range it does not change, and the band is left as it is.
    const int v = m_ScrollBar.GetScrollPos(SB_VERT), x = m_ScrollBar.GetScrollPos(SB_HORZ);
    bool moved = false;
    if (pt.y < h) {
        SendMessage(WM_VSCROLL, SB_LINEUP);
        const int nv = m_ScrollBar.GetScrollPos(SB_VERT);
        if (nv != v) {
            // The edge is put one pixel beyond the view, the opposite one stays at the press
            // point. With a header of 20, a new position of 82, the pointer at 5 and the press at
            // 300, the top is 101 and the bottom max(86, 300) = 300.
            m_rcRubberBand.top = nv + h - 1;
            m_rcRubberBand.bottom = std::max<int>(nv + pt.y - 1, m_ptPressContent.y);
            moved = true;
        }
    } else if (pt.y > client.bottom) {
        SendMessage(WM_VSCROLL, SB_LINEDOWN);
        const int nv = m_ScrollBar.GetScrollPos(SB_VERT);
        if (nv != v) {
            m_rcRubberBand.top = std::min<int>(m_ptPressContent.y, nv + pt.y + 1);
            m_rcRubberBand.bottom = nv + client.bottom + 1;
            moved = true;
        }
    }
    if (pt.x < client.left) {
        SendMessage(WM_HSCROLL, SB_LINELEFT);
        const int nx = m_ScrollBar.GetScrollPos(SB_HORZ);
        if (nx != x) {
            m_rcRubberBand.left = nx + client.left - 1;
            m_rcRubberBand.right = std::max<int>(nx + pt.x - 1, m_ptPressContent.x);
            moved = true;
        }
    } else if (pt.x > client.right) {
        SendMessage(WM_HSCROLL, SB_LINERIGHT);
        const int nx = m_ScrollBar.GetScrollPos(SB_HORZ);
        if (nx != x) {
            m_rcRubberBand.right = nx + client.right + 1;
            m_rcRubberBand.left = std::min<int>(m_ptPressContent.x, nx + pt.x + 1);
            moved = true;
        }
    }
    return moved;
}

// ---- column sizing --------------------------------------------------------------------------------------

void CListImpl::ResizeColumnTo(POINT screen) {
    HideTitleTip();
    if (m_nResizeColumn < 0 || m_nResizeColumn >= GetColumnCount()) return;
    CRect client;
    GetListClientRect(&client);
    // Measured from the start of the drag and not from the last move, so rounding at the minimum
    // does not add up. From a width of 100 at 400, a pointer at 370 gives 70, and one at 300 gives
    // 0, raised to 12.
    const int w = std::max(m_nResizeWidth + (static_cast<int>(screen.x) - m_nResizeStart), 12);
    // With a total width of 500 and a client width of 400 this is 99, the position from which the
    // view counts as fully right.
    const int rightMost = m_nTotalWidth + client.left - client.right - 1;
    const bool atRight = m_bHorzShown && m_ScrollBar.GetScrollPos(SB_HORZ) >= rightMost;
    if (atRight && w < GetColumnWidth(m_nResizeColumn)) {
        // Narrowing while scrolled fully right: the list scrolls with the divider instead.
        if (!m_bResizeArmed) {
            // From here the timer does the narrowing in ResizeAutoScrollTick, and moves no longer
            // set the width until a tick clears the flag. The pointer's place is kept as the
            // reference for the speed.
            m_bResizeArmed = 1;
            m_nResizePointer = screen.x;
            SetTimer(TIMER_RESIZE_SCROLL, 20);
        }
        return;
    }
    if (!m_bResizeArmed) SetColumnWidth(m_nResizeColumn, w);
}

void CListImpl::ResizeAutoScrollTick() {
    DWORD pos = GetMessagePos();
    // The cast to short keeps the sign for monitors left of the primary one.
    const int x = static_cast<short>(LOWORD(pos));
    if (!m_bResizing || !m_bHorzShown || x > m_nResizePointer) {
        KillTimer(TIMER_RESIZE_SCROLL);
        // The drag goes on from the pointer's present place, together with the width stored by the
        // last narrowing, so ResizeColumnTo does not jump back to the old start.
        m_nResizeStart = x;
        m_bResizeArmed = 0;
        return;
    }
    CRect client;
    GetListClientRect(&client);
    const int rightMost = m_nTotalWidth + client.left - client.right - 1;
    if (x < m_nResizeStart && m_ScrollBar.GetScrollPos(SB_HORZ) >= rightMost) {
        // The distance from the arming point is taken off at every tick, so pulling farther
        // narrows faster: armed at 390 and now at 380, the column loses 10 pixels each time, down
        // to 12.
        const int w = std::max(GetColumnWidth(m_nResizeColumn) + (x - m_nResizePointer), 12);
        m_nResizeWidth = w;
        SetColumnWidth(m_nResizeColumn, w);
    }
}

// The position is the column's place in m_aColumns, while the texts are fetched by its own index.
// A fixed column keeps its width and still counts as success.
bool CListImpl::AutoSizeColumn(int position) {
    if (position < 0 || position >= GetColumnCount()) return false;
    const CListColumn& column = m_aColumns[static_cast<std::size_t>(position)];
    if (column.fixed) return true;
    CClientDC dc(m_hWnd);
    HGDIOBJ old = dc.SelectFont(m_hListFont);
    SIZE size;
    bool ok = dc.GetTextExtent(column.title, -1, &size) != FALSE;
    int width = size.cx + 16;
    const int first = GetTopRow();
    // Only rows from the top one on are measured, at least 20 if there are as many, so a long list
    // stays quick. With 12 visible rows out of 1000 and row 0 on top, these are rows 0 to 19.
    const int last = std::min(first + std::max(VisibleRows(true), 20), GetItemCount());
    for (int row = first; ok && row < last; ++row) {
        ok = dc.GetTextExtent(GetItemText(row, column.index), -1, &size) != FALSE;
        width = std::max<int>(width, size.cx + 16);
    }
    dc.SelectFont(old);
    // If any text could not be measured, the column keeps its width. The font has already been put
    // back by then, on this path as well.
    if (!ok) return false;
    return SetColumnWidth(position, width);
}

}  // namespace ListCtrl
