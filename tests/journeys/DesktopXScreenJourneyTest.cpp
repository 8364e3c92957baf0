// Journeys of windows whose size, place or screen the desktop changes under the running
// terminal, worked only through the X server: under a tiling window manager (herbstluftwm)
// and fvwm with its stock settings, which give the trading screen another size than its
// settings ask, its content fills the window it has; under metacity, which leaves a window
// it lets go where its frame was, locks and unlocks leave every window where it was; on
// an X server whose screen changes while the
// terminal runs (Xvnc, under openbox), a smaller screen and a monitor removed leave every
// window of the program, the lock box up during the change too, within the work area of a
// monitor, the lock box opens on the trading screen's monitor, and a trading screen dragged
// maximised onto another monitor is maximised there again after an unlock.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Desk.h"
#include "TestSupport.h"
#include "Trader.h"
#include "XDesktop.h"
#include "XHand.h"
#include "app/docking/SplitPane.h"
#include "app/layout/VxSplitLayout.h"
#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogTextBox.h"
#include "dialogs/DialogTransferMoney.h"
#include "options/DialogOption.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;

// Where the trading screen's content does not fill the window the X server has (in its
// pixels: the journeys run at one scale), said with both; empty when it fills it.
std::string NotFilled(Trader& trader, XHand& hand) {
    const HWND frame = trader.MainFrame();
    XDesktop::Area window{};
    if (!hand.X().Placed(XHand::Window(frame), window)) return "the X server does not know the trading screen";
    RECT panes{};
    GetWindowRect(trader.App().m_pSplitLayout->GetSplitPane()->m_hWnd, &panes);
    if (panes.left == window.x && panes.right == window.x + window.width && panes.bottom == window.y + window.height) return "";
    return "the window is at " + window.Text() + ", its panes are laid out at " + std::to_string(panes.left) + "," +
           std::to_string(panes.top) + " to " + std::to_string(panes.right) + "," + std::to_string(panes.bottom);
}

// 银期转账 from the trading screen's menu, with the keyboard.
HWND OpenTransfer(Trader& trader, XHand& hand) {
    const HWND frame = trader.MainFrame(), transfer = trader.App().m_pDlgTransferMoney->m_hWnd;
    if (!hand.HasKeyboard(frame)) hand.ClickTitleBar(frame);
    EXPECT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(frame); }, 10000)) << "the trading screen took no keyboard";
    hand.ChooseInMenu(XK_t, {XK_Return});
    EXPECT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(transfer); }, 10000)) << "银期转账 did not open";
    return transfer;
}

// Locks with Ctrl+L; `whileLocked` runs once the lock box has the keyboard, then the
// password unlocks; back once the trading screen is shown again.
void WhileLocked(Trader& trader, XHand& hand, const std::function<void(HWND lock)>& whileLocked) {
    bool locked = false;
    trader.WhenDialog([&](HWND lock) {
        locked = true;
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(lock); }, 10000)) << "the lock box has no keyboard";
        whileLocked(lock);
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(lock); }, 10000)) << "the lock box lost the keyboard";
        hand.X().Type("123456");
        hand.Press(XK_Return);
    });
    hand.Press(XK_l, {XK_Control_L});
    ASSERT_TRUE(trader.WaitFor([&] { return locked && IsWindowVisible(trader.MainFrame()); }, 20000)) << "no lock, or no unlock";
}

// The screen changed by xrandr; back once the program has heard of it (its screens).
void ChangeTheScreen(Trader& trader, XHand& hand, const std::string& xrandr, const std::function<bool()>& heard) {
    const std::string failed = hand.X().Xrandr(xrandr);
    ASSERT_EQ(failed, "");
    ASSERT_TRUE(trader.WaitFor(heard, 10000)) << "the program did not hear of xrandr " << xrandr;
}

using DesktopXLaidOut = UnderEachWindowManager;

