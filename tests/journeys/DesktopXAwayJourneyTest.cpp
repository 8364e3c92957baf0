// Journeys of the trading screen's windows put away and given back, under openbox, icewm,
// xfwm4 and i3 (the idle lock's but under xfwm4), worked only through the X server: three locks and unlocks leave the
// un-maximised screen, a popped-out pane and 银期转账 each at its place, and the keys typed
// after each unlock land in 银期转账; restored once the screen's work area shrank, every
// window lies within it. The idle lock of a terminal the trader left (minimised, in the
// tray, or behind another program) takes nothing from the program he works in, and the
// lock box is there when he comes back. A locked terminal shows nothing and takes nothing
// but the password, whatever window the keys are sent to, and wrong passwords wait. At
// twice the scale on a small screen every window of the log-in lies within the work area,
// its title and buttons on the screen.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Desk.h"
#include "TestSupport.h"
#include "Trader.h"
#include "XDesktop.h"
#include "XHand.h"
#include "XOtherProgram.h"
#include "app/shell/AutoLock.h"
#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogGuide.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogSettlementInfo.h"
#include "dialogs/DialogTextBox.h"
#include "dialogs/DialogTransferMoney.h"
#include "login/DialogLogin.h"
#include "platform/AtomicFile.h"
#include "options/DialogOption.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;

// The titles of the program's windows that the X server shows on the screen (the tray's
// icon aside), each in quotes.
std::string ShownOfTheProgram(XDesktop& x) {
    std::string names;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->internalWinId() && x.Viewable(static_cast<xcb_window_t>(top->internalWinId())) &&
            !top->inherits("QSystemTrayIconSys"))
            names += " \"" + top->windowTitle().toStdString() + "\"";
    return names;
}

using DesktopXAway = UnderEachWindowManager;

