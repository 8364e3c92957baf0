// The skinned scroll bars: scroll state, layout, hit testing, pressing, auto-repeat,
// thumb dragging and drawing from the skin's bitmaps (plain colours without a skin).
#include "skin/list/SkinScrollBar.h"

#include <algorithm>
#include <cstdint>

#include "platform/ui/Window.h"
#include "skin/SkinGdi.h"
#include "skin/list/DcRestore.h"

namespace Skin {

using namespace Platform;

namespace {

// Parts 1 to 5 belong to the vertical bar and 6 to 10 to the horizontal one, so the order of the
// Part codes matters here and in DrawBar.
bool IsVerticalPart(int part) { return part >= CSkinScrollBar::PART_VTHUMB && part <= CSkinScrollBar::PART_PAGEDOWN; }

// The scroll code a held part repeats.
int CodeOfPart(int part) {
    // The horizontal parts share the vertical codes because the Windows left/right scroll codes
    // have the same values as up/down. Thumbs and PART_NONE give -1, which PostPartAction takes as
    // nothing to send.
    switch (part) {
    case CSkinScrollBar::PART_UP:
    case CSkinScrollBar::PART_LEFT: return SB_LINEUP;
    case CSkinScrollBar::PART_DOWN:
    case CSkinScrollBar::PART_RIGHT: return SB_LINEDOWN;
    case CSkinScrollBar::PART_PAGEUP:
    case CSkinScrollBar::PART_PAGELEFT: return SB_PAGEUP;
    case CSkinScrollBar::PART_PAGEDOWN:
    case CSkinScrollBar::PART_PAGERIGHT: return SB_PAGEDOWN;
    default: return -1;
    }
}

// The signed extraction matters while the mouse is captured: a point left of or above the client
// area has negative coordinates.
POINT PointOf(LPARAM l) { return POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }

}  // namespace

// Keeps the address of the handle, not its value, so the host may create its window later. The
// host's member must outlive this object.
CSkinScrollBar::CSkinScrollBar(HWND* host) : m_pHost(host) {}

bool CSkinScrollBar::IsNeeded(const SCROLLINFO& si) {
    // The page is unsigned; widening both sides keeps a negative nMax from turning into a huge
    // number. For a range of 0 to 9, a page of 10 needs no bar (9 < 10) and a page of 9 does.
    if (si.nMax < static_cast<long long>(si.nPage)) return false;
    if (si.nPage == 0 && si.nMax == 0) return false;
    return si.nMin < si.nMax;
}

int CSkinScrollBar::ClampPos(const SCROLLINFO& si, int pos) {
    // The last position leaves a full page in view: nMax 99 with nPage 10 gives 90. If the page
    // covers more than the range, the limit would fall below nMin and is raised to it, so the
    // position rests at nMin.
    long long hi = static_cast<long long>(si.nMax) - si.nPage + 1;
    if (hi < si.nMin) hi = si.nMin;
    long long p = std::min<long long>(std::max<long long>(pos, si.nMin), hi);
    return static_cast<int>(p);
}

// The order is fixed: the page is limited by the new range, and the position by both. A caller may
// set just one field; the others keep their stored values.
int CSkinScrollBar::SetScrollInfo(const SCROLLINFO& si, int bar) {
    SCROLLINFO& cur = Info(bar);
    if (si.fMask & SIF_RANGE) {
        cur.nMin = si.nMin;
        cur.nMax = si.nMax;
    }
    if (si.fMask & SIF_PAGE) {
        // The page is held between 0 and the number of positions: with a range of 0 to 9, a page
        // of 25 is stored as 10. An inverted range gives page 0.
        long long range = static_cast<long long>(cur.nMax) - cur.nMin + 1;
        cur.nPage = static_cast<UINT>(std::max<long long>(0, std::min<long long>(si.nPage, range)));
    }
    if (si.fMask & SIF_POS) cur.nPos = si.nPos;
    // Clamped even when no position was passed, since a smaller range or larger page can push the
    // old position out of bounds.
    cur.nPos = ClampPos(cur, cur.nPos);
    // The track position follows the real one unless the caller sets it too, so a host that
    // answers a drag by setting the position also settles the thumb there.
    cur.nTrackPos = cur.nPos;
    if (si.fMask & SIF_TRACKPOS) cur.nTrackPos = ClampPos(cur, si.nTrackPos);
    UpdateShown(bar);
    Redraw(false);
    return 1;
}

void CSkinScrollBar::UpdateShown(int bar) {
    bool& shown = bar == SB_VERT ? m_bVertShown : m_bHorzShown;
    bool needed = IsNeeded(Info(bar));
    // Only a change of visibility alters the view; without this exit every SetScrollInfo call
    // would set off a new layout of the host.
    if (needed == shown) return;
    shown = needed;
    // A call made from inside the loop below only records that something flipped. The outer call
    // then runs another round, so the handler is never entered recursively from here.
    if (m_bInViewChange) {
        m_bViewChangedAgain = true;
        return;
    }
    // The handler usually sets the bars again, which may show or hide the other bar:
    // repeat until the layout settles (a bar flipping back and forth stops after a few).
    m_bInViewChange = true;
    for (int round = 0; round < 4; ++round) {
        m_bViewChangedAgain = false;
        if (m_onViewChanged) {
            m_onViewChanged();
        } else if (*m_pHost) {
            CRect view;
            GetViewRect(&view);
            // Sent, not posted: the host must have set its bars again before the flag is tested
            // below.
            SendMessage(*m_pHost, WM_SIZE, SIZE_RESTORED, MAKELPARAM(view.Width(), view.Height()));
        }
        if (!m_bViewChangedAgain) break;
    }
    m_bInViewChange = false;
    // The whole client area is repainted, because the strip a bar gained or gave up now belongs to
    // the other side.
    if (*m_pHost) InvalidateRect(*m_pHost, nullptr, FALSE);
}

// Range and page stay as they are, so visibility can't change and UpdateShown isn't needed. The
// bars are repainted before the call returns.
int CSkinScrollBar::SetScrollPos(int position, int bar) {
    SCROLLINFO& cur = Info(bar);
    int old = cur.nPos;
    cur.nPos = ClampPos(cur, position);
    cur.nTrackPos = cur.nPos;
    Redraw(true);
    return old;
}

// Fills all the values whatever the caller's fMask says, and leaves that mask untouched.
int CSkinScrollBar::GetScrollInfo(int bar, SCROLLINFO& out) const {
    const SCROLLINFO& cur = Info(bar);
    out.nMin = cur.nMin;
    out.nMax = cur.nMax;
    out.nPage = cur.nPage;
    out.nPos = cur.nPos;
    out.nTrackPos = cur.nTrackPos;
    return 1;
}

int CSkinScrollBar::GetScrollPos(int bar) const { return Info(bar).nPos; }

void CSkinScrollBar::GetViewRect(RECT* rc) const {
    CRect client;
    if (!*m_pHost || !GetClientRect(*m_pHost, &client)) client.SetRectEmpty();
    // In a window narrower than the bar the view shrinks to zero width instead of getting a
    // negative one. The same holds for the height below.
    if (m_bVertShown) client.right = std::max(client.left, client.right - m_nSize);
    if (m_bHorzShown) client.bottom = std::max(client.top, client.bottom - m_nSize);
    *rc = client;
}

void CSkinScrollBar::Invalidate() {
    if (!*m_pHost || (!m_bVertShown && !m_bHorzShown)) return;
    Layout l;
    DoLayout(l);
    if (m_bVertShown) InvalidateRect(*m_pHost, &l.vert, FALSE);
    if (m_bHorzShown) {
        CRect h = l.horz;
        h.right = l.client.right;  // with the corner
        InvalidateRect(*m_pHost, &h, FALSE);
    }
}

// An immediate redraw clears the pending flag, so a message still in the queue finds nothing to
// do. Deferred requests share one posted message until it is handled or a paint comes first, so a
// run of SetScrollInfo calls costs one repaint.
void CSkinScrollBar::Redraw(bool now) {
    if (!*m_pHost) return;
    if (now) {
        m_bRepaintPending = false;
        Invalidate();
        UpdateWindow(*m_pHost);
        return;
    }
    if (m_bRepaintPending) return;
    m_bRepaintPending = true;
    PostMessage(*m_pHost, ListCtrl::WM_SCROLLBAR_REDRAW, 0, 0);
}

// ---- layout and hit testing ----------------------------------------------------------

void CSkinScrollBar::LayoutBar(const CRect& bar, bool vertical, int size, const SCROLLINFO& si, CRect& first,
                               CRect& second, CRect& arrow1, CRect& arrow2, CRect& thumb) {
    int length = vertical ? bar.Height() : bar.Width();
    // A short bar shrinks its arrows to half its length each: with size 15 and length 20 they are
    // 10 long and the track is empty.
    int a = std::min(size, length / 2);
    CRect track = bar;
    if (vertical) {
        track.top += a;
        track.bottom -= a;
        arrow1 = CRect(bar.left, bar.top, bar.right, track.top);
        arrow2 = CRect(bar.left, track.bottom, bar.right, bar.bottom);
    } else {
        track.left += a;
        track.right -= a;
        arrow1 = CRect(bar.left, bar.top, track.left, bar.bottom);
        arrow2 = CRect(track.right, bar.top, bar.right, bar.bottom);
    }
    // Without a thumb both page areas stay equal to the whole track, and HitTest then reports the
    // first of them.
    first = second = track;
    thumb.SetRectEmpty();
    const long long range = static_cast<long long>(si.nMax) - si.nMin + 1;
    const long long trackLen = vertical ? track.Height() : track.Width();
    // Past this test range is larger than nPage and nPage is above zero, so both divisions below
    // have positive divisors.
    if (si.nPage == 0 || static_cast<long long>(si.nPage) >= range || trackLen <= 0) return;
    // With a range of 0 to 99, page 10 and a track of 200, the thumb is 20 long. At track position
    // 45 it starts at 45 * 180 / 90 = 90, which leaves 90 after it. The minimum length of 10 keeps
    // it large enough to grab.
    long long t = std::max<long long>(trackLen * si.nPage / range, 10);
    // Uses the track position, so the thumb follows a drag even before the host has stored a new
    // position.
    long long o = (static_cast<long long>(si.nTrackPos) - si.nMin) * std::max<long long>(trackLen - t, 0) /
                  (range - si.nPage);
    o = std::max<long long>(o, 0);
    // On a track shorter than the minimum thumb this would be negative. At zero, with the offset
    // also zero, the thumb fills the track.
    long long r = std::max<long long>(trackLen - o - t, 0);
    if (vertical) {
        first.bottom = track.top + static_cast<int>(o);
        second.top = track.bottom - static_cast<int>(r);
        thumb = CRect(track.left, first.bottom, track.right, second.top);
    } else {
        first.right = track.left + static_cast<int>(o);
        second.left = track.right - static_cast<int>(r);
        thumb = CRect(first.right, track.top, second.left, track.bottom);
    }
}

void CSkinScrollBar::DoLayout(Layout& l) const {
    if (!*m_pHost || !GetClientRect(*m_pHost, &l.client)) l.client.SetRectEmpty();
    CRect view;
    GetViewRect(&view);
    // A hidden bar gets zero thickness. Each bar ends where the view ends, so with both shown the
    // corner square belongs to neither.
    l.vert = CRect(view.right, view.top, view.right + (m_bVertShown ? m_nSize : 0), view.bottom);
    l.horz = CRect(view.left, view.bottom, view.right, view.bottom + (m_bHorzShown ? m_nSize : 0));
    LayoutBar(l.vert, true, m_nSize, m_vert, l.pageUp, l.pageDown, l.upArrow, l.downArrow, l.vThumb);
    LayoutBar(l.horz, false, m_nSize, m_horz, l.pageLeft, l.pageRight, l.leftArrow, l.rightArrow, l.hThumb);
}

int CSkinScrollBar::HitTest(POINT pt) {
    Layout l;
    DoLayout(l);
    if (m_bHorzShown && l.horz.PtInRect(pt)) {
        // The order of the tests matters: both arrows are ruled out first, then each boundary
        // along the track is tested in turn, so one comparison per part is enough.
        if (pt.x < l.leftArrow.right) return PART_LEFT;
        if (pt.x >= l.rightArrow.left) return PART_RIGHT;
        if (pt.x < l.pageLeft.right) return PART_PAGELEFT;
        if (pt.x < l.pageRight.left) return PART_HTHUMB;
        return PART_PAGERIGHT;
    }
    if (m_bVertShown && l.vert.PtInRect(pt)) {
        if (pt.y < l.upArrow.bottom) return PART_UP;
        if (pt.y >= l.downArrow.top) return PART_DOWN;
        if (pt.y < l.pageUp.bottom) return PART_PAGEUP;
        if (pt.y < l.pageDown.top) return PART_VTHUMB;
        return PART_PAGEDOWN;
    }
    return PART_NONE;
}

// ---- mouse ------------------------------------------------------------------------------

void CSkinScrollBar::PostScroll(int part, int code) {
    // Posted, so the host scrolls only after the bar has finished with the current message.
    if (*m_pHost) PostMessage(*m_pHost, IsVerticalPart(part) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0), 0);
}