// herbstluftwm tiles the trading screen over its whole screen; fvwm, with its stock
// settings, gives it its maximised size while the program had it at its normal size for a
// moment. After the log-in the screen's panes fill the window to its right and bottom
// edges, and the window lies within the work area.
TEST_P(DesktopXLaidOut, TheTradingScreensContentFillsItsWindowAfterTheLogIn) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        EXPECT_TRUE(trader.WaitFor([&] { return NotFilled(trader, hand).empty(); }, 10000)) << NotFilled(trader, hand);
        const std::vector<std::pair<HWND, std::string>> screen = {{trader.MainFrame(), "the trading screen"}};
        EXPECT_TRUE(trader.WaitFor([&] { return OutsideTheWorkArea(hand.X(), screen).empty(); }, 10000))
            << "outside the work area " << hand.X().WorkArea().Text() << ":" << OutsideTheWorkArea(hand.X(), screen);
        hand.Quit();
    }, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(, DesktopXLaidOut, ::testing::Values(WindowManager::Herbstluftwm, WindowManager::Fvwm), NameOfParam);

// metacity lays its frame over the window's top and leaves a window it lets go where its
// frame was. The trading screen maximised, the log-in's notices left open and 银期转账
// opened from the menu with the keyboard: three locks and unlocks leave each window where
// it was, the trading screen maximised with its panes filling it, and the keyboard back in
// 银期转账.
TEST(DesktopXFrameOnTop, ThreeLocksAndUnlocksLeaveEveryWindowWhereItWas) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        XDesktop& x = hand.X();
        CVxManager& app = trader.App();
        const HWND frame = trader.MainFrame();
        const std::vector<std::pair<HWND, std::string>> notices = {{app.m_pDlgTextBox->m_hWnd, "通知"},
                                                                   {app.m_pDlgHTML->m_hWnd, "交易通知"}};
        for (const auto& [notice, name] : notices) {
            const HWND shown = notice;
            ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(shown); }, 20000)) << name << " never came";
        }
        const HWND transfer = OpenTransfer(trader, hand);
        std::vector<std::pair<HWND, std::string>> windows = notices;
        windows.insert(windows.end(), {{frame, "the trading screen"}, {transfer, "银期转账"}});
        trader.Wait(500);  // placed by the window manager
        std::vector<XDesktop::Area> places;
        for (const auto& entry : windows) places.push_back(FramedAt(x, entry.first));
        const auto moved = [&] {
            std::string out;
            for (std::size_t i = 0; i < windows.size(); ++i)
                if (!(FramedAt(x, windows[i].first) == places[i]))
                    out += " " + windows[i].second + " from " + places[i].Text() + " to " + FramedAt(x, windows[i].first).Text();
            return out;
        };
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE("lock " + std::to_string(round));
            // Locked from 银期转账, which has the keyboard.
            ASSERT_NO_FATAL_FAILURE(WhileLocked(trader, hand, [](HWND) {}));
            EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(XHand::Window(transfer)) && moved().empty(); }, 10000))
                << "moved:" << moved();
            EXPECT_TRUE(x.HasState(XHand::Window(frame), "_NET_WM_STATE_MAXIMIZED_VERT")) << "the trading screen is no longer maximised";
            EXPECT_TRUE(trader.WaitFor([&] { return NotFilled(trader, hand).empty(); }, 10000)) << NotFilled(trader, hand);
            ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(transfer); }, 10000))
                << "银期转账 did not get the keyboard back: it is in " << x.Focus() << ", the active window " << x.ActiveWindow();
        }
        hand.Quit();
    }, WindowManager::Metacity));
}

// A desk whose screen changes while the terminal runs: Xvnc under openbox, 1920 by 1080,
// the trading screen at its normal size of the settings.
Desk::Options ChangingScreen() {
    Desk::Options options = WithWindowManager(WindowManager::Openbox);
    options.changingScreen = true;
    options.screen = "1920x1080";
    return options;
}