// The trading screen at its normal size (as the trader left it), the order panel popped
// out of the dock and 银期转账 open with the keyboard in its amount: three locks and unlocks
// leave each window where it was, 银期转账 with the keyboard (the window manager's active
// window and the X server's focus), which never leaves it once back, not for a moment
// (keys typed then would land in another window), and what is typed next lands in its
// amount. Then a panel takes the screen's right and bottom edge, leaving 1024 by 768:
// minimised and brought back, and locked and unlocked, every window lies within the work
// area left (icewm's task bar and the strip fvwm keeps take their own part).
TEST_P(DesktopXAway, WindowsPutAwayComeBackWhereTheyWereWithTheKeyboardAndWithinTheScreen) {
    Desk desk(WithWindowManager(GetParam()));
    GuideFinished(desk);
    ASSERT_TRUE(desk.ChangeSettings({{"<m_bMaximized>1<", "<m_bMaximized>0<"}}));
    const WindowManager manager = GetParam();
    const bool ran = desk.RunTerminal([manager](Trader& trader) {
        XHand hand(trader);
        hand.LogIn();
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        XDesktop& x = hand.X();
        CVxManager& app = trader.App();
        const HWND frame = trader.MainFrame();
        const xcb_window_t screen = XHand::Window(frame);

        // The order panel out of the dock, dropped in the middle of the screen's right half.
        const XDesktop::Area area = x.WorkArea();
        HWND popped = 0;
        ASSERT_TRUE(PopOutTheOrderPanel(trader, hand, area.x + area.width * 3 / 4, area.y + area.height / 3, popped));

        // 银期转账 from the trading screen's menu, the keyboard in its amount.
        hand.ClickTitleBar(frame);
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(frame); }, 10000)) << "the trading screen took no keyboard";
        ASSERT_TRUE(OpenTheTransferAtItsAmount(trader, hand));
        const HWND transfer = app.m_pDlgTransferMoney->m_hWnd;
        const HWND amount = GetDlgItem(transfer, kTransferAmount);
        hand.TypeOver("100");
        ASSERT_TRUE(hand.Reads(amount, "100"));

        const std::vector<std::pair<HWND, std::string>> windows = {
            {frame, "the trading screen"}, {popped, "the order panel"}, {transfer, "银期转账"}};
        // Where each is once the window manager has placed it (i3 tiles the screen anew as
        // the pane pops out). One the window manager placed partly off the work area (i3
        // does, floating the pane) comes back within it, and stays there.
        trader.Wait(500);
        std::vector<XDesktop::Area> places;
        std::vector<bool> within;
        for (const auto& entry : windows) {
            places.push_back(FramedAt(x, entry.first));
            within.push_back(x.InWorkArea(XHand::Window(entry.first)));
        }
        const auto moved = [&] {
            std::string out;
            for (std::size_t i = 0; i < windows.size(); ++i) {
                const XDesktop::Area now = FramedAt(x, windows[i].first);
                if (within[i] ? !(now == places[i]) : !x.InWorkArea(XHand::Window(windows[i].first)))
                    out += " " + windows[i].second + " from " + places[i].Text() + " to " + now.Text();
            }
            return out;
        };
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE("lock " + std::to_string(round));
            x.WatchKeyboard(XHand::Window(transfer));
            ASSERT_NO_FATAL_FAILURE(LockAndUnlock(trader, hand));
            EXPECT_TRUE(trader.WaitFor([&] { return moved().empty() && x.Viewable(XHand::Window(transfer)); }, 10000))
                << "moved:" << moved();
            for (std::size_t i = 0; i < windows.size(); ++i)
                if (!within[i]) places[i] = FramedAt(x, windows[i].first), within[i] = true;
            EXPECT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(transfer); }, 10000))
                << "银期转账 did not get the keyboard back: the active window is " << x.ActiveWindow() << ", the keyboard in "
                << x.Focus() << " (银期转账 is " << XHand::Window(transfer) << ", the screen " << screen << ")";
            const std::string typed = std::to_string(round) + "000";
            hand.TypeOver(typed);
            EXPECT_TRUE(hand.Reads(amount, typed)) << "the keys typed after the unlock went elsewhere";
            hand.Settle();
            EXPECT_FALSE(x.KeyboardLeftAfterComing()) << "the keyboard left 银期转账 after the unlock had given it back";
        }

        // i3 and herbstluftwm tile their windows themselves: there the work area is the
        // screen's, whatever a panel keeps. awesome says nothing of the part a panel leaves
        // to the windows (no _NET_WORKAREA): no program can keep its windows within it.
        if (manager != WindowManager::I3 && manager != WindowManager::Herbstluftwm && manager != WindowManager::Awesome) {
            XOtherProgram other;
            const XDesktop::Area whole = x.WorkArea();
            other.OpenPanelLeaving(1024, 768);
            ASSERT_TRUE(trader.WaitFor([&] { return x.WorkArea().width <= 1024; }, 10000))
                << "the panel left a work area of " << x.WorkArea().Text() << " (it was " << whole.Text() << ")";
            x.Iconify(screen);
            ASSERT_TRUE(trader.WaitFor([&] { return x.WmState(screen) == 3 && !x.Viewable(screen); }, 10000))
                << "the window manager did not minimise the trading screen";
            x.ActivateFromTaskBar(screen);
            EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(screen) && OutsideTheWorkArea(x, windows).empty(); }, 10000))
                << "brought back from the task bar, outside the work area " << x.WorkArea().Text() << ":"
                << OutsideTheWorkArea(x, windows);
            EXPECT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(transfer); }, 10000))
                << "brought back from the task bar, 银期转账 did not get the keyboard back: the active window is "
                << x.ActiveWindow();
            ASSERT_NO_FATAL_FAILURE(LockAndUnlock(trader, hand));
            EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(XHand::Window(transfer)) && OutsideTheWorkArea(x, windows).empty(); },
                                       10000))
                << "after the unlock, outside the work area " << x.WorkArea().Text() << ":" << OutsideTheWorkArea(x, windows);
            EXPECT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(transfer); }, 10000))
                << "after the unlock, 银期转账 did not get the keyboard back: the active window is " << x.ActiveWindow();
        }
        // Done with 银期转账 (fvwm keeps the keyboard in a window the trading screen owns
        // when its title bar is clicked).
        hand.Press(XK_Escape);
        ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(transfer); }, 5000)) << "Esc did not close 银期转账";
        hand.Quit();
    });
    EXPECT_TRUE(ran) << "the terminal session failed";
}

// The trader asked for a lock after 8 idle seconds (with 最小化到托盘 under icewm, whose
// task bar has a tray), left a buy resting and minimised the trading screen (i3 minimises
// nothing: there he only works in the other program). While he types into another
// program, the order fills and the terminal locks: no window of the program shows (the
// fill's notice neither; under i3 the trading screen stays, showing nothing), and every
// key stays in the other program. Brought back (one click on the tray's icon, the task
// bar, or under i3 a click on the trading screen), the lock box is
// there with the keyboard; unlocked, the trading screen comes back with the notice of the
// fill above it and the keyboard.
using DesktopXIdleLock = UnderEachWindowManager;

