// The whole terminal as the trader sees it: the program's icon and its one name on the
// frame and the About box.
#include <gtest/gtest.h>

#include <string>

#include "TerminalFixture.h"
#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/TestSupport.h"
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

}  // namespace
}  // namespace TerminalTest
