// The popped-out pane frame: hosting a view, giving it back, keep-on-top, the hot key,
// size limits, wheel forwarding and the keep-on-top button's images.
#include "app/layout/VxSplitLayoutPopupFrame.h"

#include <algorithm>

#include "app/docking/GdiSelect.h"
#include "app/docking/SplitPane.h"
#include "app/layout/VxSplitLayout.h"
#include "platform/ui/Menu.h"
#include "settings/Config.h"

using namespace Platform;

namespace {

constexpr DWORD kFrameStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD kFrameExStyle = WS_EX_APPWINDOW | WS_EX_TOOLWINDOW;
constexpr COLORREF kMask = RGB(255, 255, 255);

// A pin drawn into one 16 x 16 cell: lying (not on top) or upright (kept on top).
void DrawPin(CDC& dc, int left, bool upright, COLORREF ink) {
    DockSplitTab::CPenScope pen(dc, ink);
    DockSplitTab::CBrushScope brush(dc, ink);
    if (upright) {
        dc.Rectangle(left + 6, 2, left + 10, 8);
        dc.MoveTo(left + 4, 8);
        dc.LineTo(left + 12, 8);
        dc.MoveTo(left + 8, 9);
        dc.LineTo(left + 8, 14);
    } else {
        dc.Rectangle(left + 7, 6, left + 13, 10);
        dc.MoveTo(left + 13, 4);
        dc.LineTo(left + 13, 12);
        dc.MoveTo(left + 2, 8);
        dc.LineTo(left + 7, 8);
    }
}

// The five images of the keep-on-top button: normal, pressed, hot, latched, disabled.
HIMAGELIST CreateTopMostImages() {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap strip;
    strip.Attach(CreateBitmap32(80, 16));
    HGDIOBJ old = dc.SelectBitmap(strip);  // the context's own 1 x 1 bitmap
    dc.FillSolidRect(0, 0, 80, 16, kMask);
    const COLORREF ink = RGB(60, 60, 60);
    DrawPin(dc, 0, false, ink);
    CRect pressed(16, 0, 32, 16);
    dc.FillSolidRect(&pressed, RGB(170, 190, 220));
    DrawPin(dc, 17, false, ink);
    CRect hot(32, 0, 48, 16);
    dc.FillSolidRect(&hot, RGB(210, 225, 245));
    DrawPin(dc, 32, false, ink);
    CRect latched(48, 0, 64, 16);
    dc.FillSolidRect(&latched, RGB(190, 205, 230));
    DrawPin(dc, 48, true, RGB(20, 60, 150));
    DrawPin(dc, 64, false, RGB(170, 170, 170));
    dc.SelectBitmap(old);
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 5, 0);
    ImageList_AddMasked(images, strip, kMask);
    return images;
}

UINT HotKeyModifiers(const VxDataType::CMultiKey& key) {
    return (key.alt ? MOD_ALT : 0) | (key.ctrl ? MOD_CONTROL : 0) | (key.shift ? MOD_SHIFT : 0);
}

}  // namespace

CVxSplitLayoutPopupFrame::~CVxSplitLayoutPopupFrame() {
    if (IsWindow()) DestroyWindow();
}

HWND CVxSplitLayoutPopupFrame::CreateFrame(bool topMost, HWND mainFrame) {
    return Create(mainFrame, CRect(0, 0, 400, 300), std::string(), kFrameStyle,
                  kFrameExStyle | (topMost ? WS_EX_TOPMOST : 0));
}

// ---- hosting -----------------------------------------------------------------------------------