void CSkinScrollBar::PostPartAction(int part) {
    int code = CodeOfPart(part);
    if (code >= 0) PostScroll(part, code);
}

// A press on an arrow or page area scrolls once right away, again after 300 ms, and then every 55
// ms through the timers. A press on a thumb only notes where the drag starts.
void CSkinScrollBar::OnPress(POINT pt) {
    int part = HitTest(pt);
    if (part == PART_NONE) return;
    m_ptPress = pt;
    // With the capture the host still gets the moves and the button release when the pointer
    // leaves its window.
    SetCapture(*m_pHost);
    // The held part is stored with an offset of 11: 11 means nothing is held, and PART_DOWN (3) is
    // stored as 14. Release subtracts the offset again.
    m_nPressed = kNotPressed + part;
    m_nHot = part;
    if (part == PART_VTHUMB || part == PART_HTHUMB) {
        m_nPressTrackPos = Info(part == PART_VTHUMB ? SB_VERT : SB_HORZ).nTrackPos;
    } else {
        PostPartAction(part);
        SetTimer(*m_pHost, kFirstRepeatTimer, 300);
        m_bRepeatTimer = true;
    }
    // The timer polls the pointer every 20 ms, because a pointer that leaves the window sends no
    // further move that could clear the highlight.
    if (!m_bHoverTimer) {
        SetTimer(*m_pHost, kHoverTimer, 20);
        m_bHoverTimer = true;
    }
    Redraw(true);
}

