// Journeys of the trading screen's windows on desktops with a window manager, under openbox
// and under icewm, worked only through the X server: the screen minimised from the window
// manager stays off the screen and comes back as it was with the windows it owns, also
// into the tray and out of it, and under herbstluftwm, which minimises only the window it
// is asked to, the windows it owns go and come back with it too; the lock leaves no other
// window of the program on the screen and gives each back after; a pane dropped at the
// edge of the screen floats wholly on it.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>

#include <string>
#include <utility>
#include <vector>

#include "Desk.h"
#include "TestSupport.h"
#include "Trader.h"
#include "XDesktop.h"
#include "XHand.h"
#include "app/docking/Pane.h"
#include "app/docking/SplitPane.h"
#include "app/layout/VxSplitLayout.h"
#include "app/layout/VxSplitLayoutPopupFrame.h"
#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogQuerySettlementInfo.h"
#include "dialogs/DialogTextBox.h"
#include "dialogs/DialogTransferMoney.h"
#include "options/DialogOption.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;

// The windows of the trading screen a journey opens: the notices of the log-in and
// 历史结算结果查询, opened from its menu by keys.
std::vector<std::pair<HWND, std::string>> OpenTheScreensWindows(Trader& trader, XHand& hand) {
    CVxManager& app = trader.App();
    const std::vector<std::pair<HWND, std::string>> windows = {{app.m_pDlgTextBox->m_hWnd, "通知"},
                                                               {app.m_pDlgHTML->m_hWnd, "交易通知"},
                                                               {app.m_pDlgQuerySettlementInfo->m_hWnd, "历史结算结果查询"}};
    hand.ChooseInMenu(XK_f, {XK_Down, XK_Return});
    for (const auto& [window, name] : windows) {
        const HWND shown = window;
        EXPECT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(shown); }, 20000)) << name << " is not on the screen";
    }
    return windows;
}

// The list of transfers in 银期转账, shown with them.
constexpr int kTransferList = 7710;

using DesktopXWindows = UnderEachWindowManager;

// Minimised from the window manager (as its title bar's button and a task bar do), the
// trading screen stays off the screen with the windows it owns; brought back from the
// task bar it is where it was, maximised, they are above it again, and the keyboard is
// back in the one that had it (历史结算结果查询, opened last).
TEST_P(DesktopXWindows, TheTradingScreenMinimisedFromTheDesktopStaysSoAndComesBackAsItWas) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        XDesktop& x = hand.X();
        const HWND frame = trader.MainFrame();
        const xcb_window_t screen = XHand::Window(frame);
        const auto windows = OpenTheScreensWindows(trader, hand);
        XDesktop::Area before{};
        ASSERT_TRUE(x.Placed(x.TopOf(screen), before));

        x.Iconify(screen);
        const auto offTheScreen = [&] { return x.WmState(screen) == 3 && !x.Viewable(screen); };
        ASSERT_TRUE(trader.WaitFor(offTheScreen, 10000)) << "the window manager did not minimise the trading screen";
        trader.Wait(1500);  // it came back within a second
        EXPECT_TRUE(offTheScreen()) << "the trading screen came back by itself (its state " << x.WmState(screen) << ")";
        for (const auto& [window, name] : windows)
            EXPECT_FALSE(x.Viewable(XHand::Window(window))) << name << " stays on the screen without the trading screen";

        x.ActivateFromTaskBar(screen);
        EXPECT_TRUE(trader.WaitFor([&] { return x.WmState(screen) == 1 && hand.HasKeyboard(windows.back().first); }, 10000))
            << "the task bar did not bring the trading screen back, the keyboard in 历史结算结果查询: its state "
            << x.WmState(screen) << ", the active window " << x.ActiveWindow();
        XDesktop::Area after{};
        EXPECT_TRUE(trader.WaitFor([&] { return x.Placed(x.TopOf(screen), after) && after == before; }, 10000))
            << "the trading screen was at " << before.Text() << ", is at " << after.Text();
        EXPECT_TRUE(x.HasState(screen, "_NET_WM_STATE_MAXIMIZED_VERT")) << "no longer maximised";
        for (const auto& [window, name] : windows) {
            const xcb_window_t owned = XHand::Window(window);
            EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(owned) && x.StackedAbove(owned, screen); }, 10000))
                << name << " did not come back above the trading screen";
        }
        hand.Quit();
    }, GetParam()));
}