// The trading screen at its normal size (1280 by 800) in the middle of a screen of 1920
// by 1080, 银期转账 over it with the keyboard. The screen shrinks to 1024 by 768: both lie
// within the work area at once, 银期转账 with the keyboard. Back at 1920 by 1080 and
// locked, the screen shrinks again while the lock box waits for the password: the box lies
// within the work area and takes it; unlocked, every window is within the work area.
TEST(DesktopXScreenChange, EveryWindowStaysWithinTheWorkAreaOfAScreenThatShrinks) {
    Desk desk(ChangingScreen());
    GuideFinished(desk);
    ASSERT_TRUE(desk.ChangeSettings({{"<m_bMaximized>1<", "<m_bMaximized>0<"}}));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        XHand hand(trader);
        hand.LogIn();
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        XDesktop& x = hand.X();
        const HWND transfer = OpenTransfer(trader, hand);
        const std::vector<std::pair<HWND, std::string>> windows = {{trader.MainFrame(), "the trading screen"},
                                                                   {transfer, "银期转账"}};
        const auto screenIs = [](int width) {
            return [width] { return QGuiApplication::primaryScreen()->geometry().width() == width; };
        };

        x.WatchKeyboard(XHand::Window(transfer), true);
        ASSERT_NO_FATAL_FAILURE(ChangeTheScreen(trader, hand, "-s 1024x768", screenIs(1024)));
        EXPECT_TRUE(trader.WaitFor([&] { return OutsideTheWorkArea(x, windows).empty(); }, 10000))
            << "outside the work area " << x.WorkArea().Text() << ":" << OutsideTheWorkArea(x, windows);
        // The keyboard never left 银期转账, not for a moment.
        EXPECT_TRUE(hand.HasKeyboard(transfer) && !x.KeyboardLeftAfterComing())
            << "银期转账 lost the keyboard: it is in " << x.Focus() << ", the active window " << x.ActiveWindow();

        ASSERT_NO_FATAL_FAILURE(ChangeTheScreen(trader, hand, "-s 1920x1080", screenIs(1920)));
        ASSERT_NO_FATAL_FAILURE(WhileLocked(trader, hand, [&](HWND lock) {
            ASSERT_NO_FATAL_FAILURE(ChangeTheScreen(trader, hand, "-s 1024x768", screenIs(1024)));
            EXPECT_TRUE(trader.WaitFor([&] { return OutsideTheWorkArea(x, {{lock, "the lock box"}}).empty(); }, 10000))
                << "outside the work area " << x.WorkArea().Text() << ":" << OutsideTheWorkArea(x, {{lock, "the lock box"}});
        }));
        EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(XHand::Window(transfer)) && OutsideTheWorkArea(x, windows).empty(); },
                                   10000))
            << "after the unlock, outside the work area " << x.WorkArea().Text() << ":" << OutsideTheWorkArea(x, windows);
        EXPECT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(transfer); }, 10000))
            << "银期转账 did not get the keyboard back: it is in " << x.Focus() << ", the active window " << x.ActiveWindow();
        hand.Quit();
    }));
}

// The screen of 1920 by 1080 shown as two monitors side by side, the left one the primary
// one, and the trading screen at 800 by 600, not maximised, as the trader left it.
void TwoMonitorsSideBySide(Desk& desk) {
    GuideFinished(desk);
    ASSERT_TRUE(desk.ChangeSettings({{"<m_bMaximized>1<", "<m_bMaximized>0<"},
                                     {"<m_MainFrameWidth>1280<", "<m_MainFrameWidth>800<"},
                                     {"<m_MainFrameHeight>800<", "<m_MainFrameHeight>600<"}}));
    for (const char* monitor : {"left 960/254x1080/286+0+0 VNC-0", "right 960/254x1080/286+960+0 none"})
        ASSERT_EQ(std::system(("DISPLAY=" + desk.Display() + " xrandr --setmonitor " + monitor).c_str()), 0);
}