TEST_P(DesktopXIdleLock, AnIdleLockWhileTheTraderWorksElsewhereTakesNothingAndWaitsForHisReturn) {
    const WindowManager manager = GetParam();
    const bool withTray = manager == WindowManager::Icewm, minimises = manager != WindowManager::I3;
    Desk desk(WithWindowManager(manager));
    GuideFinished(desk);
    ASSERT_TRUE(desk.ChangeSettings({{"<m_AutoLockTime>0<", "<m_AutoLockTime>8<"}}));
    if (withTray) {
        ASSERT_TRUE(desk.ChangeSettings({{"<m_MinimizeToTray>0<", "<m_MinimizeToTray>1<"}}));
    }
    const bool ran = desk.RunTerminal([&](Trader& trader) {
        XHand hand(trader);
        hand.LogIn();
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        XDesktop& x = hand.X();
        CVxManager& app = trader.App();
        const HWND frame = trader.MainFrame(), notice = trader.MessageWindow();
        const xcb_window_t screen = XHand::Window(frame);

        // A buy rests below the market.
        Trader::BrokerQuote q;
        std::string resting;
        ASSERT_TRUE(RestABuy(trader, hand, resting, q));

        // Away from the terminal, into another program.
        XOtherProgram other;
        const XDesktop::Area area = x.WorkArea();
        const xcb_window_t elsewhere = other.OpenWindow(area.x + 20, area.y + 40, 400, 300);
        if (minimises) {
            x.Iconify(screen);
            ASSERT_TRUE(trader.WaitFor([&] { return x.WmState(screen) == (withTray ? 0 : 3) && !x.Viewable(screen); }, 10000))
                << "the trading screen did not leave the screen: its state " << x.WmState(screen);
        }
        ASSERT_TRUE(trader.WaitFor([&] { return x.Viewable(elsewhere); }, 10000)) << "the other program did not show";
        int left = 0, top = 0;
        ASSERT_TRUE(x.ToScreen(elsewhere, 200, 150, left, top));
        x.ClickAt(left, top);
        ASSERT_TRUE(trader.WaitFor([&] { return x.Focus() == elsewhere; }, 10000))
            << "the other program did not take the keyboard: it is in " << x.Focus();
        ASSERT_EQ(trader.AskDesk("SetQuote", {"rb2705", resting, Trader::PriceText(q.bid - 11 * q.tick, q.tick), "30", resting,
                                              "30"}),
                  "ok");
        ASSERT_TRUE(trader.WaitFor([&] { return trader.AskDesk("TradeCount", {"000001"}) == "1"; })) << "the buy did not fill";
        ASSERT_TRUE(trader.WaitFor([&] { return app.m_pMainFrame->IsLocked(); }, 30000)) << "the terminal did not lock";

        // The trader types on in the other program: every key lands there.
        x.Type("4321");
        hand.Press(XK_Return);
        trader.Wait(500);
        EXPECT_EQ(other.Typed(), "4321\n") << "the keys did not all land in the other program";
        EXPECT_EQ(x.Focus(), elsewhere) << "the keyboard left the other program";
        if (minimises) {
            EXPECT_EQ(ShownOfTheProgram(x), "") << "on the screen while the trader is away";
        } else {
            // The trading screen stays where the window manager tiles it, its menu and
            // panes hidden: the X server shows its background alone.
            EXPECT_TRUE(trader.WaitFor([&] { return x.ColoursShown(screen) == 1; }, 5000))
                << "the trading screen shows something of the account while the trader is away: " << x.ColoursShown(screen)
                << " colours";
        }
        EXPECT_FALSE(x.Viewable(XHand::Window(notice))) << "the notice of the fill is on the screen without the terminal";

        // He comes back: the lock box is there with the keyboard.
        bool unlocked = false;
        trader.WhenDialog([&](HWND lock) {
            ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(lock); }, 10000))
                << "the lock box has no keyboard: the active window is " << x.ActiveWindow();
            EXPECT_FALSE(x.Viewable(screen)) << "the trading screen is on the screen while locked";
            x.Type("123456");
            hand.Press(XK_Return);
            unlocked = true;
        });
        if (withTray) {
            xcb_window_t inTray = 0;
            int middleX = 0, middleY = 0;
            ASSERT_TRUE(TrayIconShown(trader, hand, inTray, middleX, middleY));
            ASSERT_TRUE(hand.ClickAt(inTray, middleX, middleY, "the icon in the tray"));
        } else if (minimises) {
            x.ActivateFromTaskBar(screen);
        } else {
            // The trading screen stayed where i3 tiles it, showing nothing: he clicks it.
            XDesktop::Area place{};
            ASSERT_TRUE(x.Placed(screen, place));
            x.ClickAt(place.x + place.width / 2, place.y + place.height / 2);
        }
        ASSERT_TRUE(trader.WaitFor([&] { return unlocked && !app.m_pMainFrame->IsLocked(); }, 30000)) << "no lock box, or no unlock";
        EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(screen) && x.WmState(screen) == 1 && hand.HasKeyboard(frame); }, 10000))
            << "the trading screen did not come back with the keyboard: its state " << x.WmState(screen)
            << ", the active window " << x.ActiveWindow();
        EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(XHand::Window(notice)) && x.StackedAbove(XHand::Window(notice), screen); },
                                   10000))
            << "the notice of the fill did not come back above the trading screen";
        EXPECT_EQ(Trader::Text(notice), "成交通知");
        hand.Quit();
    });
    EXPECT_TRUE(ran) << "the terminal session failed";
}

