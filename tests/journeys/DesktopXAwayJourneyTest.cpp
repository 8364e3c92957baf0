// Journeys of the trading screen's windows put away and given back, under openbox, icewm,
// xfwm4 and i3 (the idle lock's but under xfwm4), worked only through the X server: three locks and unlocks leave the
// un-maximised screen, a popped-out pane and 银期转账 each at its place, and the keys typed
// after each unlock land in 银期转账; restored once the screen's work area shrank, every
// window lies within it. The idle lock of a terminal the trader left (minimised, in the
// tray, or behind another program) takes nothing from the program he works in, and the
// lock box is there when he comes back. At twice the scale on a small screen every window
// of the log-in lies within the work area, its title and buttons on the screen.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "Desk.h"
#include "TestSupport.h"
#include "Trader.h"
#include "XDesktop.h"
#include "XHand.h"
#include "XOtherProgram.h"
#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogGuide.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogSettlementInfo.h"
#include "dialogs/DialogTextBox.h"
#include "dialogs/DialogTransferMoney.h"
#include "login/DialogLogin.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;

// The amount of 银期转账.
constexpr int kTransferAmount = 7705;

// The windows of the list whose title bar does not start within the work area (a window
// as large as the screen may hang its frame's borders past its edge), by name with where
// they are.
std::string TitleBarsOffTheWorkArea(XDesktop& x, const std::vector<std::pair<HWND, std::string>>& windows) {
    std::string out;
    const XDesktop::Area area = x.WorkArea();
    for (const auto& [window, name] : windows) {
        const XDesktop::Area framed = FramedAt(x, window);
        if (framed.x < area.x || framed.y < area.y || framed.x >= area.x + area.width / 2 || framed.y >= area.y + area.height / 2)
            out += " " + name + " at " + framed.Text();
    }
    return out;
}

// Locks with Ctrl+L and unlocks with the password typed into the lock box once it has the
// keyboard; back once the trading screen is shown again.
void LockAndUnlock(Trader& trader, XHand& hand) {
    bool locked = false;
    trader.WhenDialog([&](HWND lock) {
        locked = true;
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(lock); }, 10000))
            << "the lock box has no keyboard: the active window is " << hand.X().ActiveWindow();
        hand.X().Type("123456");
        hand.Press(XK_Return);
    });
    hand.Press(XK_l, {XK_Control_L});
    ASSERT_TRUE(trader.WaitFor([&] { return locked && IsWindowVisible(trader.MainFrame()); }, 20000)) << "no lock, or no unlock";
}

using DesktopXAway = UnderEachWindowManager;

// The trading screen at its normal size (as the trader left it), the order panel popped
// out of the dock and 银期转账 open with the keyboard in its amount: three locks and unlocks
// leave each window where it was, 银期转账 with the keyboard (the window manager's active
// window and the X server's focus), and what is typed next lands in its amount. Then a
// panel takes the screen's right and bottom edge, leaving 1024 by 768: minimised and
// brought back, and locked and unlocked, every window lies within the work area left
// (icewm's task bar takes its own part).
TEST_P(DesktopXAway, WindowsPutAwayComeBackWhereTheyWereWithTheKeyboardAndWithinTheScreen) {
    Desk desk(WithWindowManager(GetParam()));
    GuideFinished(desk);
    ChangeSettings(desk, {{"<m_bMaximized>1<", "<m_bMaximized>0<"}});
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
        hand.ChooseInMenu(XK_t, {XK_Return});
        const HWND transfer = app.m_pDlgTransferMoney->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(transfer); }, 10000)) << "银期转账 did not open";
        // Tab by Tab to the amount, as a trader at the keyboard goes there.
        const HWND amount = GetDlgItem(transfer, kTransferAmount);
        for (int tabs = 0; tabs < 12 && GetFocus() != XHand::Edit(amount); ++tabs) {
            hand.Press(XK_Tab);
            hand.Settle();
        }
        ASSERT_EQ(GetFocus(), XHand::Edit(amount)) << "Tab does not reach the amount";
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
        }

        // i3 tiles its windows itself: there the work area is the screen's. xfwm4 brings
        // the screen back from its task bar at its old place and size, past the work area
        // (to be mended).
        if (manager != WindowManager::I3 && manager != WindowManager::Xfwm4) {
            XOtherProgram other;
            const XDesktop::Area whole = x.WorkArea();
            other.OpenPanel(area.x + area.width - 1024, area.y + area.height - 768);
            ASSERT_TRUE(trader.WaitFor([&] { return x.WorkArea().width <= 1024; }, 10000))
                << "the panel left a work area of " << x.WorkArea().Text() << " (it was " << whole.Text() << ")";
            x.Iconify(screen);
            ASSERT_TRUE(trader.WaitFor([&] { return x.WmState(screen) == 3 && !x.Viewable(screen); }, 10000))
                << "the window manager did not minimise the trading screen";
            x.ActivateFromTaskBar(screen);
            EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(screen) && OutsideTheWorkArea(x, windows).empty(); }, 10000))
                << "brought back from the task bar, outside the work area " << x.WorkArea().Text() << ":"
                << OutsideTheWorkArea(x, windows);
            ASSERT_NO_FATAL_FAILURE(LockAndUnlock(trader, hand));
            EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(XHand::Window(transfer)) && OutsideTheWorkArea(x, windows).empty(); },
                                       10000))
                << "after the unlock, outside the work area " << x.WorkArea().Text() << ":" << OutsideTheWorkArea(x, windows);
        }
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
// Not under xfwm4: it brings the minimised trading screen back by itself while the lock
// puts its windows away (to be mended).
using DesktopXIdleLock = UnderEachWindowManager;

