// CWindowImpl's machinery: the object's window procedure with its message map,
// creation, subclassing, reflection and the deferred final message.
#include "platform/ui/WindowImpl.h"

#include "platform/ui/Controls.h"
#include "platform/ui/UiPrivate.h"

namespace Platform {

CWindowImplRoot::~CWindowImplRoot() {
    HWND h = m_self.m_hWnd;
    if (!h || !IsWindow(h)) return;
    // The object goes first: the window must not call into it any more.
    if (m_subclassed) {
        SetWindowProc(h, m_superProc);
    } else {
        SetWindowProc(h, WindowProc{});
        Platform::DestroyWindow(h);
    }
    m_self.m_hWnd = 0;
}

WindowProc CWindowImplRoot::MakeProc() {
    return [this](HWND h, UINT m, WPARAM w, LPARAM l) { return WindowProcImpl(h, m, w, l); };
}

LRESULT CWindowImplRoot::WindowProcImpl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!m_self.m_hWnd) m_self.m_hWnd = hwnd;
    MSG current{hwnd, msg, wParam, lParam, nullptr};
    const MSG* saved = m_pCurrentMsg;
    m_pCurrentMsg = &current;
    ++m_depth;
    LRESULT result = 0;
    BOOL handled = ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0);
    if (!handled) result = CallWindowProc(m_superProc, hwnd, msg, wParam, lParam);
    m_pCurrentMsg = saved;
    if (msg == WM_NCDESTROY && m_self.m_hWnd == hwnd) {
        m_self.m_hWnd = 0;
        m_subclassed = false;
        m_finalPending = true;
    }
    if (--m_depth == 0 && m_finalPending) {
        m_finalPending = false;
        OnFinalMessage(hwnd);  // may delete this
    }
    return result;
}

HWND CWindowImplRoot::CreateImpl(const std::string& className, HWND parent, const RECT& rc, const std::string& text,
                                 DWORD style, DWORD exStyle, UINT_PTR id, void* param) {
    const UiPrivate::ClassInfo* cls = UiPrivate::FindClass(className);
    if (!cls) return 0;
    m_superProc = cls->proc;
    m_subclassed = false;
    UiPrivate::SetProcForNextWindow(MakeProc());
    HWND h = CreateWindowEx(exStyle, className, text, style, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                            parent, id, param);
    UiPrivate::SetProcForNextWindow(WindowProc{});
    if (!h) m_self.m_hWnd = 0;
    return h;
}

LRESULT CWindowImplRoot::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProc(m_superProc, m_self.m_hWnd, msg, wParam, lParam);
}

LRESULT CWindowImplRoot::DefWindowProc() {
    if (!m_pCurrentMsg) return 0;
    return CallWindowProc(m_superProc, m_pCurrentMsg->hwnd, m_pCurrentMsg->message, m_pCurrentMsg->wParam,
                          m_pCurrentMsg->lParam);
}

BOOL CWindowImplRoot::SubclassWindow(HWND hwnd) {
    if (!IsWindow(hwnd) || m_self.m_hWnd) return FALSE;
    m_superProc = SetWindowProc(hwnd, MakeProc());
    m_self.m_hWnd = hwnd;
    m_subclassed = true;
    return TRUE;
}

HWND CWindowImplRoot::UnsubclassWindow() {
    HWND h = m_self.m_hWnd;
    if (!h || !m_subclassed) return 0;
    SetWindowProc(h, m_superProc);
    m_superProc = WindowProc{};
    m_self.m_hWnd = 0;
    m_subclassed = false;
    return h;
}

LRESULT CWindowImplRoot::ReflectNotifications(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    HWND child = 0;
    switch (msg) {
    case WM_COMMAND:
        child = static_cast<HWND>(lParam);
        break;
    case WM_NOTIFY:
        if (lParam) child = reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
        break;
    case WM_DRAWITEM:
        if (wParam && lParam) child = reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem;
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        child = static_cast<HWND>(lParam);
        break;
    default:
        break;
    }
    if (!child || !IsWindow(child)) {
        bHandled = FALSE;
        return 1;
    }
    return Platform::SendMessage(child, OCM__BASE + msg, wParam, lParam);
}

BOOL CWindowImplRoot::DefaultReflectionHandler(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
    if (msg < OCM__BASE + WM_COMMAND || msg > OCM__BASE + WM_CTLCOLORSTATIC) return FALSE;
    lResult = Platform::DefWindowProc(hwnd, msg - OCM__BASE, wParam, lParam);
    return TRUE;
}

const std::string& RegisterWndClassInfo(const CWndClassInfo& info) {
    if (!UiPrivate::FindClass(info.name)) {
        if (info.baseName.empty()) {
            WNDCLASS wc;
            wc.style = info.style;
            wc.hbrBackground = info.background > 0 ? SysColorClassBrush(info.background - 1) : nullptr;
            wc.lpszClassName = info.name;
            RegisterClass(wc);
        } else if (const UiPrivate::ClassInfo* base = UiPrivate::FindClass(info.baseName)) {
            UiPrivate::ClassInfo copy = *base;
            copy.name = info.name;
            UiPrivate::RegisterBuiltinClass(std::move(copy));
        }
    }
    return info.name;
}

}  // namespace Platform