LRESULT CVxSplitLayoutPopupFrame::HostView(HWND view, LPARAM position) {
    SetMenu(m_hWnd, nullptr);
    if (m_hWndClient) {
        // The rebuild docks the hosted view back; the saved arrangement stays.
        RestoreLayout();
    } else {
        CConfig& config = m_pLayout->GetConfig();
        CRect main;
        Platform::GetWindowRect(GetAncestor(*m_pLayout->GetSplitPane(), GA_ROOT), &main);
        config.m_MainFrameWidth = main.Width();
        config.m_MainFrameHeight = main.Height();
        config.NoteChange();
        m_pLayout->StoreLayout(m_SavedLayout);
    }
    DockSplitTab::SplitPane* split = m_pLayout->GetSplitPane();
    if (!split || !split->PaneOfView(view)) return 1;  // only a docked view comes out

    // Where the view stood docked, at the size of its content (its least size at the least):
    // a panel comes out as large as what it shows, not as its pane was.
    CRect rc;
    Platform::GetWindowRect(view, &rc);
    const SIZE content = ContentExtent(view);
    MINMAXINFO limits{};
    Platform::SendMessage(view, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    rc.right = rc.left + std::max<LONG>(content.cx, limits.ptMinTrackSize.x);
    rc.bottom = rc.top + std::max<LONG>(content.cy, limits.ptMinTrackSize.y);
    split->DetachClientView(view);
    m_hWndClient = view;
    Platform::SetParent(view, m_hWnd);
    Platform::ShowWindow(view, SW_SHOW);

    rc.top -= kBandHeight;
    const bool keepPlace = LOWORD(static_cast<std::uintptr_t>(position)) == 0xFFFF &&
                           HIWORD(static_cast<std::uintptr_t>(position)) == 0xFFFF;
    if (!keepPlace) rc.MoveToXY(GET_X_LPARAM(position), GET_Y_LPARAM(position));
    MoveWindow(&rc, TRUE);
    // Dropped at the edge of the screen, or wider than it, the frame is moved in and
    // narrowed until it lies on the screen with its title and close button.
    FitWindowToWorkArea(m_hWnd);
    UpdateLayout();
    if (!m_bLocked) ShowWindow(SW_SHOW);
    // A rebuild on the way released the hot key: the hosted pane gets it again.
    RegisterPaneHotKey(m_HotKey);
    return 1;
}

void CVxSplitLayoutPopupFrame::RestoreLayout() {
    CConfig& config = m_pLayout->GetConfig();
    if (&m_SavedLayout != &config.m_SplitterLayout) config.m_SplitterLayout = m_SavedLayout;
    DockSplitTab::SplitPane* split = m_pLayout->GetSplitPane();
    if (!split) return;
    const HWND parent = split->GetParent();
    Platform::SendMessage(GetAncestor(*split, GA_ROOT), WM_MAINFRAME_FIRST_SHOW, 0, 0);
    if (m_hWndClient && Platform::IsWindow(parent)) {
        // Nobody applied the settings: rebuild the layout here.
        m_pLayout->Create(parent);
        m_pLayout->ApplyLayout();
    }
}

void CVxSplitLayoutPopupFrame::TakeViewBack(HWND newParent) {
    if (!m_hWndClient) return;
    const HWND view = m_hWndClient;
    m_hWndClient = 0;
    if (Platform::IsWindow(view)) {
        Platform::ShowWindow(view, SW_HIDE);
        if (Platform::IsWindow(newParent)) Platform::SetParent(view, newParent);
    }
    if (IsWindow()) {
        ShowWindow(SW_HIDE);
        UnregisterHotKey(m_hWnd, HOTKEY_POPUP_FRAME);
    }
}

void CVxSplitLayoutPopupFrame::RegisterPaneHotKey(const VxDataType::CMultiKey& key) {
    m_HotKey = key;
    UnregisterHotKey(m_hWnd, HOTKEY_POPUP_FRAME);
    // A key taken elsewhere leaves the pane without a hot key.
    if (key.key != 0 && !m_bLocked) RegisterHotKey(m_hWnd, HOTKEY_POPUP_FRAME, HotKeyModifiers(key), static_cast<UINT>(key.key));
}

void CVxSplitLayoutPopupFrame::SetLocked(bool locked) {
    if (locked == m_bLocked) return;
    m_bLocked = locked;
    if (locked) {
        UnregisterHotKey(m_hWnd, HOTKEY_POPUP_FRAME);
        if (m_hWndClient) ShowWindow(SW_HIDE);
        return;
    }
    if (m_hWndClient) {
        ShowWindow(SW_SHOWNA);
        RegisterPaneHotKey(m_HotKey);
    }
}

void CVxSplitLayoutPopupFrame::BringToFront() {
    ShowWindow(SW_RESTORE);
    SetForegroundWindow();
    SetFocus();
}

void CVxSplitLayoutPopupFrame::UpdateLayout() {
    if (!m_hWndClient) return;
    CRect rc;
    GetClientRect(&rc);
    rc.top = std::min(rc.bottom, rc.top + static_cast<LONG>(kBandHeight));
    Platform::MoveWindow(m_hWndClient, rc.left, rc.top, rc.Width(), rc.Height());
}

// ---- window messages -------------------------------------------------------------------------------

LRESULT CVxSplitLayoutPopupFrame::OnGetMinMaxInfo(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (!m_hWndClient) {
        bHandled = FALSE;
        return 0;
    }
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    Platform::SendMessage(m_hWndClient, msg, wParam, lParam);
    // The frame around the view's minimum: the caption band on top.
    info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, 30);
    info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y + kBandHeight, 30);
    return 0;
}