// Under xfwm4, which shows the windows a minimised window owns while it is minimised: the
// trader left the trading screen minimised, with a buy resting, and works in another
// program; the idle lock comes, then the buy fills: nothing of the program shows, the
// notice of the fill neither, and the title the task bar shows names the program, not the
// account. Keys another program sends the trading screen's window (F10 and the 系统 menu's
// commands, Alt+T for 银期转账) open nothing and run nothing, then or after the unlock.
// Back, three wrong passwords: the box takes no password for the pause that follows and
// says so; the fourth password, wrong, typed then waits unchecked; once the pause is over
// the right one unlocks, the notice of the fill comes above the trading screen, and the
// log holds the failures, never the password.
TEST(DesktopXLocked, NothingOfALockedTerminalShowsOrActsButTheUnlockAndWrongPasswordsWait) {
    Desk desk(WithWindowManager(WindowManager::Xfwm4));
    GuideFinished(desk);
    ASSERT_TRUE(desk.ChangeSettings({{"<m_AutoLockTime>0<", "<m_AutoLockTime>8<"}}));
    const std::string wrong = "654321";
    const bool ran = desk.RunTerminal([&](Trader& trader) {
        XHand hand(trader);
        hand.LogIn();
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        XDesktop& x = hand.X();
        CVxManager& app = trader.App();
        const HWND frame = trader.MainFrame(), notice = trader.MessageWindow();
        const xcb_window_t screen = XHand::Window(frame);
        // The holder's name comes into the title with the broker's answer about the investor,
        // which can come after the log-in's notices: the title the X server shows is taken
        // once it leads with the name, not the program's.
        std::string title;
        ASSERT_TRUE(trader.WaitFor([&] { return Trader::TitleNamesTheHolder(title = x.Title(screen)); }, 10000))
            << "the trading screen's title names no account holder: " << title;
        const std::string holder = title.substr(0, title.find(" - "));

        Trader::BrokerQuote q;
        std::string resting;
        ASSERT_TRUE(RestABuy(trader, hand, resting, q));
        XOtherProgram other;
        const XDesktop::Area area = x.WorkArea();
        const xcb_window_t elsewhere = other.OpenWindow(area.x + 20, area.y + 40, 400, 300);
        x.Iconify(screen);
        ASSERT_TRUE(trader.WaitFor([&] { return x.WmState(screen) == 3 && x.Viewable(elsewhere); }, 10000))
            << "the trading screen was not minimised: its state " << x.WmState(screen);
        int left = 0, top = 0;
        ASSERT_TRUE(x.ToScreen(elsewhere, 200, 150, left, top));
        x.ClickAt(left, top);
        ASSERT_TRUE(trader.WaitFor([&] { return app.m_pMainFrame->IsLocked(); }, 30000)) << "the terminal did not lock";
        // The lock renames the window; the X server has the new name once the terminal's
        // connection is next flushed.
        EXPECT_TRUE(trader.WaitFor([&] { return x.Title(screen).find(holder) == std::string::npos; }, 5000))
            << "the locked terminal's title: " << x.Title(screen);

        // The buy fills while the terminal is locked.
        ASSERT_EQ(trader.AskDesk("SetQuote", {"rb2705", resting, Trader::PriceText(q.bid - 11 * q.tick, q.tick), "30", resting,
                                              "30"}),
                  "ok");
        ASSERT_TRUE(trader.WaitFor([&] { return Trader::Text(notice) == "成交通知"; }, 20000)) << "the fill was not told";
        trader.Wait(500);
        EXPECT_EQ(ShownOfTheProgram(x), "") << "on the screen while locked";
        EXPECT_FALSE(x.Viewable(XHand::Window(notice))) << "the notice of the fill is on the screen while locked";

        // Another program sends the trading screen's window the keys of its menus.
        const std::vector<std::pair<xcb_keysym_t, std::vector<xcb_keysym_t>>> keys = {
            {XK_F10, {}}, {XK_Return, {}},                                     // 查期货账户资金
            {XK_F10, {}}, {XK_Down, {}}, {XK_Return, {}},                      // 查历史结算单
            {XK_F10, {}}, {XK_Down, {}}, {XK_Down, {}}, {XK_Down, {}}, {XK_Return, {}},  // 保证金监控中心
            {XK_t, {XK_Alt_L}}, {XK_Return, {}}};                              // 银期转账
        for (const auto& [key, held] : keys) {
            if (held.empty()) x.SendKey(screen, key);
            else x.SendKey(screen, key, {held.front()});
            hand.Settle();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened on the locked terminal";
        }
        trader.Wait(500);
        EXPECT_EQ(ShownOfTheProgram(x), "") << "on the screen while locked, after the keys sent";
        const auto ranNothing = [&] {
            EXPECT_TRUE(trader.Opened().empty()) << "handed to the desktop: " << trader.Opened().front();
            EXPECT_FALSE(IsWindowVisible(app.m_pDlgQuerySettlementInfo->m_hWnd)) << "查历史结算单 opened";
            EXPECT_FALSE(IsWindowVisible(app.m_pDlgTextBox->m_hWnd)) << "the account's funds were shown";
            EXPECT_FALSE(IsWindowVisible(app.m_pDlgTransferMoney->m_hWnd)) << "银期转账 opened";
        };
        ranNothing();

        // Back from the task bar: three wrong passwords, the fourth typed during the pause.
        const std::size_t boxesBefore = trader.Boxes().size();
        bool unlocked = false;
        trader.WhenDialog([&](HWND lock) {
            ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(lock); }, 10000))
                << "the lock box has no keyboard: the active window is " << x.ActiveWindow();
            EXPECT_EQ(x.Title(screen).find(holder), std::string::npos) << "the locked terminal's title: " << x.Title(screen);
            const HWND field = GetDlgItem(lock, CDialogAutoLock::IDC_LOCK_PASSWORD);
            // A Return another program sends the hidden trading screen is no try at the lock.
            x.SendKey(screen, XK_Return);
            hand.Settle();
            trader.Wait(300);
            EXPECT_EQ(trader.Boxes().size(), boxesBefore) << "a Return sent to the trading screen was taken for a password";
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(trader.WaitFor([&] { return IsWindowEnabled(field) && hand.HasKeyboard(lock); }, 10000));
                x.Type(wrong);
                hand.Press(XK_Return);
                hand.Settle();
            }
            EXPECT_EQ(trader.Boxes().size(), boxesBefore + 3) << "the wrong passwords were not all told";
            EXPECT_FALSE(IsWindowEnabled(field)) << "the box takes a password at once after three wrong ones";
            EXPECT_NE(GetDlgItemText(lock, CDialogAutoLock::IDC_LOCK_PROMPT).find("秒后再输入"), std::string::npos)
                << "the pause is not told: " << GetDlgItemText(lock, CDialogAutoLock::IDC_LOCK_PROMPT);
            x.Type(wrong);
            hand.Press(XK_Return);
            hand.Settle();
            EXPECT_EQ(trader.Boxes().size(), boxesBefore + 3) << "the password typed during the pause was checked";
            ASSERT_TRUE(trader.WaitFor([&] { return IsWindowEnabled(field) && GetFocus() == XHand::Edit(field); }, 10000))
                << "the box did not take passwords again after the pause";
            x.Type("123456");
            hand.Press(XK_Return);
            unlocked = true;
        });
        x.ActivateFromTaskBar(screen);
        ASSERT_TRUE(trader.WaitFor([&] { return unlocked && !app.m_pMainFrame->IsLocked(); }, 30000)) << "no lock box, or no unlock";
        EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(XHand::Window(notice)) && x.StackedAbove(XHand::Window(notice), screen); },
                                   10000))
            << "the notice of the fill did not come back above the trading screen";
        EXPECT_TRUE(trader.WaitFor([&] { return x.Title(screen) == title; }, 10000)) << "the title after the unlock: " << x.Title(screen);
        trader.Wait(500);
        ranNothing();
        hand.Quit();
    });
    EXPECT_TRUE(ran) << "the terminal session failed";
    std::string log;
    ASSERT_TRUE(ReadWholeFile(desk.UserFile("vxclient.log"), log));
    EXPECT_NE(log.find("解除锁定的密码错误（连续第 3 次），暂停 1 秒"), std::string::npos) << "the wrong passwords were not logged";
    EXPECT_EQ(log.find(wrong), std::string::npos) << "a password was logged";
}

