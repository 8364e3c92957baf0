// Window classes written in C++: a message map (ProcessWindowMessage, with the
// BEGIN_MSG_MAP ... END_MSG_MAP macros), CWindowImpl to create or subclass a window
// whose messages go to the object, message reflection to child controls, and the
// final-message hook called after the window is gone.
#pragma once

#include "platform/ui/Window.h"

namespace Platform {

class CMessageMap {
public:
    virtual ~CMessageMap() = default;
    // Handles one message; returns TRUE (with lResult set) when handled.
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID = 0) = 0;
};

// The window behaviour shared by every CWindowImpl and CDialogImpl instance. `self` is
// the CWindow part of the object, whose m_hWnd is set before the first message arrives.
class CWindowImplRoot : public CMessageMap {
public:
    CWindowImplRoot(const CWindowImplRoot&) = delete;
    CWindowImplRoot& operator=(const CWindowImplRoot&) = delete;

    // The message being handled (inside ProcessWindowMessage).
    const MSG* GetCurrentMessage() const { return m_pCurrentMsg; }
    // Calls the procedure this object replaced or superclassed (the class default).
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT DefWindowProc();  // with the current message
    // Hands WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_HSCROLL/WM_VSCROLL and WM_CTLCOLOR*
    // from a child back to that child as OCM__BASE + message; bHandled tells whether
    // the message was one of them.
    LRESULT ReflectNotifications(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    // In a control's map: answers reflected messages it did not handle with the default.
    static BOOL DefaultReflectionHandler(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& lResult);
    // Subclassing: the object's map sees the window's messages first; what it leaves
    // goes to the window's previous procedure.
    BOOL SubclassWindow(HWND hwnd);
    HWND UnsubclassWindow();

    // Called after WM_NCDESTROY; m_hWnd is 0 by then. Objects may delete themselves here.
    virtual void OnFinalMessage(HWND /*hwnd*/) {}

protected:
    explicit CWindowImplRoot(CWindow& self) : m_self(self) {}
    ~CWindowImplRoot() override;

    // Creates the window of `className` with this object's procedure in front of the
    // class procedure.
    HWND CreateImpl(const std::string& className, HWND parent, const RECT& rc, const std::string& text, DWORD style,
                    DWORD exStyle, UINT_PTR id, void* param);
    // The procedure installed for this object.
    LRESULT WindowProcImpl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    WindowProc MakeProc();

    CWindow& m_self;
    const MSG* m_pCurrentMsg = nullptr;
    WindowProc m_superProc;  // the procedure behind this object
    bool m_subclassed = false;
    bool m_isDialog = false;
    int m_depth = 0;             // messages of this object under way
    bool m_finalPending = false; // OnFinalMessage waits for the outermost message
};

// Window traits: default styles of a window class.
template <DWORD t_style = 0, DWORD t_exStyle = 0>
struct CWinTraits {
    static DWORD GetWndStyle(DWORD style) { return style == 0 ? t_style : style; }
    static DWORD GetWndExStyle(DWORD exStyle) { return exStyle == 0 ? t_exStyle : exStyle; }
};
using CControlWinTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0>;
using CFrameWinTraits = CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE>;

template <class TBase = CWindow>
class CWindowImplBaseT : public TBase, public CWindowImplRoot {
public:
    CWindowImplBaseT() : CWindowImplRoot(static_cast<CWindow&>(*this)) {}
    using CWindowImplRoot::DefWindowProc;
};

// The class name of windows made by a CWindowImpl: DECLARE_WND_CLASS names a class of
// plain windows (registered on first use with the given background), and
// DECLARE_WND_SUPERCLASS a class built on a control class ("Edit", "Button", ...)
// whose default procedure then handles what the map leaves.
struct CWndClassInfo {
    std::string name;
    std::string baseName;  // empty: a plain window
    UINT style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    int background = COLOR_WINDOW + 1;  // system colour index + 1, 0 = none
};
// Registers the plain class once; returns the class name to create.
const std::string& RegisterWndClassInfo(const CWndClassInfo& info);

#define DECLARE_WND_CLASS(WndClassName)                                                         \
    static const ::Platform::CWndClassInfo& GetWndClassInfo() {                                 \
        static const ::Platform::CWndClassInfo info{WndClassName, std::string(),                \
                                                    ::Platform::CS_HREDRAW | ::Platform::CS_VREDRAW | ::Platform::CS_DBLCLKS, \
                                                    ::Platform::COLOR_WINDOW + 1};              \
        return info;                                                                            \
    }
#define DECLARE_WND_CLASS_EX(WndClassName, style, bkgnd)                                        \
    static const ::Platform::CWndClassInfo& GetWndClassInfo() {                                 \
        static const ::Platform::CWndClassInfo info{WndClassName, std::string(), style, bkgnd + 1}; \
        return info;                                                                            \
    }
#define DECLARE_WND_SUPERCLASS(WndClassName, OrigWndClassName)                                  \
    static const ::Platform::CWndClassInfo& GetWndClassInfo() {                                 \
        static const ::Platform::CWndClassInfo info{WndClassName, OrigWndClassName, 0, 0};      \
        return info;                                                                            \
    }

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase> {
public:
    DECLARE_WND_CLASS("VxWindow")

    HWND Create(HWND parent, const RECT& rc = RECT{}, const std::string& text = std::string(), DWORD style = 0,
                DWORD exStyle = 0, UINT_PTR id = 0, void* param = nullptr) {
        const std::string& cls = RegisterWndClassInfo(T::GetWndClassInfo());
        return this->CreateImpl(cls, parent, rc, text, TWinTraits::GetWndStyle(style),
                                TWinTraits::GetWndExStyle(exStyle), id, param);
    }
};

// A child window whose messages go to another object's message map, under an
// alternate map id (ALT_MSG_MAP): controls of a composite window handled in the
// composite's own map. What the map leaves goes to the window's own class procedure.
template <class TBase = CWindow>
class CContainedWindowT : public TBase, public CWindowImplRoot {
public:
    explicit CContainedWindowT(const std::string& className = std::string(), CMessageMap* object = nullptr,
                               DWORD msgMapId = 0)
        : CWindowImplRoot(static_cast<CWindow&>(*this)), m_className(className), m_pObject(object), m_dwMsgMapID(msgMapId) {}
    CContainedWindowT(CMessageMap* object, DWORD msgMapId)
        : CContainedWindowT(std::string(), object, msgMapId) {}
    using CWindowImplRoot::DefWindowProc;