void CSkinScrollBar::OnHover(POINT pt) {
    int part = HitTest(pt);
    if (part != PART_NONE && !m_bHoverTimer) {
        SetTimer(*m_pHost, kHoverTimer, 20);
        m_bHoverTimer = true;
    }
    if (part != m_nHot) {
        m_nHot = part;
        Redraw(true);
    }
}

void CSkinScrollBar::TrackThumb(POINT pt) {
    const bool vertical = m_nPressed == kNotPressed + PART_VTHUMB;
    const int bar = vertical ? SB_VERT : SB_HORZ;
    // The distance is measured from the press point, not from the last move, so rounding errors
    // don't add up during a drag.
    const long long d = vertical ? pt.y - m_ptPress.y : pt.x - m_ptPress.x;
    if (d == 0) return;
    Layout l;
    DoLayout(l);
    SCROLLINFO& si = Info(bar);
    const CRect& track1 = vertical ? l.pageUp : l.pageLeft;
    const CRect& track2 = vertical ? l.pageDown : l.pageRight;
    // The whole track runs from the start of the first page area to the end of the second.
    long long trackLen = vertical ? track2.bottom - track1.top : track2.right - track1.left;
    long long lp = trackLen + 1;
    long long range = static_cast<long long>(si.nMax) - si.nMin + 1;
    if (range <= 0) return;
    long long t = std::max<long long>(lp * si.nPage / range, 10);
    // Keeps at least one pixel of travel, so the division below can't be by zero on a tiny track.
    if (lp - t <= 0) t = lp - 1;
    long long span = lp - t;
    if (span <= 0) return;
    // Multiplies before dividing, in 64 bits, to keep precision. For 0 to 99 with page 10 and a
    // track of 200, lp is 201, the thumb 20 and the span 181; a drag of 90 pixels from position 0
    // gives 90 * 90 / 181 = 44.
    long long pos = m_nPressTrackPos + (static_cast<long long>(si.nMax) - si.nMin - si.nPage + 1) * d / span;
    long long hi = static_cast<long long>(si.nMax) + 1 - si.nPage;
    pos = std::max<long long>(si.nMin, std::min<long long>(pos, std::max<long long>(hi, si.nMin)));
    // Only the track position moves here; nPos stays until the host answers the message with a new
    // position. The host can read this value through GetScrollInfo.
    si.nTrackPos = static_cast<int>(pos);
    if (*m_pHost) {
        PostMessage(*m_pHost, vertical ? WM_VSCROLL : WM_HSCROLL,
                    MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(si.nTrackPos)), 0);
    }
    Redraw(true);
}