INSTANTIATE_TEST_SUITE_P(, DesktopXAway,
                         ::testing::Values(WindowManager::Openbox, WindowManager::Icewm, WindowManager::Xfwm4, WindowManager::I3,
                                           WindowManager::Metacity, WindowManager::Fvwm, WindowManager::Herbstluftwm, WindowManager::KwinX11, WindowManager::Jwm, WindowManager::Awesome),
                         NameOfParam);
INSTANTIATE_TEST_SUITE_P(, DesktopXIdleLock, ::testing::Values(WindowManager::Openbox, WindowManager::Icewm, WindowManager::Xfwm4, WindowManager::I3),
                         NameOfParam);

// Under kwin_x11, locked: a wrong password typed into the lock box is told in a box of its
// own. While that box waits the trader clicks into another program, then starts the
// program again (which finds it running): the box comes forward with the keyboard (not the
// lock box behind it, which takes none while the box waits), and Enter answers it; the
// right password then unlocks.
TEST(DesktopXLockedStartedAgain, TheBoxOfAWrongPasswordComesForwardWithTheKeyboard) {
    Desk desk(WithWindowManager(WindowManager::KwinX11));
    GuideFinished(desk);
    // The program beside the shipped files, as installed: a second start finds the first.
    std::filesystem::copy_file(VX_TERMINAL_PROGRAM, desk.ProgramFolder() + "/vxterminal");
    const bool ran = desk.RunTerminal([&](Trader& trader) {
        XHand hand(trader);
        hand.LogIn();
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        XDesktop& x = hand.X();
        CVxManager& app = trader.App();
        bool startedAgain = false;
        XOtherProgram other;
        trader.WhenDialog([&](HWND lock) {
            ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(lock); }, 10000))
                << "the lock box has no keyboard: the active window is " << x.ActiveWindow();
            hand.AnswerNextBox("确定", [&] {
                const XDesktop::Area area = x.WorkArea();
                const xcb_window_t elsewhere = other.OpenWindow(area.x + 20, area.y + 40, 400, 300);
                ASSERT_TRUE(trader.WaitFor([&] { return x.Viewable(elsewhere); }, 10000)) << "the other program did not show";
                int left = 0, top = 0;
                ASSERT_TRUE(x.ToScreen(elsewhere, 200, 150, left, top));
                x.ClickAt(left, top);
                ASSERT_TRUE(trader.WaitFor([&] { return x.Focus() == elsewhere; }, 10000))
                    << "the other program did not take the keyboard";
                const Desk::CommandOutput second = desk.StartAgain(60);
                EXPECT_EQ(second.status, 0) << "the second start did not give way: " << second.text;
                // The terminal has taken the second start's word; the trader's hand comes back
                // to the keyboard a moment later.
                startedAgain = true;
                hand.Settle();
                trader.Wait(500);
            });
            x.Type("654321");
            hand.Press(XK_Return);
            const auto answered = [&] { return startedAgain && !qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
            ASSERT_TRUE(trader.WaitFor(answered, 30000)) << "the box of the wrong password was not answered";
            ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(lock); }, 10000))
                << "the lock box did not get the keyboard back: the active window is " << x.ActiveWindow();
            x.Type("123456");
            hand.Press(XK_Return);
        });
        hand.Press(XK_l, {XK_Control_L});
        ASSERT_TRUE(trader.WaitFor([&] { return startedAgain && !app.m_pMainFrame->IsLocked(); }, 60000)) << "no lock, or no unlock";
        EXPECT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(trader.MainFrame()); }, 10000))
            << "the trading screen did not come back with the keyboard: the active window is " << x.ActiveWindow();
        hand.Quit();
    });
    EXPECT_TRUE(ran) << "the terminal session failed";
}

