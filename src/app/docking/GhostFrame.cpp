// The ghost frame's bars: small windows painted with a checkered halftone pattern.
#include "app/docking/GhostFrame.h"

#include <cstdint>

#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"

namespace DockSplitTab {

using namespace Platform;

namespace {

constexpr const char* kBarClass = "DockSplitTab::GhostBar";

// An 8 x 8 pattern of alternating dark and light pixels; kept for the process's life.
HBRUSH HalftoneBrush() {
    // The initialiser runs on the first call only, so each later paint of a bar reuses the same
    // brush.
    static const HBRUSH brush = [] {
        std::uint32_t pixels[64];
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) pixels[y * 8 + x] = ((x + y) % 2) ? 0xFF000000u : 0xFFFFFFFFu;
        }
        HBITMAP bitmap = CreateBitmap32(8, 8, pixels);
        HBRUSH b = CreatePatternBrush(bitmap);
        // A pattern brush keeps its own copy of the bits, so the bitmap can go as soon as the
        // brush exists.
        DeleteObject(bitmap);
        return b;
    }();
    return brush;
}

LRESULT BarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Claims the erase as done: WM_PAINT fills the whole client area, and a separate erase would
    // flicker.
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_PAINT) {
        CPaintDC dc(hwnd);
        RECT rc;
        GetClientRect(hwnd, &rc);
        dc.FillRect(&rc, HalftoneBrush());
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RegisterBarClass() {
    static const bool registered = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = BarProc;
        wc.lpszClassName = kBarClass;
        return RegisterClass(wc);
    }();
    (void)registered;
}

}  // namespace

void CGhostFrame::Move(HWND window, const RECT& rc) {
    // A drag reports many moves over one target, and without this return each would destroy and
    // recreate the bars.
    if (window == m_hWnd && EqualRect(&rc, &m_rc)) return;
    Erase();
    // Erase has already reset the state, so with an invalid window the frame simply stays hidden.
    if (!IsWindow(window)) return;
    RegisterBarClass();
    const CRect r(rc);
    std::vector<CRect> bars;
    if (r.Width() < 5 || r.Height() < 5) {
        bars.push_back(r);
    } else {
        // Each bar stops short of the corner the next one takes, so they meet without overlapping.
        // For a rectangle of 0, 0, 100, 50 the top bar spans x 0 to 96, the right one y 0 to 46,
        // the bottom one x 4 to 100 and the left one y 4 to 50.
        bars.emplace_back(r.left, r.top, r.right - 4, r.top + 4);
        bars.emplace_back(r.left + 4, r.bottom - 4, r.right, r.bottom);
        bars.emplace_back(r.left, r.top + 4, r.left + 4, r.bottom);
        bars.emplace_back(r.right - 4, r.top, r.right, r.bottom - 4);
    }
    for (const CRect& b : bars) {
        HWND bar = CreateWindowEx(0, kBarClass, std::string(), WS_CHILD | WS_DISABLED, b.left, b.top, b.Width(), b.Height(), window);
        if (!bar) continue;
        SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        m_bars.push_back(bar);
    }
    m_hWnd = window;
    m_rc = rc;
}

void CGhostFrame::Erase() {
    for (HWND bar : m_bars) {
        // The bars are children of the target window and die with it, so a handle may already be
        // stale here.
        if (IsWindow(bar)) DestroyWindow(bar);
    }
    m_bars.clear();
    m_hWnd = 0;
    m_rc = RECT{-1, -1, -1, -1};
}

}  // namespace DockSplitTab