// The screen of 1920 by 1080 shows as two monitors side by side, the left one the primary
// one. The trader drags the trading screen (800 by 600) onto the right monitor and opens
// 银期转账 there: the lock box opens on that monitor. The right monitor is removed: every
// window lies within the work area of the left one at once.
TEST(DesktopXScreenChange, EveryWindowComesOntoTheMonitorLeftWhenOneIsRemoved) {
    Desk desk(ChangingScreen());
    ASSERT_NO_FATAL_FAILURE(TwoMonitorsSideBySide(desk));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        XHand hand(trader);
        XDesktop& x = hand.X();
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        hand.LogIn();
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        const HWND frame = trader.MainFrame();
        const XDesktop::Area left{0, 0, 960, 1080}, right{960, 0, 960, 1080};
        ASSERT_TRUE(XDesktop::InsideOneOf(FramedAt(x, frame), {left})) << "the trading screen is at " << FramedAt(x, frame).Text();
        ASSERT_NO_FATAL_FAILURE(hand.DragTitleBar(frame, 960, 0));
        // The program hears where the window manager moved the window.
        const auto heard = [&] {
            RECT rc{};
            XDesktop::Area shown{};
            return GetWindowRect(frame, &rc) && x.Placed(XHand::Window(frame), shown) && rc.left == shown.x && rc.top == shown.y;
        };
        ASSERT_TRUE(trader.WaitFor(heard, 10000)) << "the program did not hear where the trading screen went";
        const HWND transfer = OpenTransfer(trader, hand);
        const std::vector<std::pair<HWND, std::string>> windows = {{frame, "the trading screen"}, {transfer, "银期转账"}};
        for (const auto& [window, name] : windows)
            ASSERT_TRUE(XDesktop::InsideOneOf(FramedAt(x, window), {right})) << name << " is at " << FramedAt(x, window).Text();

        ASSERT_NO_FATAL_FAILURE(WhileLocked(trader, hand, [&](HWND lock) {
            EXPECT_TRUE(XDesktop::InsideOneOf(FramedAt(x, lock), {right}))
                << "the lock box opened at " << FramedAt(x, lock).Text() << ", not on the trading screen's monitor";
        }));

        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(transfer); }, 10000))
            << "银期转账 did not get the keyboard back: it is in " << x.Focus() << ", the active window " << x.ActiveWindow();
        x.WatchKeyboard(XHand::Window(transfer), true);
        ASSERT_NO_FATAL_FAILURE(ChangeTheScreen(trader, hand, "--delmonitor right", [] { return QGuiApplication::screens().size() == 1; }));
        EXPECT_TRUE(trader.WaitFor([&] { return OutsideTheWorkArea(x, windows).empty(); }, 10000))
            << "outside the work area of the monitor left:" << OutsideTheWorkArea(x, windows);
        // The keyboard never left 银期转账, not for a moment.
        EXPECT_TRUE(hand.HasKeyboard(transfer) && !x.KeyboardLeftAfterComing())
            << "银期转账 lost the keyboard: it is in " << x.Focus() << ", the active window " << x.ActiveWindow();
        hand.Quit();
    }));
}