// The push buttons a trader can use in a dialog and in the dialogs inside it (an options
// page): shown and enabled (a disabled one takes no keyboard).
std::vector<HWND> UsableButtons(HWND dialog) {
    std::vector<HWND> found;
    for (HWND child : GetChildWindows(dialog)) {
        if (!IsWindowVisible(child) || !IsWindowEnabled(child)) continue;
        const DWORD kind = GetWindowStyle(child) & BS_TYPEMASK;  // the skin draws the push buttons
        if (GetClassName(child) == "Button" && (kind <= BS_DEFPUSHBUTTON || kind == BS_OWNERDRAW)) {
            found.push_back(child);
        } else {
            const std::vector<HWND> inner = UsableButtons(child);
            found.insert(found.end(), inner.begin(), inner.end());
        }
    }
    return found;
}

// Whether the control lies wholly within the work area, as the X server places it, and in
// sight in its window (not scrolled away under the window's edge or its scroll bars).
::testing::AssertionResult OnScreen(XDesktop& x, HWND control, const std::string& name) {
    if (!Testing::WhollyShown(control)) return ::testing::AssertionFailure() << name << " is not in sight in its window";
    RECT rc{};
    GetClientRect(control, &rc);
    const XDesktop::Area area = x.WorkArea();
    for (const POINT corner : {POINT{0, 0}, POINT{rc.right - 1, rc.bottom - 1}}) {
        unsigned long window = 0;
        POINT native{};
        int across = 0, down = 0;
        if (!Testing::NativePoint(control, corner, window, native) ||
            !x.ToScreen(static_cast<xcb_window_t>(window), native.x, native.y, across, down))
            return ::testing::AssertionFailure() << "the X server cannot say where " << name << " is";
        if (across < area.x || down < area.y || across >= area.x + area.width || down >= area.y + area.height)
            return ::testing::AssertionFailure() << name << " reaches past the work area " << area.Text() << " to " << across
                                                 << "," << down;
    }
    return ::testing::AssertionSuccess();
}