void CSkinScrollBar::Release() {
    const int part = m_nPressed - kNotPressed;
    m_nPressed = kNotPressed;  // before the capture goes, which would end it again
    if (*m_pHost && GetCapture() == *m_pHost) ReleaseCapture();
    // One flag covers both repeat timers, since either may be running depending on how long the
    // part was held. The hover timer is left to stop itself.
    if (m_bRepeatTimer && *m_pHost) {
        KillTimer(*m_pHost, kFirstRepeatTimer);
        KillTimer(*m_pHost, kRepeatTimer);
    }
    m_bRepeatTimer = false;
    PostScroll(part, SB_ENDSCROLL);
    Redraw(true);
}

// A true result means the host should not handle the message further. Some messages are acted on
// here and still return false, so that the host sees them as well.
bool CSkinScrollBar::ProcessWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (msg) {
    case WM_LBUTTONDOWN:
        if (HitTest(PointOf(lParam)) == PART_NONE) return false;
        OnPress(PointOf(lParam));
        return true;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        // Taken over the bars, or while a part is held, so the host doesn't treat them as clicks
        // on its content.
        return m_nPressed != kNotPressed || HitTest(PointOf(lParam)) != PART_NONE;
    case WM_MOUSEMOVE:
        // A dragged thumb follows the pointer wherever it goes. For other held parts OnHover runs
        // even outside the bars, which updates m_nHot and so pauses the repeat while the pointer
        // is off the part.
        if (m_nPressed == kNotPressed + PART_VTHUMB || m_nPressed == kNotPressed + PART_HTHUMB) {
            TrackThumb(PointOf(lParam));
            return true;
        }
        if (m_nPressed != kNotPressed) {
            OnHover(PointOf(lParam));
            return true;
        }
        if (HitTest(PointOf(lParam)) != PART_NONE) {
            OnHover(PointOf(lParam));
            return true;
        }
        // The pointer has just moved from a bar into the content: the highlight goes, and the host
        // still gets the move.
        if (m_nHot != PART_NONE) {
            m_nHot = PART_NONE;
            Redraw(true);
        }
        return false;
    case WM_LBUTTONUP:
        if (m_nPressed == kNotPressed) return false;
        Release();
        return true;
    case WM_CAPTURECHANGED:
        // lParam is the window that gains the capture. If it is not the host, the press ends as if
        // the button had been released.
        if (m_nPressed != kNotPressed && static_cast<HWND>(lParam) != *m_pHost) Release();
        return false;
    case WM_TIMER:
        if (wParam == kFirstRepeatTimer) {
            // The first delay fires once and is then replaced by the faster repeat timer.
            KillTimer(*m_pHost, kFirstRepeatTimer);
            SetTimer(*m_pHost, kRepeatTimer, 55);
            // True when the held part is the one under the pointer. It is also true when nothing
            // is held or hot, but PART_NONE has no scroll code, so nothing is posted.
            if (m_nPressed == kNotPressed + m_nHot) PostPartAction(m_nHot);
            return true;
        }
        if (wParam == kRepeatTimer) {
            if (m_nPressed == kNotPressed + m_nHot) PostPartAction(m_nHot);
            return true;
        }
        if (wParam == kHoverTimer) {
            POINT pt;
            GetCursorPos(&pt);
            ScreenToClient(*m_pHost, &pt);
            int part = HitTest(pt);
            if (m_nPressed == kNotPressed && part != m_nHot) {
                m_nHot = part;
                Redraw(true);
            }
            // The polling ends once the pointer is off the bars and nothing is held; the next
            // hover or press starts it again.
            if (part == PART_NONE && m_nPressed == kNotPressed) {
                KillTimer(*m_pHost, kHoverTimer);
                m_bHoverTimer = false;
            }
            return true;
        }
        return false;
    default:
        if (msg == ListCtrl::WM_SCROLLBAR_REDRAW) {
            // The flag is already clear if a paint or an immediate redraw came first.
            if (m_bRepaintPending) {
                m_bRepaintPending = false;
                Invalidate();
            }
            return true;
        }
        return false;
    }
}

