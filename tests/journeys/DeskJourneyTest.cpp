// Journeys of the desk around the trading screen: the lock and its window manners.
#include <gtest/gtest.h>

#include <filesystem>

#include "Desk.h"
#include "TestSupport.h"
#include "Trader.h"
#include "app/shell/AutoLock.h"
#include "app/shell/VxManager.h"
#include "options/DialogOption.h"
#include "platform/ui/Controls.h"
#include "views/ViewOrderAlive.h"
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
        ASSERT_TRUE(trader.WaitFor([&] { return IsZoomed(frame) != FALSE; }, 5000));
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
        EXPECT_TRUE(trader.WaitFor([&] { return locked; }, 10000)) << "no lock box";
        EXPECT_TRUE(IsWindowVisible(frame));
        EXPECT_FALSE(IsIconic(frame));
        EXPECT_TRUE(IsZoomed(frame)) << "the trading screen came back at its normal size";
        trader.Quit();
    }));
}

// The desktop logs out while the trader is away and the screen locked: the terminal ends
// as its exit ends it, and the next day's start shows the trading screen as it was left.
TEST(Desk, ALogoutWhileTheScreenIsLockedEndsTheTerminalAsItsExitDoes) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        HWND frame = trader.MainFrame();
        Testing::MaximizeFromTitleBar(frame);
        ASSERT_TRUE(trader.WaitFor([&] { return IsZoomed(frame) != FALSE; }, 5000));
        bool locked = false;
        trader.WhenDialog([&](HWND) {
            locked = true;
            trader.AskDesk("EndSession");
            EXPECT_TRUE(trader.WaitFor([&] { return !IsWindow(frame); }, 10000)) << "the terminal did not end";
        });
        trader.ChooseMenu({"系统", "锁定软件"});
        EXPECT_TRUE(locked);
        EXPECT_TRUE(trader.Boxes().empty()) << "somebody was asked: " << trader.Boxes().front().text;
    }));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        EXPECT_TRUE(IsZoomed(trader.MainFrame())) << "the trading screen was not kept as it was";
        trader.Quit();
    }));
}

// A setting changed in the options takes effect at once and is there after a restart.
TEST(Desk, ASettingChangedInTheOptionsTakesEffectAndIsKept) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        trader.ShowPane("未成交单");
        HWND working = trader.App().m_pViewOrderAlive->m_hWnd;
        ASSERT_TRUE(IsWindowVisible(GetDlgItem(working, 3502)));
        HWND options = trader.OpenOptions({"撤单及改单", "常规"});
        HWND hide = Trader::FindChildByText(options, "隐藏撤单按钮");
        ASSERT_NE(hide, 0) << "the page did not show";
        EXPECT_EQ(SendMessage(hide, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        trader.Click(hide);
        EXPECT_EQ(SendMessage(hide, BM_GETCHECK, 0, 0), BST_CHECKED) << "the click did not tick the box";
        trader.ClickButton(options, "确定");
        EXPECT_FALSE(IsWindowVisible(options));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(working, 3502))) << "the cancel button is still shown";
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(working, 3503)));
        trader.Quit();
    }));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        trader.ShowPane("未成交单");
        HWND working = trader.App().m_pViewOrderAlive->m_hWnd;
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(working, 3502))) << "the setting was not kept";
        HWND options = trader.OpenOptions({"撤单及改单", "常规"});
        HWND hide = Trader::FindChildByText(options, "隐藏撤单按钮");
        ASSERT_NE(hide, 0);
        EXPECT_EQ(SendMessage(hide, BM_GETCHECK, 0, 0), BST_CHECKED);
        trader.ClickButton(options, "取消");
        trader.Quit();
    }));
}

// An uninstall while the terminal runs removes its program folder, the windows' templates
// with it: 选项设置 still opens, each page whole.
TEST(Desk, TheOptionsShowWholeAfterTheProgramFolderWentWhileTheTerminalRuns) {
    Desk desk;
    const std::string templates = desk.ProgramFolder() + "/ui/dialogs";
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        std::error_code ec;
        std::filesystem::remove_all(templates, ec);
        ASSERT_FALSE(std::filesystem::exists(templates)) << ec.message();
        const struct {
            std::vector<std::string> page;
            const char* control;
        } pages[] = {{{"撤单及改单", "常规"}, "隐藏撤单按钮"},
                     {{"显示", "常规"}, "最小化到托盘"},
                     {{"下单", "键盘快速下单"}, "启用键盘快速下单"},
                     {{"下单", "自动止损"}, "增加"}};
        HWND options = trader.OpenOptions(pages[0].page);
        ASSERT_TRUE(IsWindowVisible(options)) << "选项设置 did not open";
        for (const auto& p : pages) {
            trader.ChooseInTree(GetDlgItem(options, 1152), p.page);
            const Option::CVxOptionPageBase* current = trader.App().m_pDlgOption->GetCurrentPage();
            const HWND page = current ? current->GetPageWindow() : 0;
            EXPECT_TRUE(page && Trader::FindChildByText(page, p.control)) << p.page[0] << "/" << p.page[1] << " shows blank";
        }
        trader.ClickButton(options, "取消");
        trader.Quit();
    }));
}

}  // namespace
