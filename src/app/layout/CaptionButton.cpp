// Caption-band buttons: placement, hit testing, states, painting, tooltips and clicks.
#include "app/layout/CaptionButton.h"

namespace {
using namespace Platform;
}

// Runs a row of image buttons across the top of a host window's client area. Rectangles are
// computed from the host's client size at each use, so painting and hit testing agree without
// stored positions. Mouse messages feed UpdateHotState, which sets button states from the pointer
// and m_nPressed; a press takes the capture, and the release sends WM_COMMAND only if it falls on
// the same button. The destructor frees the image lists, so one list must not be given to two
// buttons.
CCaptionButton::~CCaptionButton() {
    if (m_wndToolTip.IsWindow()) m_wndToolTip.DestroyWindow();  // it has no owner to go with
    for (CaptionButtonInfo& b : m_Buttons) {
        if (b.hImageList) ImageList_Destroy(b.hImageList);
    }
}

int CCaptionButton::AddButton(int id, int cx, int cy, HIMAGELIST images, const std::string& tip) {
    HWND host = CaptionHost();
    // The tooltip window is made with the first button that finds a host window. Without a host
    // the button is still added, and a later AddButton makes the tooltip.
    if (!m_wndToolTip.IsWindow() && host) {
        m_wndToolTip.Create(0, TTS_NOPREFIX | TTS_ALWAYSTIP);
        m_wndToolTip.ModifyStyleEx(0, WS_EX_TOOLWINDOW);
        TOOLINFO ti;
        ti.hwnd = host;
        ti.uId = 1;
        // One tool serves the whole band, so its text is asked for when needed and OnNotify picks
        // it by the pointer.
        ti.textCallback = true;
        m_wndToolTip.AddTool(&ti);
        m_wndToolTip.Activate(TRUE);
    }
    CaptionButtonInfo info;
    info.nID = id;
    info.cx = cx;
    info.cy = cy;
    info.hImageList = images;
    info.szTip = tip;
    m_Buttons.push_back(info);
    LayoutCaptionBand();
    return GetButtonCount();
}

void CCaptionButton::LayoutCaptionBand() {
    // The tooltip alone keeps a copy of the band's rectangle, so without it a new width needs no
    // work here.
    if (!m_wndToolTip.IsWindow()) return;
    // The tool covers the band; the text names the button under the pointer.
    TOOLINFO ti;
    ti.hwnd = CaptionHost();
    ti.uId = 1;
    ti.rect = GetCaptionBandRect();
    m_wndToolTip.SetToolRect(&ti);
}

int CCaptionButton::GetButtonState(int index) const {
    if (index < 0 || index >= GetButtonCount()) return StateDisabled;
    return m_Buttons[static_cast<size_t>(index)].nState;
}

void CCaptionButton::SetButtonState(int index, int state) {
    if (index < 0 || index >= GetButtonCount()) return;
    m_Buttons[static_cast<size_t>(index)].nState = state;
    RepaintBand();
}

CRect CCaptionButton::GetCaptionBandRect() const {
    CRect rc;
    GetClientRect(CaptionHost(), &rc);
    rc.bottom = rc.top + kBandHeight;
    return rc;
}

CRect CCaptionButton::GetButtonRect(int index) const {
    if (index < 0 || index >= GetButtonCount()) return CRect();
    const CRect band = GetCaptionBandRect();
    const CaptionButtonInfo& b = m_Buttons[static_cast<size_t>(index)];
    // The step is the pitch, not cx. In a band 200 wide, 16 by 16 buttons start at x 182 for index
    // 0 and 166 for index 1, both at y 2.
    const int x = band.right - 2 - kButtonPitch * (index + 1);
    const int y = band.top + std::max(0, (kBandHeight - b.cy) / 2);
    return CRect(x, y, x + b.cx, y + b.cy);
}

int CCaptionButton::ButtonFromPoint(POINT clientPt) const {
    for (int i = 0; i < GetButtonCount(); ++i) {
        if (GetButtonRect(i).PtInRect(clientPt)) return i;
    }
    return -1;
}

