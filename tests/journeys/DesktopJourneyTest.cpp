// Journeys of the terminal on a trader's own desktop: title bars as the program set them,
// the menus worked by keyboard alone (Alt with a menu's access key, F10, the arrows and
// Enter), "最小化到托盘" on a desktop without a system tray, a second start on the same
// user folder, and a window stored on a larger screen or at another scale fitting the
// screen, the frame a window manager draws included.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "Desk.h"
#include "TestSupport.h"
#include "Trader.h"
#include "XHand.h"
#include "app/shell/CommandBar.h"
#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogChangePassword.h"
#include "options/DialogOption.h"
#include "platform/ui/Window.h"
#include "settings/Config.h"
#include "settings/ProductName.h"
#include "settings/UserFolder.h"

namespace {

using namespace Journey;
using namespace Platform;
namespace fs = std::filesystem;

// The desktop's title bars read what the program set, with no name added: after a
// broker's title, which names the product, the product stands there once.
TEST(Desktop, TitleBarsShowTheProductOnce) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        HWND login = trader.LoginDialog();
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(login) != FALSE; }));
        EXPECT_EQ(Testing::DesktopTitle(login), GetWindowText(login));
        trader.LogIn();
        HWND frame = trader.MainFrame();
        const std::string title = Testing::DesktopTitle(frame);
        EXPECT_EQ(title, GetWindowText(frame));
        const std::string product = Utility::kProductName;
        EXPECT_NE(title.find(product), std::string::npos) << title;
        EXPECT_EQ(title.find(product), title.rfind(product)) << title;
        trader.Quit();
    }));
}

TEST(Desktop, TheMenusAnswerTheirAccessKeysAndF10) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        HWND frame = trader.MainFrame();
        HWND options = trader.App().m_pDlgOption->m_hWnd;
        HWND password = trader.App().m_pDlgChangePassword->m_hWnd;
        ASSERT_FALSE(IsWindowVisible(options));

        // Alt+O opens 选项; Up comes round to its last item, 选项设置; Enter runs it.
        trader.PressInMenus({{VK_UP, 0}, {VK_RETURN, 0}});
        trader.Press('O', MOD_ALT, frame);
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(options) != FALSE; }, 5000)) << "选项设置 did not open";
        trader.ClickButton(options, "取消");

        // F10 opens the first menu, 系统; Right goes on to 银期转账 and Left back; the
        // item's own access key P chooses 修改密码.
        ASSERT_FALSE(IsWindowVisible(password));
        trader.PressInMenus({{VK_RIGHT, 0}, {VK_LEFT, 0}, {'P', 0}});
        trader.Press(VK_F10, 0, frame);
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(password) != FALSE; }, 5000)) << "修改密码 did not open";
        trader.ClickButton(password, "取消");

        // Esc closes a menu without a command.
        trader.PressInMenus({{VK_ESCAPE, 0}});
        trader.Press('F', MOD_ALT, frame);
        ASSERT_TRUE(trader.WaitFor([&] { return !trader.PressingInMenus(); }, 15000)) << "no menu took the Esc";
        trader.HandleQueued();  // a command the menu gave would have been handled
        EXPECT_FALSE(IsWindowVisible(options) || IsWindowVisible(password));
        trader.Quit();
    }));
}

TEST(Desktop, MinimizingToTheTrayWithoutATrayMinimizesAsUsual) {
    Desk desk;  // Xvfb: a desktop without a system tray, as stock GNOME
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        HWND options = trader.OpenOptions({"显示", "常规"});
        HWND page = trader.App().m_pDlgOption->GetCurrentPage()->GetPageWindow();
        trader.ClickButton(page, "最小化到托盘");
        trader.ClickButton(options, "确定");
        HWND frame = trader.MainFrame();
        Testing::MinimizeFromTitleBar(frame);
        EXPECT_TRUE(trader.WaitFor([&] { return IsIconic(frame) != FALSE; }, 5000))
            << "minimized, so the desktop's task list brings it back";
        EXPECT_TRUE(IsWindowVisible(frame)) << "not hidden with nothing to bring it back";
        ShowWindow(frame, SW_RESTORE);  // as the task list does
        EXPECT_TRUE(trader.WaitFor([&] { return !IsIconic(frame); }, 5000));
        trader.Quit();
    }));
}

// The files a terminal writes in its user folder, with the time each was last written.
std::map<std::string, fs::file_time_type> UserFiles(const Desk& desk) {
    std::map<std::string, fs::file_time_type> files;
    for (const char* name : {"config.xml", "skin.xml", "datas.xml"}) {
        std::error_code ec;
        const auto written = fs::last_write_time(desk.UserFile(name), ec);
        if (!ec) files[name] = written;
    }
    return files;
}