    HWND Create(HWND parent, const RECT& rc, const std::string& text = std::string(), DWORD style = 0,
                DWORD exStyle = 0, UINT_PTR id = 0) {
        return this->CreateImpl(m_className.empty() ? std::string("VxWindow") : m_className, parent, rc, text,
                                style | WS_CHILD, exStyle, id, nullptr);
    }
    void SwitchMessageMap(DWORD msgMapId) { m_dwMsgMapID = msgMapId; }
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD = 0) override {
        return m_pObject ? m_pObject->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, m_dwMsgMapID) : FALSE;
    }

    std::string m_className;
    CMessageMap* m_pObject;
    DWORD m_dwMsgMapID;
};
using CContainedWindow = CContainedWindowT<CWindow>;

#define PLATFORM_MSGMAP_UNUSED (void)hWnd; (void)uMsg; (void)wParam; (void)lParam; (void)lResult; (void)bHandled

#define BEGIN_MSG_MAP(theClass)                                                                  \
public:                                                                                          \
    BOOL ProcessWindowMessage(::Platform::HWND hWnd, ::Platform::UINT uMsg, ::Platform::WPARAM wParam, \
                              ::Platform::LPARAM lParam, ::Platform::LRESULT& lResult,          \
                              ::Platform::DWORD dwMsgMapID = 0) override {                      \
        BOOL bHandled = TRUE;                                                                    \
        PLATFORM_MSGMAP_UNUSED;                                                                  \
        switch (dwMsgMapID) {                                                                    \
        case 0:

#define ALT_MSG_MAP(msgMapID) \
    break;                    \
    case msgMapID:

#define MESSAGE_HANDLER(msg, func)                             \
    if (uMsg == (msg)) {                                       \
        bHandled = TRUE;                                       \
        lResult = func(uMsg, wParam, lParam, bHandled);        \
        if (bHandled) return TRUE;                             \
    }

#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)         \
    if (static_cast<::Platform::UINT>(uMsg - (msgFirst)) <=    \
        static_cast<::Platform::UINT>((msgLast) - (msgFirst))) { \
        bHandled = TRUE;                                       \
        lResult = func(uMsg, wParam, lParam, bHandled);        \
        if (bHandled) return TRUE;                             \
    }

#define COMMAND_HANDLER(id, code, func)                                                                  \
    if (uMsg == ::Platform::WM_COMMAND && (id) == ::Platform::LOWORD(wParam) &&                          \
        (code) == ::Platform::HIWORD(wParam)) {                                                          \
        bHandled = TRUE;                                                                                 \
        lResult = func(::Platform::HIWORD(wParam), ::Platform::LOWORD(wParam), (::Platform::HWND)lParam, bHandled); \
        if (bHandled) return TRUE;                                                                       \
    }

#define COMMAND_ID_HANDLER(id, func)                                                                     \
    if (uMsg == ::Platform::WM_COMMAND && (id) == ::Platform::LOWORD(wParam)) {                          \
        bHandled = TRUE;                                                                                 \
        lResult = func(::Platform::HIWORD(wParam), ::Platform::LOWORD(wParam), (::Platform::HWND)lParam, bHandled); \
        if (bHandled) return TRUE;                                                                       \
    }

#define COMMAND_CODE_HANDLER(code, func)                                                                 \
    if (uMsg == ::Platform::WM_COMMAND && (code) == ::Platform::HIWORD(wParam)) {                        \
        bHandled = TRUE;                                                                                 \
        lResult = func(::Platform::HIWORD(wParam), ::Platform::LOWORD(wParam), (::Platform::HWND)lParam, bHandled); \
        if (bHandled) return TRUE;                                                                       \
    }

#define COMMAND_RANGE_HANDLER(idFirst, idLast, func)                                                     \
    if (uMsg == ::Platform::WM_COMMAND &&                                                                \
        static_cast<unsigned>(::Platform::LOWORD(wParam) - (idFirst)) <= static_cast<unsigned>((idLast) - (idFirst))) { \
        bHandled = TRUE;                                                                                 \
        lResult = func(::Platform::HIWORD(wParam), ::Platform::LOWORD(wParam), (::Platform::HWND)lParam, bHandled); \
        if (bHandled) return TRUE;                                                                       \
    }

#define NOTIFY_HANDLER(id, cd, func)                                                                     \
    if (uMsg == ::Platform::WM_NOTIFY && (UINT_PTR)(id) == ((::Platform::NMHDR*)lParam)->idFrom &&      \
        (UINT)(cd) == ((::Platform::NMHDR*)lParam)->code) {                                              \
        bHandled = TRUE;                                                                                 \
        lResult = func((int)wParam, (::Platform::NMHDR*)lParam, bHandled);                               \
        if (bHandled) return TRUE;                                                                       \
    }

#define NOTIFY_ID_HANDLER(id, func)                                                                      \
    if (uMsg == ::Platform::WM_NOTIFY && (UINT_PTR)(id) == ((::Platform::NMHDR*)lParam)->idFrom) {      \
        bHandled = TRUE;                                                                                 \
        lResult = func((int)wParam, (::Platform::NMHDR*)lParam, bHandled);                               \
        if (bHandled) return TRUE;                                                                       \
    }

#define NOTIFY_CODE_HANDLER(cd, func)                                                                    \
    if (uMsg == ::Platform::WM_NOTIFY && (UINT)(cd) == ((::Platform::NMHDR*)lParam)->code) {            \
        bHandled = TRUE;                                                                                 \
        lResult = func((int)wParam, (::Platform::NMHDR*)lParam, bHandled);                               \
        if (bHandled) return TRUE;                                                                       \
    }

#define CHAIN_MSG_MAP(theChainClass)                                                     \
    {                                                                                    \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult))    \
            return TRUE;                                                                 \
    }

#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                             \
    {                                                                                    \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult))  \
            return TRUE;                                                                 \
    }

#define REFLECT_NOTIFICATIONS()                                               \
    {                                                                         \
        bHandled = TRUE;                                                      \
        lResult = this->ReflectNotifications(uMsg, wParam, lParam, bHandled); \
        if (bHandled) return TRUE;                                            \
    }

#define DEFAULT_REFLECTION_HANDLER()                                                              \
    if (::Platform::CWindowImplRoot::DefaultReflectionHandler(hWnd, uMsg, wParam, lParam, lResult)) \
        return TRUE;

#define END_MSG_MAP() \
    break;            \
    default:          \
        break;        \
    }                 \
    return FALSE;     \
    }

}  // namespace Platform