// Every button of the dialog is within the trader's reach: the dialog, given the keyboard
// as a task bar gives it, takes Tab from button to button, and each lies on the screen as it
// has the keyboard.
void EveryButtonWithinReach(Trader& trader, XHand& hand, HWND dialog, const std::string& name) {
    hand.X().ActivateFromTaskBar(XHand::Window(dialog));
    ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(dialog); }, 10000)) << name << " did not take the keyboard";
    const std::vector<HWND> buttons = UsableButtons(dialog);
    ASSERT_FALSE(buttons.empty()) << name << " shows no button";
    std::vector<HWND> left = buttons;
    for (int tab = 0; tab < 120 && !left.empty(); ++tab) {
        const auto it = std::find(left.begin(), left.end(), GetFocus());
        if (it != left.end()) {
            EXPECT_TRUE(OnScreen(hand.X(), *it, name + " " + Trader::Text(*it)));
            left.erase(it);
            if (left.empty()) break;
        }
        hand.Press(XK_Tab);
        hand.Settle();
    }
    for (HWND button : left) ADD_FAILURE() << "Tab never reached " << name << " " << Trader::Text(button);
}

// At twice the scale on a small screen (the program's units half the screen's pixels),
// every window of the log-in and 选项设置, most larger than the screen as their layouts
// are, lie within the work area, and every button of theirs is within the trader's reach:
// what does not fit scrolls in the window, and a button the keyboard reaches comes into
// sight (the statement opens with its 确认 in sight).
void EveryButtonOfTheLogInAndTheOptionsWithinReach(WindowManager manager, const std::string& screen) {
    Desk::Options options = WithWindowManager(manager);
    options.screen = screen;
    Desk desk(options);
    desk.SetTerminalEnvironment("QT_SCALE_FACTOR", "2");
    const bool ran = desk.RunTerminal([](Trader& trader) {
        XHand hand(trader);
        XDesktop& x = hand.X();
        const HWND login = trader.LoginDialog();
        ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(login); }, 30000)) << "no login box";
        EXPECT_TRUE(trader.WaitFor([&] { return OutsideTheWorkArea(x, {{login, "the login box"}}).empty(); }, 10000))
            << "outside the work area " << x.WorkArea().Text() << ":" << OutsideTheWorkArea(x, {{login, "the login box"}});
        bool served = false;
        trader.WhenDialog([&](HWND dialog) {
            served = true;
            ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(dialog); }, 10000)) << "the server dialog has no keyboard";
            EXPECT_TRUE(OutsideTheWorkArea(x, {{dialog, "代理及服务器配置"}}).empty())
                << "outside the work area " << x.WorkArea().Text() << ":" << OutsideTheWorkArea(x, {{dialog, "代理及服务器配置"}});
            EveryButtonWithinReach(trader, hand, dialog, "代理及服务器配置");
            hand.Press(XK_Escape);
        });
        ASSERT_TRUE(hand.OpenServerDialog(login, served));
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(login); }, 10000)) << "the login box has no keyboard";
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(login, CDialogLogin::IDC_USER), "000001"));
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(login, CDialogLogin::IDC_PASSWORD), "123456"));
        hand.Press(XK_Return);
        const HWND statement = trader.App().m_pDlgSettlementInfo->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(statement); }, 60000)) << "no statement to confirm";
        EXPECT_TRUE(OutsideTheWorkArea(x, {{statement, "结算结果确认"}}).empty())
            << "outside the work area " << x.WorkArea().Text() << ":" << OutsideTheWorkArea(x, {{statement, "结算结果确认"}});
        EXPECT_TRUE(OnScreen(x, GetDlgItem(statement, IDOK), "结算结果确认 确认"));
        hand.Press(XK_Return);
        ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(trader.MainFrame()); }, 60000))
            << "the trading screen did not show";
        CVxManager& app = trader.App();
        const std::vector<std::pair<HWND, std::string>> windows = {{trader.MainFrame(), "the trading screen"},
                                                                   {app.m_pDlgTextBox->m_hWnd, "通知"},
                                                                   {app.m_pDlgHTML->m_hWnd, "交易通知"},
                                                                   {app.m_pDlgGuide->m_hWnd, "快速配置向导"}};
        for (const auto& [window, name] : windows) {
            const HWND shown = window;
            ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(shown); }, 20000)) << name << " never came";
        }
        EXPECT_TRUE(trader.WaitFor([&] { return OutsideTheWorkArea(x, windows).empty(); }, 10000))
            << "outside the work area " << x.WorkArea().Text() << ":" << OutsideTheWorkArea(x, windows);
        // The notices and the guide each in turn, closed by Esc once its buttons were reached
        // (each covers the others).
        for (std::size_t i = 1; i < windows.size(); ++i) {
            const HWND shown = windows[i].first;
            EveryButtonWithinReach(trader, hand, shown, windows[i].second);
            hand.Press(XK_Escape);
            ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(shown); }, 10000)) << "Esc did not close " << windows[i].second;
        }

        // 选项设置 from its menu by keys.
        hand.X().ActivateFromTaskBar(XHand::Window(trader.MainFrame()));
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(trader.MainFrame()); }, 10000)) << "the screen has no keyboard";
        const HWND options = app.m_pDlgOption->m_hWnd;
        hand.ChooseInMenu(XK_o, {XK_Up, XK_Return});
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(options); }, 10000)) << "选项设置 did not open";
        EXPECT_TRUE(OutsideTheWorkArea(x, {{options, "选项设置"}}).empty())
            << "outside the work area " << x.WorkArea().Text() << ":" << OutsideTheWorkArea(x, {{options, "选项设置"}});
        EveryButtonWithinReach(trader, hand, options, "选项设置");
        hand.Press(XK_Escape);
        ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(options); }, 5000)) << "Esc did not close the options";
        hand.Quit();
    });
    EXPECT_TRUE(ran) << "the terminal session failed";
}