TEST(Desktop, ASecondStartOnTheSameUserFolderBringsTheRunningTerminalForward) {
    Desk desk;
    // The program beside the shipped files, as installed: its user folder is the desk's.
    fs::copy_file(VX_TERMINAL_PROGRAM, desk.ProgramFolder() + "/vxterminal");
    // A first session leaves the user's files, so that their rewriting would show.
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        trader.Quit();
    }));
    ASSERT_EQ(UserFiles(desk).size(), 3u);
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        HWND frame = trader.MainFrame();
        Testing::MinimizeFromTitleBar(frame);
        ASSERT_TRUE(trader.WaitFor([&] { return IsIconic(frame) != FALSE; }, 5000));
        // The running terminal keeps its own changed settings as it goes: written now (its
        // door's thread done with them), they leave nothing for it to write while the
        // second one starts.
        trader.App().KeepChangedSettings();
        ASSERT_TRUE(CConfig::GetInstance().Files().Flush(10));
        const auto before = UserFiles(desk);

        // Started again from the desktop (the same user, the same folders).
        const Desk::CommandOutput second = desk.StartAgain(60);
        EXPECT_EQ(second.status, 0) << "the second start did not give way: " << second.text;
        EXPECT_NE(second.text.find(std::string(Utility::kProductName) + "已在运行"), std::string::npos) << second.text;
        EXPECT_TRUE(trader.WaitFor([&] { return !IsIconic(frame) && IsWindowVisible(frame); }, 5000))
            << "the running terminal did not come forward";
        EXPECT_EQ(UserFiles(desk), before) << "the second start wrote the first one's files";
        trader.Quit();
    }));
}

// Whether the window lies wholly inside the area.
::testing::AssertionResult Inside(HWND window, const RECT& area, const std::string& name) {
    RECT rc{};
    GetWindowRect(window, &rc);
    if (rc.left >= area.left && rc.top >= area.top && rc.right <= area.right && rc.bottom <= area.bottom && rc.right > rc.left)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " at " << rc.left << "," << rc.top << " " << rc.right - rc.left << "x"
                                         << rc.bottom - rc.top << ", the screen's work area " << area.right - area.left
                                         << "x" << area.bottom - area.top;
}

TEST(Desktop, AWindowSavedAtOneScaleFitsTheScreenAtAnother) {
    Desk desk;  // a screen of 1600 by 1000
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        Testing::RestoreFromTitleBar(trader.MainFrame());  // from maximized to its size of 1280 by 800
        EXPECT_TRUE(trader.WaitFor([&] { return !IsZoomed(trader.MainFrame()); }, 5000));
        trader.Quit();
    }));
    // The same screen at twice the scale: 800 by 500 of the program's units.
    desk.SetTerminalEnvironment("QT_SCALE_FACTOR", "2");
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        RECT area{};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
        EXPECT_EQ(area.right - area.left, 800);
        EXPECT_TRUE(Inside(trader.MainFrame(), area, "the main window"));
        EXPECT_TRUE(Inside(trader.App().m_pMainFrame->GetCommandBar().m_hWnd, area, "the menu"));
        for (const char* pane : {"资金账户", "标准下单板"}) EXPECT_TRUE(Inside(trader.App().PaneWindow(pane), area, pane));
        trader.Quit();
    }));
}

// A window a larger screen left at 1500 by 950 (not maximized), started on a screen of 1024
// by 768 whose window manager frames it: the window with its frame, the title bar
// included, lies inside the screen's work area (under icewm, above its task bar).
using DesktopSmallScreen = UnderEachWindowManager;
TEST_P(DesktopSmallScreen, AWindowStoredLargerThanTheScreenFitsItFrameAndAll) {
    Desk::Options options = WithWindowManager(GetParam());
    options.screen = "1024x768";
    Desk desk(options);
    ASSERT_TRUE(desk.ChangeSettings({{"<m_MainFrameWidth>1280<", "<m_MainFrameWidth>1500<"},
                                     {"<m_MainFrameHeight>800<", "<m_MainFrameHeight>950<"},
                                     {"<m_bMaximized>1<", "<m_bMaximized>0<"}}));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        XHand hand(trader);
        hand.LogIn();
        RECT area{}, window{}, framed{};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
        EXPECT_EQ(area.right - area.left, 1024);
        // Once the manager has framed it (its title bar above the window) and it has settled.
        const bool inside = trader.WaitFor([&] {
            GetWindowRect(trader.MainFrame(), &window);
            framed = Testing::WindowFrameRect(trader.MainFrame());
            return framed.top < window.top && framed.left >= area.left && framed.top >= area.top &&
                   framed.right <= area.right && framed.bottom <= area.bottom;
        }, 10000);
        EXPECT_TRUE(inside) << "the framed window at " << framed.left << "," << framed.top << " "
                            << framed.right - framed.left << "x" << framed.bottom - framed.top << " (the window at "
                            << window.left << "," << window.top << "), the screen's work area "
                            << area.right - area.left << "x" << area.bottom - area.top;
        hand.Quit();
    }));
}

INSTANTIATE_TEST_SUITE_P(, DesktopSmallScreen, OpenboxAndIcewm(), NameOfParam);

}  // namespace
