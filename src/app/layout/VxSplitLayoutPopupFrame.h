// The popped-out pane frame: one floating top-level window that hosts at most one
// pane taken out of the docked arrangement. It remembers the arrangement from before
// the pop-out; closing it (or double-clicking its caption band) puts that arrangement
// back and has the layout rebuilt, which docks the pane again. Its caption band offers
// the "窗口置顶" (keep on top) button, and the hosted pane's fast key becomes a hot key
// that brings the frame to the front.
#pragma once

#include "app/layout/CaptionButton.h"
#include "datatype/MultiKey.h"
#include "settings/SplitterLayoutInfo.h"

class CVxSplitLayout;

// Asks the frame to host a view: wParam the view, lParam MAKELPARAM(x, y) in screen
// coordinates, (-1, -1) to keep its place on the screen.
constexpr Platform::UINT WM_POPOUT_VIEW = Platform::WM_USER + 2;
// The frame's hot key id.
constexpr int HOTKEY_POPUP_FRAME = 1023;
// The keep-on-top button's command.
constexpr int ID_POPFRAME_TOPMOST = 1126;

class CVxSplitLayoutPopupFrame
    : public Platform::CWindowImpl<CVxSplitLayoutPopupFrame, Platform::CWindow, Platform::CFrameWinTraits>,
      public CCaptionButton {
public:
    // Double clicks are asked for: the caption band is client area here.
    DECLARE_WND_CLASS_EX("VxSplitLayoutPopupFrame", ::Platform::CS_DBLCLKS, ::Platform::COLOR_WINDOW)

    explicit CVxSplitLayoutPopupFrame(CVxSplitLayout* layout) : m_pLayout(layout) {}
    ~CVxSplitLayoutPopupFrame() override;

    // Creates the hidden frame, kept on top when asked.
    // Created hidden, owned by the main frame: the desktop keeps it above the trading
    // screen and shows it as one of its windows, not as a window of its own.
    Platform::HWND CreateFrame(bool topMost, Platform::HWND mainFrame);

    Platform::HWND GetHostedView() const { return m_hWndClient; }
    const CSplitterLayoutInfo& GetSavedLayout() const { return m_SavedLayout; }
    // Makes the key (when set) the frame's hot key, in place of the previous one.
    void RegisterPaneHotKey(const VxDataType::CMultiKey& key);
    // Writes the saved arrangement into the settings and has the layout rebuilt.
    void RestoreLayout();
    // The rebuild's hand-back: the hosted view, hidden, goes to newParent, the frame
    // hides and the hot key is released.
    void TakeViewBack(Platform::HWND newParent);
    // While the terminal is locked the frame and its hot key are put away.
    void SetLocked(bool locked);

    BEGIN_MSG_MAP(CVxSplitLayoutPopupFrame)
        CHAIN_MSG_MAP(CCaptionButton)
        MESSAGE_HANDLER(::Platform::WM_GETMINMAXINFO, OnGetMinMaxInfo)
        MESSAGE_HANDLER(::Platform::WM_CREATE, OnCreate)
        MESSAGE_HANDLER(::Platform::WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(::Platform::WM_CLOSE, OnClose)
        MESSAGE_HANDLER(::Platform::WM_LBUTTONDBLCLK, OnCaptionDoubleClick)
        MESSAGE_HANDLER(::Platform::WM_MOUSEWHEEL, OnMouseWheel)
        MESSAGE_HANDLER(WM_POPOUT_VIEW, OnPopOutView)
        COMMAND_ID_HANDLER(ID_POPFRAME_TOPMOST, OnTopMostCommand)
        MESSAGE_HANDLER(::Platform::WM_HOTKEY, OnHotKey)
        MESSAGE_HANDLER(::Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(::Platform::WM_PAINT, OnPaint)
    END_MSG_MAP()

private:
    Platform::HWND CaptionHost() const override { return m_hWnd; }
    // Hosts a view (the handler of WM_POPOUT_VIEW); always 1.
    Platform::LRESULT HostView(Platform::HWND view, Platform::LPARAM position);
    void BringToFront();
    // The hosted view fills the client area below the caption band.
    void UpdateLayout();

    Platform::LRESULT OnGetMinMaxInfo(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnCreate(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnDestroy(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&) { return 1; }
    Platform::LRESULT OnClose(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnCaptionDoubleClick(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnMouseWheel(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnPopOutView(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnTopMostCommand(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnHotKey(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnPaint(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);

    CVxSplitLayout* m_pLayout;
    CSplitterLayoutInfo m_SavedLayout;
    Platform::HWND m_hWndClient = 0;   // the hosted view
    VxDataType::CMultiKey m_HotKey;    // the hosted pane's fast key
    bool m_bLocked = false;
};
