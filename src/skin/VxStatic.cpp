// Static text with a tooltip and an optional link behaviour.
#include "skin/VxStatic.h"

#include "platform/ui/Controls.h"

using namespace Platform;

CVxStatic::CVxStatic(const std::string& toolTip, bool clickable) : m_ToolTipText(toolTip), m_bClickable(clickable) {}

CVxStatic::~CVxStatic() {
    if (IsWindow()) DestroyWindow();
}

BOOL CVxStatic::SubclassWindow(HWND hwnd) {
    if (!CWindowImpl::SubclassWindow(hwnd)) return FALSE;
    CreateToolTip();
    return TRUE;
}

void CVxStatic::CreateToolTip() {
    // Mouse messages reach a static only with SS_NOTIFY.
    if (!(GetStyle() & SS_NOTIFY)) ModifyStyle(0, SS_NOTIFY);
    m_hHandCursor = LoadCursor(IDC_HAND);
    m_hToolTip = CreateWindowEx(0, "tooltips_class32", "", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, m_hWnd);
    if (!m_hToolTip) return;
    Platform::SendMessage(m_hToolTip, TTM_ACTIVATE, TRUE, 0);
    TOOLINFO tool;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = GetParent();
    tool.uId = m_hWnd;
    tool.text = m_ToolTipText;
    Platform::SendMessage(m_hToolTip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool));
}

void CVxStatic::SetToolTipText(const std::string& text) {
    if (text == m_ToolTipText) return;
    m_ToolTipText = text;
    if (!m_hToolTip) return;
    TOOLINFO tool;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = GetParent();
    tool.uId = m_hWnd;
    tool.text = m_ToolTipText;
    Platform::SendMessage(m_hToolTip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&tool));
}

LRESULT CVxStatic::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    CreateToolTip();
    return 0;
}

LRESULT CVxStatic::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (m_hToolTip && Platform::IsWindow(m_hToolTip)) Platform::DestroyWindow(m_hToolTip);
    m_hToolTip = 0;
    handled = FALSE;
    return 0;
}

LRESULT CVxStatic::OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (m_hToolTip) {
        MSG relay;
        relay.hwnd = m_hWnd;
        relay.message = message;
        relay.wParam = wParam;
        relay.lParam = lParam;
        Platform::SendMessage(m_hToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
    }
    if (message != WM_LBUTTONDOWN) {
        handled = FALSE;
        return 0;
    }
    // The platform static never sees the press, clickable or not.
    if (m_bClickable) Platform::SendMessage(GetParent(), WM_LABEL_CLICKED, static_cast<WPARAM>(GetDlgCtrlID()), 0);
    return 0;
}

LRESULT CVxStatic::OnSetCursor(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (!m_bClickable) {
        handled = FALSE;
        return 0;
    }
    SetCursor(m_hHandCursor);
    return 1;
}