// Under jwm, the screen of 1920 by 1080 showing as two monitors side by side: the trading
// screen dragged onto the right one and locked, the right monitor is removed while the lock
// box waits for the password. The lock box lies within the work area of the monitor left
// and keeps the keyboard: the password typed next unlocks.
TEST(DesktopXScreenChange, TheLockBoxKeepsTheKeyboardWhenAMonitorIsRemovedUnderJwm) {
    Desk::Options options = ChangingScreen();
    options.windowManager = WindowManager::Jwm;
    Desk desk(options);
    ASSERT_NO_FATAL_FAILURE(TwoMonitorsSideBySide(desk));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        XHand hand(trader);
        XDesktop& x = hand.X();
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        hand.LogIn();
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        const HWND frame = trader.MainFrame();
        const XDesktop::Area right{960, 0, 960, 1080};
        const XDesktop::Area before = FramedAt(x, frame);
        ASSERT_NO_FATAL_FAILURE(hand.DragTitleBar(frame, right.x + 80 - before.x, 0));
        ASSERT_TRUE(trader.WaitFor([&] { return XDesktop::InsideOneOf(FramedAt(x, frame), {right}); }, 10000))
            << "the trading screen is at " << FramedAt(x, frame).Text() << ", not on the right monitor";
        ASSERT_NO_FATAL_FAILURE(WhileLocked(trader, hand, [&](HWND lock) {
            x.WatchKeyboard(XHand::Window(lock), true);
            ASSERT_NO_FATAL_FAILURE(
                ChangeTheScreen(trader, hand, "--delmonitor right", [] { return QGuiApplication::screens().size() == 1; }));
            EXPECT_TRUE(trader.WaitFor([&] { return OutsideTheWorkArea(x, {{lock, "the lock box"}}).empty(); }, 10000))
                << "outside the work area of the monitor left:" << OutsideTheWorkArea(x, {{lock, "the lock box"}});
            // The keyboard never left the lock box, not for a moment.
            EXPECT_TRUE(hand.HasKeyboard(lock) && !x.KeyboardLeftAfterComing())
                << "the lock box lost the keyboard: it is in " << x.Focus() << ", the active window " << x.ActiveWindow();
        }));
        EXPECT_TRUE(trader.WaitFor([&] { return OutsideTheWorkArea(x, {{frame, "the trading screen"}}).empty(); }, 10000))
            << "after the unlock, outside the work area of the monitor left:" << OutsideTheWorkArea(x, {{frame, "the trading screen"}});
        hand.Quit();
    }));
}

// Where the window lies unless wholly within the work area and centred on the window it
// belongs to, as far as the work area lets it be (the middles of both, as the X server
// places them without their frames, at most 2 pixels apart: a unit of the program is 2
// pixels at twice the scale; or the window at the edge of the work area it would cross, as
// near as a frame's border of a pixel, half a unit, lets it be).
std::string OffItsOwner(XDesktop& x, HWND window, HWND owner, const XDesktop::Area& area) {
    XDesktop::Area placed{}, under{};
    if (!x.Placed(XHand::Window(window), placed) || !x.Placed(XHand::Window(owner), under)) return "the X server cannot say where";
    const XDesktop::Area framed = FramedAt(x, window);
    if (!XDesktop::InsideOneOf(framed, {area})) return "at " + framed.Text() + ", not wholly within " + area.Text();
    const auto centred = [](int off, int start, int end, int areaStart, int areaEnd) {
        return std::abs(off) <= 2 || (off > 0 && start - areaStart <= 2) || (off < 0 && areaEnd - end <= 2);
    };
    const int dx = (placed.x + placed.width / 2) - (under.x + under.width / 2);
    const int dy = (placed.y + placed.height / 2) - (under.y + under.height / 2);
    if (!centred(dx, framed.x, framed.x + framed.width, area.x, area.x + area.width) ||
        !centred(dy, framed.y, framed.y + framed.height, area.y, area.y + area.height))
        return "at " + placed.Text() + ", not centred on the trading screen at " + under.Text();
    return "";
}