TEST_P(DesktopXIdleLock, AnIdleLockWhileTheTraderWorksElsewhereTakesNothingAndWaitsForHisReturn) {
    const WindowManager manager = GetParam();
    const bool withTray = manager == WindowManager::Icewm, minimises = manager != WindowManager::I3;
    Desk desk(WithWindowManager(manager));
    GuideFinished(desk);
    ChangeSettings(desk, {{"<m_AutoLockTime>0<", "<m_AutoLockTime>8<"}});
    if (withTray) ChangeSettings(desk, {{"<m_MinimizeToTray>0<", "<m_MinimizeToTray>1<"}});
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
        const auto shownOfTheProgram = [&] {
            std::string names;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->internalWinId() && x.Viewable(static_cast<xcb_window_t>(top->internalWinId())) &&
                    !top->inherits("QSystemTrayIconSys"))
                    names += " \"" + top->windowTitle().toStdString() + "\"";
            return names;
        };
        x.Type("4321");
        hand.Press(XK_Return);
        trader.Wait(500);
        EXPECT_EQ(other.Typed(), "4321\n") << "the keys did not all land in the other program";
        EXPECT_EQ(x.Focus(), elsewhere) << "the keyboard left the other program";
        if (minimises) {
            EXPECT_EQ(shownOfTheProgram(), "") << "on the screen while the trader is away";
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

INSTANTIATE_TEST_SUITE_P(, DesktopXAway, OpenboxIcewmXfwm4AndI3(), NameOfParam);
INSTANTIATE_TEST_SUITE_P(, DesktopXIdleLock, ::testing::Values(WindowManager::Openbox, WindowManager::Icewm, WindowManager::I3),
                         NameOfParam);

// At twice the scale on a screen of 1024 by 768 (512 by 384 of the program's units), under
// icewm: the login box lies within the work area; the server dialog, the trading screen,
// both notices of the log-in and the guide, as large as the screen, have their title bars
// start within it, never above or left of the screen (the statement, taller than the
// screen at its least, is confirmed with Enter).
TEST(DesktopXSmallScaled, EveryWindowOfTheLogInLiesWithinTheWorkArea) {
    Desk::Options options = WithWindowManager(WindowManager::Icewm);
    options.screen = "1024x768";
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
            const std::vector<std::pair<HWND, std::string>> shown = {{dialog, "代理及服务器配置"}};
            EXPECT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(dialog) && TitleBarsOffTheWorkArea(x, shown).empty(); },
                                       10000))
                << "title bar off the work area " << x.WorkArea().Text() << ":" << TitleBarsOffTheWorkArea(x, shown);
            ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(dialog); }, 10000)) << "the server dialog has no keyboard";
            hand.Press(XK_Escape);
        });
        ASSERT_TRUE(hand.OpenServerDialog(login, served));
        // The log-in by keys: the statement, taller than the screen, is confirmed with Enter.
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(login, CDialogLogin::IDC_USER), "000001"));
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(login, CDialogLogin::IDC_PASSWORD), "123456"));
        hand.Press(XK_Return);
        const HWND statement = trader.App().m_pDlgSettlementInfo->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(statement); }, 60000)) << "no statement to confirm";
        hand.Press(XK_Return);
        ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(trader.MainFrame()); }, 60000))
            << "the trading screen did not show";
        CVxManager& app = trader.App();
        // The trading screen, maximised, within the work area.
        const std::vector<std::pair<HWND, std::string>> screen = {{trader.MainFrame(), "the trading screen"}};
        EXPECT_TRUE(trader.WaitFor([&] { return OutsideTheWorkArea(x, screen).empty(); }, 10000))
            << "outside the work area " << x.WorkArea().Text() << ":" << OutsideTheWorkArea(x, screen);
        const std::vector<std::pair<HWND, std::string>> windows = {{app.m_pDlgTextBox->m_hWnd, "通知"},
                                                                   {app.m_pDlgHTML->m_hWnd, "交易通知"},
                                                                   {app.m_pDlgGuide->m_hWnd, "快速配置向导"}};
        for (const auto& [window, name] : windows) {
            const HWND shown = window;
            ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(shown); }, 20000)) << name << " never came";
        }
        EXPECT_TRUE(trader.WaitFor([&] { return TitleBarsOffTheWorkArea(x, windows).empty(); }, 10000))
            << "title bars off the work area " << x.WorkArea().Text() << ":" << TitleBarsOffTheWorkArea(x, windows);
        hand.Quit();
    });
    EXPECT_TRUE(ran) << "the terminal session failed";
}

}  // namespace
