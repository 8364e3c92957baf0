// Journeys of the desk around the trading screen: the lock and its window manners.
#include <gtest/gtest.h>

#include "Desk.h"
#include "Trader.h"
#include "app/shell/AutoLock.h"
#include "app/shell/VxManager.h"
#include "platform/ui/TestSupport.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;

TEST(Desk, TheLockHidesTheScreenUntilTheLoginPasswordAndKeepsTheWindowAsItWas) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        HWND frame = trader.MainFrame();
        Testing::MaximizeFromTitleBar(frame);
        trader.Wait(300);
        ASSERT_TRUE(IsZoomed(frame));
        bool locked = false;
        trader.WhenDialog([&](HWND lock) {
            locked = true;
            EXPECT_EQ(Trader::Text(lock), "锁定屏幕");
            EXPECT_FALSE(IsWindowVisible(frame)) << "the trading screen shows while locked";
            EXPECT_EQ(Testing::DesktopOwner(lock), frame) << "the lock box is not kept above the program";
            // A click on the trading screen does not reach it, and the keyboard stays here.
            trader.ClickAt(frame, 200, 200);
            EXPECT_TRUE(IsChild(lock, GetFocus()) || GetFocus() == lock);
            HWND password = GetDlgItem(lock, CDialogAutoLock::IDC_LOCK_PASSWORD);
            trader.TypeInto(password, "000000");
            trader.ClickButton(lock, "解除锁定");
            ASSERT_FALSE(trader.Boxes().empty());
            EXPECT_EQ(trader.Boxes().back().text, "您输入的密码有误！");
            trader.TypeInto(password, "123456");
            trader.ClickButton(lock, "解除锁定");
        });
        trader.ChooseMenu({"系统", "锁定软件"});
        EXPECT_TRUE(locked) << "no lock box";
        EXPECT_TRUE(IsWindowVisible(frame));
        EXPECT_FALSE(IsIconic(frame));
        EXPECT_TRUE(IsZoomed(frame)) << "the trading screen came back at its normal size";
        trader.Quit();
    }));
}

}  // namespace