// Two monitors side by side, the left one at 1.25 times the scale, the right one at twice
// it (QT_SCREEN_SCALE_FACTORS): the program's units are each monitor's own. The trader
// drags the trading screen onto the right monitor: 银期转账 and 选项设置 each open wholly
// on that monitor, centred on the trading screen as far as the monitor lets them be, as
// they do at one scale; so does the lock box, and after the unlock the trading screen is
// where he dropped it.
TEST(DesktopXMixedScales, DialogsOpenOnTheirOwnersMonitorCentredOnIt) {
    Desk::Options options = ChangingScreen();
    options.screen = "3840x1080";
    Desk desk(options);
    GuideFinished(desk);
    ASSERT_TRUE(desk.ChangeSettings({{"<m_bMaximized>1<", "<m_bMaximized>0<"},
                                     {"<m_MainFrameWidth>1280<", "<m_MainFrameWidth>800<"},
                                     {"<m_MainFrameHeight>800<", "<m_MainFrameHeight>480<"}}));
    for (const char* monitor : {"left 1920/508x1080/286+0+0 VNC-0", "right 1920/508x1080/286+1920+0 none"})
        ASSERT_EQ(std::system(("DISPLAY=" + desk.Display() + " xrandr --setmonitor " + monitor).c_str()), 0);
    desk.SetTerminalEnvironment("QT_SCREEN_SCALE_FACTORS", "left=1.25;right=2");
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        XHand hand(trader);
        XDesktop& x = hand.X();
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        hand.LogIn();
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        const HWND frame = trader.MainFrame();
        const std::vector<XDesktop::Area> areas = x.MonitorWorkAreas();
        ASSERT_EQ(areas.size(), 2u);
        const XDesktop::Area right = areas[0].x > areas[1].x ? areas[0] : areas[1];
        // Onto the right monitor, its left edge 100 pixels past the monitor's.
        const XDesktop::Area before = FramedAt(x, frame);
        ASSERT_NO_FATAL_FAILURE(hand.DragTitleBar(frame, right.x + 100 - before.x, 0));
        ASSERT_TRUE(trader.WaitFor([&] { return XDesktop::InsideOneOf(FramedAt(x, frame), {right}); }, 10000))
            << "the trading screen is at " << FramedAt(x, frame).Text() << ", not on the right monitor";
        trader.Wait(500);  // the window manager has placed it, the program at the scale of its new monitor
        const XDesktop::Area dropped = FramedAt(x, frame);

        const HWND transfer = OpenTransfer(trader, hand);
        EXPECT_TRUE(trader.WaitFor([&] { return OffItsOwner(x, transfer, frame, right).empty(); }, 5000))
            << "银期转账 opened " << OffItsOwner(x, transfer, frame, right);
        hand.Press(XK_Escape);
        ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(transfer) && hand.HasKeyboard(frame); }, 5000))
            << "Esc did not close 银期转账";

        const HWND settings = trader.App().m_pDlgOption->m_hWnd;
        hand.ChooseInMenu(XK_o, {XK_Up, XK_Return});
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(settings); }, 10000)) << "选项设置 did not open";
        EXPECT_TRUE(trader.WaitFor([&] { return OffItsOwner(x, settings, frame, right).empty(); }, 5000))
            << "选项设置 opened " << OffItsOwner(x, settings, frame, right);
        hand.Press(XK_Escape);
        ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(settings) && hand.HasKeyboard(frame); }, 5000))
            << "Esc did not close 选项设置";

        ASSERT_NO_FATAL_FAILURE(WhileLocked(trader, hand, [&](HWND lock) {
            EXPECT_TRUE(XDesktop::InsideOneOf(FramedAt(x, lock), {right}))
                << "the lock box opened at " << FramedAt(x, lock).Text() << ", not on the trading screen's monitor";
        }));
        EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(XHand::Window(frame)) && FramedAt(x, frame) == dropped; }, 10000))
            << "after the unlock the trading screen is at " << FramedAt(x, frame).Text() << ", not where it was dropped, at "
            << dropped.Text();
        hand.Quit();
    }));
}