// Under openbox on a screen of 1366 by 768 (683 by 384 of the program's units), and under
// icewm, whose task bar takes from the work area, on one of 1024 by 768.
TEST(DesktopXSmallScaled, EveryButtonOfTheLogInAndTheOptionsIsWithinReach) {
    EveryButtonOfTheLogInAndTheOptionsWithinReach(WindowManager::Openbox, "1366x768");
}

TEST(DesktopXSmallScaled, EveryButtonOfTheLogInAndTheOptionsIsWithinReachUnderIcewmOn1024By768) {
    EveryButtonOfTheLogInAndTheOptionsWithinReach(WindowManager::Icewm, "1024x768");
}

// Under openbox, the order panel popped out of the dock: Esc in it minimises it (the
// program does), and the trader brings it back from the task bar. Locked and unlocked, the
// panel comes back on the screen with the trading screen, not minimised: openbox maps a
// window whose WM_HINTS ask for it minimised, and minimises the windows it belongs to with
// it (the whole terminal, for a box of the trading screen).
TEST(DesktopXAwayMinimisedBefore, APanelMinimisedAndBroughtBackComesBackOnTheScreenAfterTheLock) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        XDesktop& x = hand.X();
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        const HWND frame = trader.MainFrame();
        const XDesktop::Area area = x.WorkArea();
        HWND popped = 0;
        ASSERT_TRUE(PopOutTheOrderPanel(trader, hand, area.x + area.width * 3 / 4, area.y + area.height / 3, popped));
        const xcb_window_t panel = XHand::Window(popped), screen = XHand::Window(frame);
        hand.Click(GetDlgItem(trader.App().m_pViewOrderStand->m_hWnd, kPanelPrice));
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(popped); }, 10000)) << "the order panel took no keyboard";
        hand.Press(XK_Escape);
        ASSERT_TRUE(trader.WaitFor([&] { return x.WmState(panel) == 3; }, 10000)) << "Esc did not minimise the order panel";
        ASSERT_TRUE(trader.WaitFor([&] { return IsIconic(popped) != FALSE; }, 10000)) << "the program did not hear of the minimise";
        x.ActivateFromTaskBar(panel);
        ASSERT_TRUE(trader.WaitFor([&] { return x.Viewable(panel) && x.WmState(panel) == 1; }, 10000))
            << "the order panel did not come back";
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(popped); }, 10000)) << "the order panel took no keyboard";

        ASSERT_NO_FATAL_FAILURE(LockAndUnlock(trader, hand));
        EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(panel) && x.Viewable(screen); }, 10000))
            << "after the unlock the order panel is " << (x.Viewable(panel) ? "" : "not ") << "on the screen (its state "
            << x.WmState(panel) << "), the trading screen " << (x.Viewable(screen) ? "" : "not ") << "(its state "
            << x.WmState(screen) << "; 3: minimised)";
        hand.Quit();
    }));
}

}  // namespace
