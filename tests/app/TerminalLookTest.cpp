// The whole terminal as the trader sees it: the program's icon and its one name on the
// frame and the About box, the command bar's group tabs, and Ctrl+L from every window.
#include <gtest/gtest.h>

#include <string>

#include "TerminalFixture.h"
#include "app/docking/DotNetButtonTabCtrl.h"
#include "app/layout/VxSplitLayout.h"
#include "app/layout/VxSplitLayoutPopupFrame.h"
#include "app/shell/CommandBar.h"
#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/TestSupport.h"
#include "settings/Config.h"
#include "settings/ProductName.h"

namespace TerminalTest {
namespace {

// The frame and the About box show the program's icon and its one name.
TEST_F(Terminal, TheProgramsIconAndNameOnTheFrameAndTheAboutBox) {
    CVxManager manager;
    manager.CreateObjects();
    ASSERT_TRUE(manager.CreateWindows());
    CMainFrame& frame = *manager.m_pMainFrame;
    EXPECT_EQ(frame.GetWindowText(), Utility::kProductName);
    EXPECT_NE(frame.SendMessage(WM_GETICON, ICON_SMALL), 0);
    EXPECT_NE(frame.SendMessage(WM_GETICON, ICON_BIG), 0);

    std::string caption;
    bool icon = false, picture = false;
    SetModalDialogHook([&](HWND dlg) {
        caption = GetWindowText(dlg);
        icon = SendMessage(dlg, WM_GETICON, ICON_SMALL, 0) != 0 && SendMessage(dlg, WM_GETICON, ICON_BIG, 0) != 0;
        HBITMAP shown = reinterpret_cast<HBITMAP>(SendDlgItemMessage(dlg, 1241, STM_GETIMAGE, IMAGE_BITMAP, 0));
        SIZE size{};
        picture = shown && GetBitmapSize(shown, &size) && size.cx == 32;
        Testing::ClickCenter(GetDlgItem(dlg, IDOK));
    });
    frame.SendMessage(WM_COMMAND, 57664, 0);
    SetModalDialogHook(nullptr);
    EXPECT_EQ(caption, std::string("关于 ") + Utility::kProductName);
    EXPECT_TRUE(icon);
    EXPECT_TRUE(picture) << "the About box shows the program's icon";
}

// The command bar's group tabs: one per group, the current one framed with its name in
// bold, every name shown whole; a click makes that group current, the tab's tip says so.
TEST_F(Terminal, CommandBarGroupTabsShowTheCurrentGroupInBold) {
    CVxManager manager;
    manager.CreateObjects();
    ASSERT_TRUE(manager.CreateWindows());
    CMainFrame& frame = *manager.m_pMainFrame;
    CConfig& config = CConfig::GetInstance();
    config.m_CustomInstruments = VxDataType::CVxCustomInstrumentList();
    for (const char* name : {"自选一组", "自选二组"}) {
        VxDataType::CVxStructCustomInstrument group;
        group.GroupName = name;
        config.m_CustomInstruments.Set(group);
    }
    config.m_CurrentCustomGroup = "自选一组";
    frame.ShowMainWindow(SW_SHOWNORMAL);
    ASSERT_TRUE(Testing::PumpUntil([&] { return frame.IsWindowVisible(); }, 5000));
    CVxCommandBarCtrl& bar = frame.GetCommandBar();
    CSettingsChangeFlags groups;
    groups.bCustomInstruments = true;
    bar.ApplySettings(&groups);
    DockSplitTab::CDotNetButtonTabCtrl& tabs = bar.GetGroupTabs();
    ASSERT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(tabs.GetCurSel(), 0);

    // The dark pixels of a tab's name: more in bold.
    auto ink = [&](int index) {
        RECT rc{};
        tabs.GetItemRect(index, rc);
        HBITMAP picture = Testing::CaptureWindow(tabs);
        int n = 0;
        for (int x = rc.left + 1; x < rc.right - 1; ++x) {
            for (int y = rc.top + 1; y < rc.bottom - 1; ++y) {
                const COLORREF c = GetBitmapPixel(picture, x, y);
                n += GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 110;
            }
        }
        DeleteObject(picture);
        return n;
    };
    const int firstBold = ink(0), secondPlain = ink(1);
    RECT second{};
    tabs.GetItemRect(1, second);
    EXPECT_EQ(Testing::HoverForToolTip(tabs, (second.left + second.right) / 2, (second.top + second.bottom) / 2),
              "单击切换到自选二组");
    Testing::Click(tabs, (second.left + second.right) / 2, (second.top + second.bottom) / 2);
    EXPECT_EQ(config.m_CurrentCustomGroup, "自选二组");
    EXPECT_EQ(tabs.GetCurSel(), 1);
    const int firstPlain = ink(0), secondBold = ink(1);
    EXPECT_GT(firstBold, firstPlain * 5 / 4) << "the current group's name is bold";
    EXPECT_GT(secondBold, secondPlain * 5 / 4);

    // Both names fit whole: the strip is as wide as the tabs need with either one bold.
    RECT strip{}, last{};
    tabs.GetClientRect(&strip);
    tabs.GetItemRect(1, last);
    EXPECT_LE(last.right, strip.right);
    EXPECT_EQ(tabs.GetWholeWidth(), strip.right);
}


// Ctrl+L locks the terminal wherever the keyboard is: in the main window, in a window it
// owns, and in the popped-out pane frame, which is no window of the main frame's.
TEST_F(Terminal, CtrlLLocksFromEveryWindowOfTheProgram) {
    CVxManager manager;
    manager.RegisterMessageLoop();
    manager.CreateObjects();
    ASSERT_TRUE(manager.CreateWindows());
    CMainFrame& frame = *manager.m_pMainFrame;
    frame.ShowMainWindow(SW_SHOWNORMAL);
    ASSERT_TRUE(Testing::PumpUntil([&] { return frame.IsWindowVisible(); }, 5000));
    int locks = 0;
    SetModalDialogHook([&](HWND dlg) {
        ++locks;
        Testing::ClickCenter(GetDlgItem(dlg, IDOK));  // no login: the empty password unlocks
    });
    const HWND panel = manager.PaneWindow("标准下单板");
    Testing::PressKey(frame.GetCommandBar(), 'L', MOD_CONTROL);
    EXPECT_EQ(locks, 1) << "from the main window";
    manager.m_pSplitLayout->PopOutView(panel, -1, -1);
    CVxSplitLayoutPopupFrame* popped = manager.m_pSplitLayout->GetPopupFrame();
    ASSERT_TRUE(Testing::PumpUntil([&] { return popped->GetHostedView() == panel && popped->IsWindowVisible(); }));
    Testing::PressKey(panel, 'L', MOD_CONTROL);
    EXPECT_EQ(locks, 2) << "from the popped-out pane";
    SetModalDialogHook(nullptr);
    manager.m_pSplitLayout->ApplyLayout();
}

}  // namespace
}  // namespace TerminalTest