// Two monitors side by side, each 1920 by 1080, the left one the primary one, both at one
// scale, and the right one at twice it (QT_SCREEN_SCALE_FACTORS). The trading screen,
// maximised on the left monitor as the terminal starts, is dragged by its title bar onto
// the right one, where openbox keeps it maximised; 银期转账 is opened there. Locked twice
// with Ctrl+L, the pointer resting on the left monitor: after each unlock the trading
// screen is maximised on the right monitor, 银期转账 there too.
TEST(DesktopXScreenChange, AnUnlockLeavesAMaximisedTradingScreenOnItsMonitor) {
    for (const char* scales : {"left=1;right=1", "left=1;right=2"}) {
        SCOPED_TRACE(std::string("QT_SCREEN_SCALE_FACTORS=") + scales);
        Desk::Options options = ChangingScreen();
        options.screen = "3840x1080";
        Desk desk(options);
        GuideFinished(desk);
        // Its normal size fits the right monitor at twice the scale.
        ASSERT_TRUE(desk.ChangeSettings({{"<m_MainFrameWidth>1280<", "<m_MainFrameWidth>800<"},
                                         {"<m_MainFrameHeight>800<", "<m_MainFrameHeight>480<"}}));
        for (const char* monitor : {"left 1920/508x1080/286+0+0 VNC-0", "right 1920/508x1080/286+1920+0 none"})
            ASSERT_EQ(std::system(("DISPLAY=" + desk.Display() + " xrandr --setmonitor " + monitor).c_str()), 0);
        desk.SetTerminalEnvironment("QT_SCREEN_SCALE_FACTORS", scales);
        EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
            XHand hand(trader);
            XDesktop& x = hand.X();
            ASSERT_EQ(QGuiApplication::screens().size(), 2);
            hand.LogIn();
            ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
            const HWND frame = trader.MainFrame();
            const XDesktop::Area left{0, 0, 1920, 1080}, right{1920, 0, 1920, 1080};
            const auto maximisedOn = [&](const XDesktop::Area& monitor) {
                const xcb_window_t window = XHand::Window(frame);
                return x.Viewable(window) && x.HasState(window, "_NET_WM_STATE_MAXIMIZED_VERT") &&
                       x.HasState(window, "_NET_WM_STATE_MAXIMIZED_HORZ") && XDesktop::InsideOneOf(FramedAt(x, frame), {monitor});
            };
            ASSERT_TRUE(trader.WaitFor([&] { return maximisedOn(left); }, 10000))
                << "the trading screen is not maximised on the left monitor: it is at " << FramedAt(x, frame).Text();
            ASSERT_NO_FATAL_FAILURE(hand.PullTitleBar(frame, right.x, 0));
            ASSERT_TRUE(trader.WaitFor([&] { return maximisedOn(right); }, 10000))
                << "the trading screen is not maximised on the right monitor: it is at " << FramedAt(x, frame).Text();
            // The program hears where the window manager moved it (its dialogs open over it).
            const auto heard = [&] {
                RECT rc{};
                if (!GetWindowRect(frame, &rc)) return false;
                const QScreen* on = QGuiApplication::screenAt(QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
                return on && on->geometry().x() > 0;
            };
            ASSERT_TRUE(trader.WaitFor(heard, 10000)) << "the program did not hear that the trading screen went right";
            const HWND transfer = OpenTransfer(trader, hand);
            ASSERT_TRUE(XDesktop::InsideOneOf(FramedAt(x, transfer), {right})) << "银期转账 is at " << FramedAt(x, transfer).Text();

            for (int round = 1; round <= 2; ++round) {
                SCOPED_TRACE("lock " + std::to_string(round));
                x.MoveTo(left.x + left.width / 2, left.y + left.height / 2);
                ASSERT_NO_FATAL_FAILURE(WhileLocked(trader, hand, [](HWND) {}));
                EXPECT_TRUE(trader.WaitFor([&] { return maximisedOn(right); }, 10000))
                    << "after the unlock the trading screen is at " << FramedAt(x, frame).Text() << ", maximised "
                    << x.HasState(XHand::Window(frame), "_NET_WM_STATE_MAXIMIZED_VERT") << ", not maximised on the right monitor";
                EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(XHand::Window(transfer)); }, 10000)) << "银期转账 did not come back";
                EXPECT_TRUE(XDesktop::InsideOneOf(FramedAt(x, transfer), {right}))
                    << "after the unlock 银期转账 is at " << FramedAt(x, transfer).Text();
                ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(transfer); }, 10000))
                    << "银期转账 did not get the keyboard back: it is in " << x.Focus() << ", the active window " << x.ActiveWindow();
            }
            hand.Quit();
        }));
    }
}

}  // namespace