// The trader chose 最小化到托盘. Minimised from the window manager, the trading screen
// goes into the tray where the desktop has one (icewm's task bar), with the windows it
// owns, and stays there; a double click on its icon brings them back as they were, the
// keyboard in the window that had it (历史结算结果查询, opened last). Where the desktop has
// no tray (openbox) it is minimised as usual, and the task bar brings it back, the keyboard
// in that window too.
TEST_P(DesktopXWindows, MinimisedWithTheTrayChosenTheScreenGoesIntoTheTrayWhereThereIsOne) {
    Desk desk(WithWindowManager(GetParam()));
    GuideFinished(desk);
    const std::string settings = desk.UserFile("config/default.xml");
    std::string text;
    ASSERT_TRUE(ReadWholeFile(settings, text));
    const std::string off = "<m_MinimizeToTray>0<";
    ASSERT_NE(text.find(off), std::string::npos);
    text.replace(text.find(off), off.size(), "<m_MinimizeToTray>1<");
    ASSERT_TRUE(WriteFileAtomic(settings, text));
    const bool withTray = GetParam() == WindowManager::Icewm;
    EXPECT_TRUE(desk.RunTerminal([withTray](Trader& trader) {
        XHand hand(trader);
        hand.LogIn();
        XDesktop& x = hand.X();
        const HWND frame = trader.MainFrame();
        const xcb_window_t screen = XHand::Window(frame);
        const auto windows = OpenTheScreensWindows(trader, hand);
        XDesktop::Area before{};
        ASSERT_TRUE(x.Placed(x.TopOf(screen), before));
        ASSERT_EQ(QSystemTrayIcon::isSystemTrayAvailable(), withTray);

        x.Iconify(screen);
        // Into the tray the window is withdrawn from the desktop, minimised it is iconic.
        const int away = withTray ? 0 : 3;
        const auto offTheScreen = [&] { return x.WmState(screen) == away && !x.Viewable(screen); };
        ASSERT_TRUE(trader.WaitFor(offTheScreen, 10000))
            << "the trading screen's state is " << x.WmState(screen) << " (the terminal has it "
            << (IsWindowVisible(frame) ? "shown" : "hidden") << (IsIconic(frame) ? ", minimised" : "")
            << (trader.App().m_pMainFrame->IsTrayIconInstalled() ? ", its icon in the tray" : "") << ")";
        trader.Wait(1500);
        EXPECT_TRUE(offTheScreen()) << "the trading screen came back by itself (its state " << x.WmState(screen) << ")";
        for (const auto& [window, name] : windows)
            EXPECT_FALSE(x.Viewable(XHand::Window(window))) << name << " stays on the screen without the trading screen";

        if (withTray) {
            xcb_window_t inTray = 0;
            int middleX = 0, middleY = 0;
            ASSERT_TRUE(TrayIconShown(trader, hand, inTray, middleX, middleY));
            ASSERT_TRUE(hand.DoubleClickAt(inTray, middleX, middleY, "the icon in the tray"));
        } else {
            x.ActivateFromTaskBar(screen);
        }
        const HWND keyboard = windows.back().first;
        EXPECT_TRUE(trader.WaitFor([&] { return x.WmState(screen) == 1 && hand.HasKeyboard(keyboard); }, 10000))
            << "the trading screen did not come back, the keyboard in " << Trader::Text(keyboard) << ": its state "
            << x.WmState(screen) << ", the active window " << x.ActiveWindow();
        XDesktop::Area after{};
        EXPECT_TRUE(trader.WaitFor([&] { return x.Placed(x.TopOf(screen), after) && after == before; }, 10000))
            << "the trading screen was at " << before.Text() << ", is at " << after.Text();
        for (const auto& [window, name] : windows) {
            const xcb_window_t owned = XHand::Window(window);
            EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(owned) && x.StackedAbove(owned, screen); }, 10000))
                << name << " did not come back above the trading screen";
        }
        hand.Quit();
    }));
}