LRESULT CVxSplitLayoutPopupFrame::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    AddButton(ID_POPFRAME_TOPMOST, 16, 16, CreateTopMostImages(), "窗口置顶");
    SetButtonState(0, m_pLayout->GetConfig().m_PopFrameTopMost ? StateLatched : StateNormal);
    return 0;
}

LRESULT CVxSplitLayoutPopupFrame::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_hWndClient) RestoreLayout();
    return 0;
}

LRESULT CVxSplitLayoutPopupFrame::OnCaptionDoubleClick(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    const CPoint p(lParam);
    if (!GetCaptionBandRect().PtInRect(p) || ButtonFromPoint(p) >= 0) {
        bHandled = FALSE;
        return 0;
    }
    if (m_hWndClient) RestoreLayout();
    return 0;
}

LRESULT CVxSplitLayoutPopupFrame::OnMouseWheel(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
    // The wheel scrolls the window under the pointer, not the focused one.
    static bool forwarding = false;
    const HWND under = WindowFromPoint(CPoint(lParam));
    if (under && !forwarding) {
        forwarding = true;
        Platform::SendMessage(under, msg, wParam, lParam);
    }
    forwarding = false;
    return 0;
}

LRESULT CVxSplitLayoutPopupFrame::OnPopOutView(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (!m_pLayout->GetSplitPane()) return 1;
    return HostView(static_cast<HWND>(wParam), lParam);
}

LRESULT CVxSplitLayoutPopupFrame::OnTopMostCommand(WORD, WORD, HWND, BOOL&) {
    CConfig& config = m_pLayout->GetConfig();
    config.m_PopFrameTopMost = !config.m_PopFrameTopMost;
    config.NoteChange();
    SetButtonState(0, config.m_PopFrameTopMost ? StateLatched : StateNormal);
    SetWindowPos(config.m_PopFrameTopMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return 0;
}

LRESULT CVxSplitLayoutPopupFrame::OnHotKey(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    if (static_cast<int>(wParam) != HOTKEY_POPUP_FRAME) {
        bHandled = FALSE;
        return 0;
    }
    BringToFront();
    return 0;
}

LRESULT CVxSplitLayoutPopupFrame::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    UpdateLayout();
    LayoutCaptionBand();
    return 0;
}

LRESULT CVxSplitLayoutPopupFrame::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    CPaintDC dc(m_hWnd);
    DrawCaptionBand(dc);
    return 0;
}
