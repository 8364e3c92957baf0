// The skinned scroll bars of a window: a vertical bar along the right edge and a
// horizontal bar along the bottom edge of the host's client area, laid out, drawn from
// the skin's "ScrollBar" bitmaps and operated by the bar itself. The host offers every
// message to ProcessWindowMessage first, draws its content in GetViewRect (the client
// area without the bars), calls Paint at the end of its own paint, and receives user
// actions as ordinary WM_VSCROLL / WM_HSCROLL messages.
#pragma once

#include <functional>

#include "skin/list/ListTypes.h"

namespace Skin {

class CSkinScrollBar {
public:
    // Part codes.
    enum Part {
        PART_NONE = 0,
        PART_VTHUMB = 1,
        PART_UP = 2,
        PART_DOWN = 3,
        PART_PAGEUP = 4,
        PART_PAGEDOWN = 5,
        PART_HTHUMB = 6,
        PART_LEFT = 7,
        PART_RIGHT = 8,
        PART_PAGELEFT = 9,
        PART_PAGERIGHT = 10,
    };
    static constexpr int kNotPressed = 11;
    static constexpr Platform::WPARAM kFirstRepeatTimer = static_cast<Platform::WPARAM>(-23);
    static constexpr Platform::WPARAM kRepeatTimer = static_cast<Platform::WPARAM>(-24);
    static constexpr Platform::WPARAM kHoverTimer = static_cast<Platform::WPARAM>(-25);

    // `host` is the host's window-handle member.
    explicit CSkinScrollBar(Platform::HWND* host);
    CSkinScrollBar(const CSkinScrollBar&) = delete;
    CSkinScrollBar& operator=(const CSkinScrollBar&) = delete;

    // bar: SB_VERT (1) or SB_HORZ (0). Takes the fields named by fMask, clamps the
    // position and shows or hides the bar as needed. Returns 1.
    int SetScrollInfo(const Platform::SCROLLINFO& si, int bar);
    // Clamps and stores the position (and track position); returns the previous one.
    int SetScrollPos(int position, int bar);
    int GetScrollInfo(int bar, Platform::SCROLLINFO& out) const;
    int GetScrollPos(int bar) const;
    bool IsBarShown(int bar) const { return bar == Platform::SB_VERT ? m_bVertShown : m_bHorzShown; }
    int GetBarSize() const { return m_nSize; }

    // The host's client rectangle without the shown bars.
    void GetViewRect(Platform::RECT* rc) const;
    // Repaints the bars now (now = true) or once the posted WM_SCROLLBAR_REDRAW arrives.
    void Redraw(bool now);
    // Called when a bar appears or disappears (the view rectangle changed); by default
    // the host gets WM_SIZE with the view size.
    void SetViewChangedHandler(std::function<void()> handler) { m_onViewChanged = std::move(handler); }

    // Mouse messages over the bars and while a part is held, the bar's timers and
    // WM_SCROLLBAR_REDRAW; true when handled.
    bool ProcessWindowMessage(Platform::UINT msg, Platform::WPARAM wParam, Platform::LPARAM lParam,
                              Platform::LRESULT& result);
    // Draws the shown bars into a context in client coordinates.
    void Paint(Platform::HDC dc);
    // The part under a client point (0 none).
    int HitTest(Platform::POINT pt);

private:
    struct Layout {
        Platform::CRect client, vert, horz, pageUp, pageDown, pageLeft, pageRight;
        Platform::CRect upArrow, downArrow, leftArrow, rightArrow, vThumb, hThumb;
    };
    void DoLayout(Layout& l) const;
    static void LayoutBar(const Platform::CRect& bar, bool vertical, int size, const Platform::SCROLLINFO& si,
                          Platform::CRect& first, Platform::CRect& second, Platform::CRect& arrow1,
                          Platform::CRect& arrow2, Platform::CRect& thumb);
    const Platform::SCROLLINFO& Info(int bar) const { return bar == Platform::SB_VERT ? m_vert : m_horz; }
    Platform::SCROLLINFO& Info(int bar) { return bar == Platform::SB_VERT ? m_vert : m_horz; }
    static bool IsNeeded(const Platform::SCROLLINFO& si);
    static int ClampPos(const Platform::SCROLLINFO& si, int pos);
    void UpdateShown(int bar);
    void PostScroll(int part, int code);
    void PostPartAction(int part);
    void OnPress(Platform::POINT pt);
    void OnHover(Platform::POINT pt);
    void TrackThumb(Platform::POINT pt);
    void Release();
    void Invalidate();
    void DrawBar(Platform::HDC dc, Platform::HDC src, const Layout& l, bool vertical);
    void DrawPlainBar(Platform::HDC dc, const Layout& l, bool vertical);

    Platform::HWND* m_pHost;
    Platform::SCROLLINFO m_horz;
    Platform::SCROLLINFO m_vert;
    bool m_bVertShown = false;
    bool m_bHorzShown = false;
    bool m_bRepaintPending = false;
    int m_nPressed = kNotPressed;
    int m_nHot = PART_NONE;
    Platform::POINT m_ptPress;
    int m_nPressTrackPos = 0;
    bool m_bRepeatTimer = false;
    bool m_bHoverTimer = false;
    int m_nSize = 15;
    bool m_bInViewChange = false;
    bool m_bViewChangedAgain = false;
    std::function<void()> m_onViewChanged;
};

}  // namespace Skin