// The program's windows the window manager shows, by name: those of the list that are on
// the screen.
std::string OnTheScreen(XDesktop& x, const std::vector<std::pair<HWND, std::string>>& windows) {
    std::string names;
    for (const auto& [window, name] : windows)
        if (x.Viewable(XHand::Window(window))) names += " " + name;
    return names;
}

// Ctrl+L with 银期转账 (its transfers listed), 历史结算结果查询 and 选项设置 open over the
// trading screen: while locked, the lock box is the only window of the program on the
// screen, and stays in front with the keyboard when the trader clicks where 选项设置 was;
// after the unlock each window is back above the screen, and 选项设置 has the keyboard again.
TEST_P(DesktopXWindows, TheLockShowsNoOtherWindowAndGivesThemBackAfter) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        XDesktop& x = hand.X();
        CVxManager& app = trader.App();
        const HWND frame = trader.MainFrame();
        const xcb_window_t screen = XHand::Window(frame);
        auto windows = OpenTheScreensWindows(trader, hand);
        const HWND transfer = app.m_pDlgTransferMoney->m_hWnd, options = app.m_pDlgOption->m_hWnd;
        // The menus are the trading screen's: it takes the keyboard back first.
        const auto backToTheScreen = [&] {
            hand.ClickTitleBar(frame);
            ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(frame); }, 10000)) << "the trading screen took no keyboard";
        };
        backToTheScreen();
        hand.ChooseInMenu(XK_t, {XK_Return});
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(transfer); }, 10000)) << "银期转账 did not open";
        hand.ClickButton(transfer, "查询转账明细");
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(GetDlgItem(transfer, kTransferList)) != FALSE; }, 10000))
            << "no transfers listed";
        backToTheScreen();
        hand.ChooseInMenu(XK_o, {XK_Up, XK_Return});
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(options); }, 10000)) << "选项设置 did not open";
        windows.insert(windows.end(), {{transfer, "银期转账"}, {options, "选项设置"}, {frame, "the trading screen"}});
        XDesktop::Area placeOfOptions{};
        ASSERT_TRUE(x.Placed(x.TopOf(XHand::Window(options)), placeOfOptions));

        bool locked = false;
        trader.WhenDialog([&](HWND lock) {
            locked = true;
            const xcb_window_t box = XHand::Window(lock);
            EXPECT_TRUE(trader.WaitFor([&] { return OnTheScreen(x, windows).empty() && hand.HasKeyboard(lock); }, 10000))
                << "on the screen while locked:" << OnTheScreen(x, windows) << "; the active window is " << x.ActiveWindow();
            // A click where 选项设置 was reaches no window of the program.
            x.ClickAt(placeOfOptions.x + placeOfOptions.width / 2, placeOfOptions.y + placeOfOptions.height / 2);
            trader.Wait(500);
            EXPECT_EQ(OnTheScreen(x, windows), "") << "on the screen after a click while locked";
            EXPECT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(lock); }, 5000))
                << "the lock box lost the keyboard to " << x.ActiveWindow() << " (the box is " << box << ")";
            x.Type("123456");
            hand.Press(XK_Return);
        });
        hand.Press(XK_l, {XK_Control_L});
        ASSERT_TRUE(trader.WaitFor([&] { return locked && IsWindowVisible(frame); }, 10000)) << "no lock, or no unlock";
        for (const auto& [window, name] : windows) {
            const xcb_window_t shown = XHand::Window(window);
            EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(shown) && (shown == screen || x.StackedAbove(shown, screen)); },
                                       10000))
                << name << " did not come back above the trading screen";
        }
        EXPECT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(options); }, 10000))
            << "选项设置 did not get the keyboard back: the active window is " << x.ActiveWindow();
        hand.Quit();
    }, GetParam()));
}

