// The button look of the tab control, used by the main window's command bar: system
// colours, a framed selected button, separators, no strip or scroll buttons. It keeps
// the window that had the focus before it, so that its owner can hand the focus back.
#pragma once

#include "app/docking/CustomTabCtrl.h"

namespace DockSplitTab {

class CDotNetButtonTabCtrl : public CCustomTabCtrl {
public:
    DECLARE_WND_CLASS_EX("WTL_DotNetButtonTabCtrl",
                         ::Platform::CS_HREDRAW | ::Platform::CS_VREDRAW | ::Platform::CS_DBLCLKS,
                         ::Platform::COLOR_WINDOW)

    // Inserts the item (owned from then on); selects it only when asked, or when it is
    // the only one.
    int InsertItem(int index, CCustomTabItem* item, bool select) { return InsertItemImpl(index, item, select); }

    Platform::HWND GetPrevFocusWindow() const { return m_hWndPrevFocus; }
    void ClearPrevFocusWindow() { m_hWndPrevFocus = 0; }

    BEGIN_MSG_MAP(CDotNetButtonTabCtrl)
        MESSAGE_HANDLER(::Platform::WM_SETFOCUS, OnSetFocus)
        CHAIN_MSG_MAP(CCustomTabCtrl)
    END_MSG_MAP()

protected:
    const Platform::CWndClassInfo& GetLookClassInfo() const override { return GetWndClassInfo(); }
    void OnLookSettingChange() override;
    void DoUpdateLayout() override;
    void InitializeDrawStruct(TabCustomDraw& cd) override;
    void DrawBackground(const Platform::RECT& rcClient, const Platform::RECT& rcPaint, TabCustomDraw& cd) override;
    void DrawItem(TabCustomDraw& cd) override;

    Platform::LRESULT OnSetFocus(Platform::UINT, Platform::WPARAM wParam, Platform::LPARAM, Platform::BOOL& bHandled) {
        m_hWndPrevFocus = static_cast<Platform::HWND>(wParam);
        bHandled = FALSE;
        return 0;
    }

    Platform::HBRUSH m_hbrBackground = nullptr;  // the system's, never freed
    Platform::HWND m_hWndPrevFocus = 0;
};

}  // namespace DockSplitTab
