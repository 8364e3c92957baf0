// The tab strip of a docking pane: the flat-look tab control whose items carry a
// client view, its owner's name for it and two flags; a press on a tab starts the tab
// drag, a modal mouse loop that reports to the pane's listener.
#pragma once

#include <string>

#include "app/docking/CallBackListener.h"
#include "app/docking/DotNetTabCtrl.h"

namespace DockSplitTab {

class TabControlItem : public CCustomTabItem {
public:
    enum : int {
        FlagPopOut = 0x01,     // the strip shows the pop-out button while this tab is selected
        FlagHideStrip = 0x02,  // the strip is hidden while this is the pane's only tab
    };

    TabControlItem(Platform::HWND view, const std::string& name, int flags) : m_hWndView(view), m_sName(name), m_nFlags(flags) {}

    Platform::HWND GetClientView() const { return m_hWndView; }
    const std::string& GetName() const { return m_sName; }
    int GetFlags() const { return m_nFlags; }
    void SetFlags(int flags) { m_nFlags = flags; }

private:
    Platform::HWND m_hWndView;
    std::string m_sName;
    int m_nFlags;
};

class TabControl : public CDotNetTabCtrlImpl {
public:
    DECLARE_WND_CLASS_EX("DockSplitTab::TabControl",
                         ::Platform::CS_HREDRAW | ::Platform::CS_VREDRAW | ::Platform::CS_DBLCLKS,
                         ::Platform::COLOR_WINDOW)

    void SetListener(CallBackListener* listener) { m_pListener = listener; }
    TabControlItem* GetItem(int index) const { return static_cast<TabControlItem*>(CCustomTabCtrl::GetItem(index)); }
    // The index of the view's tab, -1 when it has none here.
    int FindView(Platform::HWND view) const;

    int GetStripHeight() const { return m_nStripHeight; }
    void SetStripHeight(int height) { m_nStripHeight = height; }
    int GetFullStripHeight() const { return m_nFullStripHeight; }
    void SetFullStripHeight(int height) { m_nFullStripHeight = height; }

    BEGIN_MSG_MAP(TabControl)
        MESSAGE_HANDLER(::Platform::WM_CONTEXTMENU, OnContextMenu)
        MESSAGE_HANDLER(::Platform::WM_LBUTTONDOWN, OnTabLButtonDown)
        CHAIN_MSG_MAP(CCustomTabCtrl)
    END_MSG_MAP()

protected:
    const Platform::CWndClassInfo& GetLookClassInfo() const override { return GetWndClassInfo(); }

    Platform::LRESULT OnContextMenu(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnTabLButtonDown(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);

    CallBackListener* m_pListener = nullptr;
    int m_nStripHeight = 0;
    int m_nFullStripHeight = 0;
};

// The tab drag: when the listener allows docking and the pointer leaves the drag
// distance, the strip captures the mouse and reports begin, moves and the drop (or an
// abort) to the listener until the button is released or a key other than Shift and
// Ctrl is pressed. screenPt is the press point.
void RunTabDrag(CallBackListener* listener, Platform::HWND strip, Platform::HWND view, Platform::POINT screenPt);

}  // namespace DockSplitTab