// The standard order panel dragged out of the dock by its tab and dropped at the
// screen's right edge floats in a frame that lies wholly on the screen, its title and
// close button within reach, kept above the trading screen as one of its windows; closed
// from the desktop, it docks back where it was.
TEST_P(DesktopXWindows, APaneDroppedAtTheScreensRightEdgeIsWhollyOnTheScreen) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        XDesktop& x = hand.X();
        CVxManager& app = trader.App();
        const HWND panel = app.m_pViewOrderStand->m_hWnd;
        const XDesktop::Area area = x.WorkArea();
        HWND poppedOut = 0;
        ASSERT_TRUE(PopOutTheOrderPanel(trader, hand, area.x + area.width - 2, area.y + area.height / 2, poppedOut));
        CVxSplitLayoutPopupFrame* popped = app.m_pSplitLayout->GetPopupFrame();
        const xcb_window_t floating = XHand::Window(poppedOut);
        XDesktop::Area framed{};
        EXPECT_TRUE(trader.WaitFor([&] { return x.Placed(x.TopOf(floating), framed) && x.InWorkArea(floating); }, 10000))
            << "the floating order panel is framed at " << framed.Text() << ", the work area is " << area.Text();
        EXPECT_EQ(x.TransientFor(floating), XHand::Window(trader.MainFrame())) << "it is not the trading screen's window";

        x.CloseFromDesktop(floating);
        EXPECT_TRUE(trader.WaitFor([&] {
            DockSplitTab::SplitPane* split = app.m_pSplitLayout->GetSplitPane();
            return popped->GetHostedView() == 0 && split && split->PaneOfView(panel) && !x.Viewable(floating);
        }, 10000)) << "closed, the order panel did not dock back";
        EXPECT_TRUE(IsChild(trader.MainFrame(), panel));
        hand.Quit();
    }, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(, DesktopXWindows, OpenboxAndIcewm(), NameOfParam);

// herbstluftwm tiles the trading screen and floats the windows it owns, and minimises only
// the window it is asked to (its Alt+F makes a window fill the screen). With the notices of
// the log-in and 银期转账 open, the trading screen minimised from the task bar goes off the
// screen with them; brought back, they come back above it.
TEST(DesktopXTiledMinimised, TheWindowsTheTradingScreenOwnsGoOffTheScreenWithItAndComeBack) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        XDesktop& x = hand.X();
        CVxManager& app = trader.App();
        const HWND frame = trader.MainFrame(), transfer = app.m_pDlgTransferMoney->m_hWnd;
        const xcb_window_t screen = XHand::Window(frame);
        const std::vector<std::pair<HWND, std::string>> windows = {
            {app.m_pDlgTextBox->m_hWnd, "通知"}, {app.m_pDlgHTML->m_hWnd, "交易通知"}, {transfer, "银期转账"}};
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(frame); }, 10000)) << "the trading screen has no keyboard";
        hand.ChooseInMenu(XK_t, {XK_Return});
        for (const auto& [window, name] : windows) {
            const HWND shown = window;
            ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(shown); }, 20000)) << name << " is not on the screen";
        }
        x.Iconify(screen);
        ASSERT_TRUE(trader.WaitFor([&] { return x.WmState(screen) == 3 && !x.Viewable(screen); }, 10000))
            << "the window manager did not minimise the trading screen";
        EXPECT_TRUE(trader.WaitFor([&] { return OnTheScreen(x, windows).empty(); }, 10000))
            << "on the screen without the trading screen:" << OnTheScreen(x, windows);
        x.ActivateFromTaskBar(screen);
        EXPECT_TRUE(trader.WaitFor([&] { return x.WmState(screen) == 1 && x.Viewable(screen); }, 10000))
            << "the task bar did not bring the trading screen back: its state " << x.WmState(screen);
        for (const auto& [window, name] : windows) {
            const xcb_window_t owned = XHand::Window(window);
            EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(owned) && x.StackedAbove(owned, screen); }, 10000))
                << name << " did not come back above the trading screen";
        }
        hand.Quit();
    }, WindowManager::Herbstluftwm));
}

}  // namespace