// ---- drawing ---------------------------------------------------------------------------

namespace {

void Fill(HDC dc, const CRect& rc, COLORREF c) {
    if (!rc.IsRectEmpty()) FillSolidRect(dc, &rc, c);
}

// Copies cell n of a strip of square cells (size s) stretched into rc.
void Cell(HDC dc, HDC src, int n, int s, const CRect& rc) {
    if (rc.IsRectEmpty()) return;
    // The source is one row of cells: cell 4 at size 15 is read from x = 60 to 74.
    StretchBlt(dc, rc.left, rc.top, rc.Width(), rc.Height(), src, n * s, 0, s, s, SRCCOPY);
}

}  // namespace

void CSkinScrollBar::DrawPlainBar(HDC dc, const Layout& l, bool vertical) {
    // The bar is filled first and the arrows and thumb go over it, so this colour remains as the
    // track.
    Fill(dc, vertical ? l.vert : l.horz, RGB(255, 0, 0));
    Fill(dc, vertical ? l.upArrow : l.leftArrow, RGB(0, 255, 0));
    Fill(dc, vertical ? l.downArrow : l.rightArrow, RGB(0, 255, 0));
    Fill(dc, vertical ? l.vThumb : l.hThumb, RGB(0, 0, 255));
}

void CSkinScrollBar::DrawBar(HDC dc, HDC src, const Layout& l, bool vertical) {
    const int s = m_nSize;
    const CRect& bar = vertical ? l.vert : l.horz;
    const int length = vertical ? bar.Height() : bar.Width();
    // The horizontal codes are the vertical ones plus 5, so PART_UP (2) becomes PART_LEFT (7) and
    // one set of tests serves both bars.
    const int base = vertical ? 0 : PART_HTHUMB - PART_VTHUMB;  // part offset of the horizontal bar
    const CRect& arrow1 = vertical ? l.upArrow : l.leftArrow;
    const CRect& arrow2 = vertical ? l.downArrow : l.rightArrow;
    // There is no room for a track, so the two arrow cells are squeezed into a half each, in their
    // normal look.
    if (length <= 2 * s) {
        CRect half1 = bar, half2 = bar;
        if (vertical) half1.bottom = half2.top = bar.top + length / 2;
        else half1.right = half2.left = bar.left + length / 2;
        Cell(dc, src, 0, s, half1);
        Cell(dc, src, 1, s, half2);
        return;
    }
    CRect track = bar;
    if (vertical) track.top = arrow1.bottom, track.bottom = arrow2.top;
    else track.left = arrow1.right, track.right = arrow2.left;
    Cell(dc, src, 4, s, track);
    // A page area shows as pressed only while it is held and the pointer is still over it, the
    // same condition under which it repeats.
    if (m_nPressed == kNotPressed + PART_PAGEUP + base && m_nHot == PART_PAGEUP + base)
        Cell(dc, src, 16, s, vertical ? l.pageUp : l.pageLeft);
    if (m_nPressed == kNotPressed + PART_PAGEDOWN + base && m_nHot == PART_PAGEDOWN + base)
        Cell(dc, src, 16, s, vertical ? l.pageDown : l.pageRight);

    const CRect& thumb = vertical ? l.vThumb : l.hThumb;
    if (!thumb.IsRectEmpty()) {
        // The first cell of a pair for the thumb: 14 while dragged, 8 under the pointer, 2
        // otherwise. The cell after it, k + 1, holds the mark drawn in the middle.
        int k = m_nPressed == kNotPressed + PART_VTHUMB + base ? 14 : (m_nHot == PART_VTHUMB + base ? 8 : 2);
        const int edge = std::min(4, s / 2);
        const int tl = vertical ? thumb.Height() : thumb.Width();
        // The ends are copied unscaled and only the middle is stretched. With size 15 and a thumb
        // 40 long, 4 pixels go to each end and source rows 4 to 10 are stretched over the
        // remaining 32. A very short thumb halves its ends instead of overlapping them.
        const int e = std::min(edge, tl / 2);
        if (vertical) {
            BitBlt(dc, thumb.left, thumb.top, thumb.Width(), e, src, k * s, 0, SRCCOPY);
            BitBlt(dc, thumb.left, thumb.bottom - e, thumb.Width(), e, src, k * s, s - e, SRCCOPY);
            StretchBlt(dc, thumb.left, thumb.top + e, thumb.Width(), tl - 2 * e, src, k * s, edge, s, s - 2 * edge, SRCCOPY);
        } else {
            BitBlt(dc, thumb.left, thumb.top, e, thumb.Height(), src, k * s, 0, SRCCOPY);
            BitBlt(dc, thumb.right - e, thumb.top, e, thumb.Height(), src, k * s + s - e, 0, SRCCOPY);
            StretchBlt(dc, thumb.left + e, thumb.top, tl - 2 * e, thumb.Height(), src, k * s + edge, 0, s - 2 * edge, s, SRCCOPY);
        }
        // The middle mark is a full cell, so it is drawn only on a thumb longer than two cells:
        // from 31 pixels at size 15.
        if (tl > 2 * s) {
            CPoint c = thumb.CenterPoint();
            BitBlt(dc, vertical ? thumb.left : c.x - s / 2, vertical ? c.y - s / 2 : thumb.top, s, s, src, (k + 1) * s, 0,
                   SRCCOPY);
        }
    }
    const int first = PART_UP + base, second = PART_DOWN + base;
    // Held and hot gives 12, hot alone 6, otherwise 0; the second arrow uses the next cell each
    // time. A held arrow goes back to its normal look when the pointer slides off it.
    int cell1 = m_nHot == first ? (m_nPressed == kNotPressed + first ? 12 : 6) : 0;
    int cell2 = m_nHot == second ? (m_nPressed == kNotPressed + second ? 13 : 7) : 1;
    Cell(dc, src, cell1, s, arrow1);
    Cell(dc, src, cell2, s, arrow2);
}