void CCaptionButton::RepaintBand() const {
    const CRect band = GetCaptionBandRect();
    InvalidateRect(CaptionHost(), &band, TRUE);
}

void CCaptionButton::DrawCaptionBand(HDC dc) const {
    const CRect band = GetCaptionBandRect();
    FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
    for (int i = 0; i < GetButtonCount(); ++i) {
        const CaptionButtonInfo& b = m_Buttons[static_cast<size_t>(i)];
        const CRect rc = GetButtonRect(i);
        // A button without an image list is not drawn but still takes clicks.
        if (b.hImageList) ImageList_Draw(b.hImageList, b.nState, dc, rc.left, rc.top, ILD_TRANSPARENT);
    }
}

void CCaptionButton::UpdateHotState(POINT clientPt) {
    bool changed = false;
    const int over = ButtonFromPoint(clientPt);
    for (int i = 0; i < GetButtonCount(); ++i) {
        CaptionButtonInfo& b = m_Buttons[static_cast<size_t>(i)];
        // The pointer never changes these two states; SetButtonState does.
        if (b.nState == StateDisabled || b.nState == StateLatched) continue;
        // A pressed button looks normal while the pointer is off it and pressed again when it
        // returns.
        const int state = (over == i) ? (i == m_nPressed ? StatePressed : StateHot) : StateNormal;
        changed = changed || state != b.nState;
        b.nState = state;
    }
    if (changed) RepaintBand();
}

LRESULT CCaptionButton::OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr || hdr->code != TTN_GETDISPINFO || hdr->hwndFrom != m_wndToolTip.m_hWnd) {
        bHandled = FALSE;
        return 0;
    }
    CPoint p;
    GetCursorPos(&p);
    ScreenToClient(CaptionHost(), &p);
    const int index = ButtonFromPoint(p);
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    if (index >= 0 && GetButtonState(index) != StateDisabled) info->text = m_Buttons[static_cast<size_t>(index)].szTip;
    info->uFlags = TTF_IDISHWND;
    return 0;
}

LRESULT CCaptionButton::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    HWND host = CaptionHost();
    if (!m_bTracking) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = host;
        m_bTracking = TrackMouseEvent(&tme) != FALSE;
    }
    UpdateHotState(CPoint(lParam));
    // Handled only while a pressed button holds the mouse.
    bHandled = (GetCapture() == host && m_nPressed >= 0) ? TRUE : FALSE;
    return 0;
}

LRESULT CCaptionButton::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    m_bTracking = false;
    // The point (-1, -1) lies on no button, so a hot one goes back to normal. During a press the
    // state is left to the mouse moves that the capture brings.
    if (m_nPressed < 0) UpdateHotState(CPoint(-1, -1));
    bHandled = FALSE;
    return 0;
}

LRESULT CCaptionButton::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    const int index = ButtonFromPoint(CPoint(lParam));
    if (index < 0 || GetButtonState(index) == StateDisabled) {
        bHandled = FALSE;
        return 0;
    }
    HWND host = CaptionHost();
    // With the capture the release arrives here even when the pointer has left the window.
    if (GetCapture() != host) SetCapture(host);
    m_nPressed = index;
    CaptionButtonInfo& b = m_Buttons[static_cast<size_t>(index)];
    if (b.nState != StateLatched) b.nState = StatePressed;
    RepaintBand();
    return 0;
}

LRESULT CCaptionButton::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    HWND host = CaptionHost();
    if (GetCapture() != host || m_nPressed < 0) {
        bHandled = FALSE;
        return 0;
    }
    ReleaseCapture();
    const int pressed = m_nPressed;
    // Cleared before the update so that the button under the pointer turns hot, not pressed, and
    // before the command so that its handler finds the press finished.
    m_nPressed = -1;
    UpdateHotState(CPoint(lParam));
    if (ButtonFromPoint(CPoint(lParam)) == pressed) {
        Platform::SendMessage(host, WM_COMMAND, static_cast<WPARAM>(m_Buttons[static_cast<size_t>(pressed)].nID), 0);
    }
    RepaintBand();
    return 0;
}
