// Sideways scrolling of an order bar: the range, the scroll bar and the controls moved
// with it.
#include "orderentry/OrderPanelScroll.h"

#include <algorithm>
#include <vector>

#include "orderentry/OrderPanelLayout.h"
#include "platform/ui/Window.h"

using namespace Platform;

namespace OrderPanel {

namespace {

constexpr int kMargin = 11;  // room right of the last control, as left of the first
constexpr int kLine = 20;    // one step of the scroll bar's arrows

std::vector<HWND> Controls(HWND panel) {
    std::vector<HWND> controls;
    for (HWND child = GetWindow(panel, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) controls.push_back(child);
    return controls;
}

int ClientWidth(HWND panel) {
    RECT client{};
    GetClientRect(panel, &client);
    return client.right - client.left;
}

}  // namespace

void CSidewaysScroll::Unscroll(HWND panel) {
    ScrollTo(panel, 0);
    SCROLLINFO info;
    info.fMask = SIF_POS;
    SetScrollInfo(panel, SB_HORZ, &info, FALSE);
}

void CSidewaysScroll::Update(HWND panel) {
    int extent = 0;
    for (HWND control : Controls(panel)) {
        if (GetWindowStyle(control) & WS_VISIBLE) extent = std::max(extent, static_cast<int>(WindowRectIn(control, panel).right));
    }
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = extent + m_Position + kMargin - 1;
    info.nPage = static_cast<UINT>(std::max(ClientWidth(panel), 0));
    info.nPos = m_Position;
    SetScrollInfo(panel, SB_HORZ, &info, TRUE);
    // The bar may have taken or given back room: the range is measured again.
    info.nPage = static_cast<UINT>(std::max(ClientWidth(panel), 0));
    SetScrollInfo(panel, SB_HORZ, &info, TRUE);
    SCROLLINFO clamped;
    clamped.fMask = SIF_POS;
    GetScrollInfo(panel, SB_HORZ, &clamped);
    ScrollTo(panel, clamped.nPos);
}

void CSidewaysScroll::OnScroll(HWND panel, int code, int thumb) {
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(panel, SB_HORZ, &info)) return;
    const int page = static_cast<int>(info.nPage);
    int position = m_Position;
    switch (code) {
        case SB_LINELEFT: position -= kLine; break;
        case SB_LINERIGHT: position += kLine; break;
        case SB_PAGELEFT: position -= page; break;
        case SB_PAGERIGHT: position += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: position = thumb; break;
        case SB_LEFT: position = info.nMin; break;
        case SB_RIGHT: position = info.nMax; break;
        default: return;
    }
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(panel, SB_HORZ, &info, TRUE);
    GetScrollInfo(panel, SB_HORZ, &info);  // kept within the range
    ScrollTo(panel, info.nPos);
}

void CSidewaysScroll::Reveal(HWND panel, HWND control) {
    if (!control || !(GetWindowStyle(panel) & WS_HSCROLL)) return;
    const RECT rc = WindowRectIn(control, panel);
    const int width = ClientWidth(panel);
    int position = m_Position;
    if (rc.right > width) position += rc.right - width + kMargin;
    if (rc.left - (position - m_Position) < 0) position += rc.left - (position - m_Position) - kMargin;
    if (position == m_Position) return;
    OnScroll(panel, SB_THUMBPOSITION, position);
}

void CSidewaysScroll::ScrollTo(HWND panel, int position) {
    const int shift = m_Position - position;
    m_Position = position;
    if (shift == 0) return;
    for (HWND control : Controls(panel)) {
        const RECT rc = WindowRectIn(control, panel);
        MoveControlTo(control, rc.left + shift, rc.top);
    }
    InvalidateRect(panel, nullptr, TRUE);
}

}  // namespace OrderPanel