void CSkinScrollBar::Paint(HDC dc) {
    m_bRepaintPending = false;
    if (!m_bVertShown && !m_bHorzShown) return;
    const CSkinElement* section = FindSection("ScrollBar");
    HBITMAP vBmp = nullptr, hBmp = nullptr;
    COLORREF corner = RGB(255, 255, 255);
    if (section) {
        FindBitmap(section, "VScroll", vBmp);
        FindBitmap(section, "HScroll", hBmp);
        section->FindColor("rightbottom", corner);
        SIZE sz;
        // The height of the vertical bitmap sets the thickness of both bars. Comparing it with the
        // current size keeps the view change and the full repaint from recurring on every paint.
        if (vBmp && GetBitmapSize(vBmp, &sz) && sz.cy > 0 && sz.cy != m_nSize) {
            m_nSize = sz.cy;
            if (m_onViewChanged) m_onViewChanged();
            if (*m_pHost) InvalidateRect(*m_pHost, nullptr, FALSE);
        }
    }
    Layout l;
    // Computed after the size may have changed, so this paint already uses the new thickness.
    DoLayout(l);
    if (section && *m_pHost && (GetWindowExStyle(*m_pHost) & WS_EX_STATICEDGE)) {
        HPEN pen = nullptr;
        if (FindPen(section, "FrameEdge", pen)) {
            HGDIOBJ oldPen = SelectObject(dc, pen);
            // The hollow brush leaves the content inside the frame as it was painted.
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
            Rectangle(dc, l.client.left, l.client.top, l.client.right, l.client.bottom);
            ListCtrl::RestoreBrush(dc, oldBrush);
            ListCtrl::RestorePen(dc, oldPen);
        }
    }
    if (m_bVertShown && m_bHorzShown) Fill(dc, CRect(l.vert.left, l.vert.bottom, l.vert.right, l.horz.bottom), corner);
    CDC src;
    src.CreateCompatibleDC(dc);
    for (bool vertical : {true, false}) {
        if (!(vertical ? m_bVertShown : m_bHorzShown)) continue;
        HBITMAP bmp = vertical ? vBmp : hBmp;
        // Decided for each bar on its own: one with a bitmap is drawn from it even if the other
        // has none.
        if (!bmp) {
            DrawPlainBar(dc, l, vertical);
            continue;
        }
        HGDIOBJ old = src.SelectBitmap(bmp);
        DrawBar(dc, src, l, vertical);
        // The bitmap is taken out again before the context goes, since a bitmap can be selected
        // into only one context at a time.
        src.SelectBitmap(old);
    }
}

}  // namespace Skin
