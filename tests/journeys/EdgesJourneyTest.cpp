// Journeys of the smaller edges of a trader's desktop framed by a window manager: the lock
// and its unlock keep a maximised window maximised, and the first start on a small screen
// (1024 by 768) puts every window's title bar on the screen; the trader's keys and clicks
// go through the X server.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Desk.h"
#include "TestSupport.h"
#include "Trader.h"
#include "XHand.h"
#include "app/shell/AutoLock.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogGuide.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogSettlementInfo.h"
#include "dialogs/DialogTextBox.h"
#include "login/DialogLogin.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;

std::string Describe(const RECT& rc) {
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + " " + std::to_string(rc.right - rc.left) + "x" +
           std::to_string(rc.bottom - rc.top);
}

// The window with the frame the window manager draws round it, as the screen shows it.
RECT Framed(HWND window) { return Testing::WindowFrameRect(window); }

// How many windows the window manager shows as its clients (-1 when it cannot be asked).
int DesktopClients() {
    FILE* out = ::popen("xprop -root _NET_CLIENT_LIST 2>/dev/null", "r");
    if (!out) return -1;
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    ::pclose(out);
    int count = 0;
    for (std::size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2)) ++count;
    return text.find("window id") == std::string::npos ? -1 : count;
}

// The log-in's notices, once on the screen, read and closed with Esc from the trading
// screen, the newest first.
void CloseTheLoginsNotices(Trader& trader, XHand& hand) {
    const HWND notices[] = {trader.App().m_pDlgHTML->m_hWnd, trader.App().m_pDlgTextBox->m_hWnd};
    for (HWND notice : notices)
        ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(notice); }, 20000)) << "no notice";
    ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(trader.MainFrame()); }, 10000))
        << "the trading screen has not the keyboard";
    for (int shown = 2; shown > 0; --shown) {
        hand.Press(XK_Escape);
        const auto count = [&] { return IsWindowVisible(notices[0]) + IsWindowVisible(notices[1]); };
        ASSERT_TRUE(trader.WaitFor([&] { return count() < shown; }, 5000)) << "Esc closed no notice";
    }
}

TEST(Edges, LockAndUnlockKeepAMaximisedWindowMaximised) {
    Desk desk(WithWindowManager());
    GuideFinished(desk);
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        XHand hand(trader);
        hand.LogIn();
        const HWND frame = trader.MainFrame();
        // The log-in's notices are read and closed first.
        CloseTheLoginsNotices(trader, hand);
        // The shipped settings open the trading screen maximised.
        RECT maximised{};
        ASSERT_TRUE(trader.WaitFor([&] {
            maximised = Framed(frame);
            return IsZoomed(frame) && maximised.top == 0;
        }, 10000)) << "not maximised: " << Describe(Framed(frame));
        bool locked = false;
        trader.WhenDialog([&](HWND lock) {
            locked = true;
            EXPECT_FALSE(IsWindowVisible(frame)) << "the account stays on the screen while locked";
            // The trader sees the lock alone on the desktop before typing.
            EXPECT_TRUE(trader.WaitFor([] { return DesktopClients() == 1; }, 10000))
                << "the desktop shows " << DesktopClients() << " windows while locked";
            const HWND password = GetWindow(GetDlgItem(lock, CDialogAutoLock::IDC_LOCK_PASSWORD), GW_CHILD);
            ASSERT_TRUE(trader.WaitFor([&] { return GetFocus() == password; }, 5000)) << "the keyboard is not in the lock";
            hand.X().Type("123456");
            hand.Press(XK_Return);
        });
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(frame); }, 10000)) << "the trading screen has not the keyboard";
        hand.Press(XK_l, {XK_Control_L});
        ASSERT_TRUE(trader.WaitFor([&] { return locked && IsWindowVisible(frame); }, 10000)) << "no lock, or no unlock";
        RECT after{};
        EXPECT_TRUE(trader.WaitFor([&] {
            after = Framed(frame);
            return IsZoomed(frame) && after.left == maximised.left && after.top == maximised.top &&
                   after.right == maximised.right && after.bottom == maximised.bottom;
        }, 10000)) << "maximised at " << Describe(maximised) << ", after the unlock " << Describe(after)
                   << (IsZoomed(frame) ? "" : ", not maximised");
        hand.Quit();
    }));
}

// The first start on a screen of 1024 by 768: the shipped settings give a trading screen
// of 1280 by 800, maximised. Every window the start shows (the login, the statement to
// confirm, the trading screen, the guide and the notices) is framed by the window manager
// with its title bar on the screen, where the pointer can take it; the trading screen stays
// so when the finished guide applies its settings (centred at 1280 by 800 after losing its
// maximised state to the window manager, its title bar was above the screen).
TEST(Edges, TheFirstStartOnASmallScreenShowsEveryTitleBar) {
    Desk::Options options = WithWindowManager();
    options.screen = "1024x768";
    Desk desk(options);
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        XHand hand(trader);
        CVxManager& app = trader.App();
        RECT area{};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
        ASSERT_EQ(area.right - area.left, 1024);
        auto expectOnScreen = [&](HWND window, const std::string& name) {
            ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(window) != FALSE; }, 30000)) << name << " did not show";
            RECT framed{}, inner{};
            const bool placed = trader.WaitFor([&] {
                framed = Framed(window);
                GetWindowRect(window, &inner);
                return framed.top < inner.top && framed.left >= area.left && framed.top >= area.top &&
                       framed.right <= area.right && framed.bottom <= area.bottom;
            }, 10000);
            EXPECT_TRUE(placed) << name << " framed at " << Describe(framed) << " (the window at " << Describe(inner)
                                << "), the screen's work area " << Describe(area);
        };
        const HWND login = trader.LoginDialog();
        expectOnScreen(login, "the login");
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(login, CDialogLogin::IDC_USER), "000001"));
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(login, CDialogLogin::IDC_PASSWORD), "123456"));
        hand.Press(XK_Return);
        const HWND statement = app.m_pDlgSettlementInfo->m_hWnd;
        expectOnScreen(statement, "the statement");
        hand.ClickButton(statement, "确认");
        expectOnScreen(trader.MainFrame(), "the trading screen");
        const HWND guide = app.m_pDlgGuide->m_hWnd;
        for (HWND window : {guide, app.m_pDlgHTML->m_hWnd, app.m_pDlgTextBox->m_hWnd})
            expectOnScreen(window, "\"" + Trader::Text(window) + "\"");
        // The notices read and closed, the guide finished applies its settings: the trading
        // screen stays maximised, its title bar on the screen.
        CloseTheLoginsNotices(trader, hand);
        for (int page = 0; page < 10 && IsWindowVisible(GetDlgItem(guide, 1246)); ++page) hand.ClickButton(guide, "下一步 >");
        hand.ClickButton(guide, "完成");
        ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(guide); }, 5000));
        trader.HandleQueued();
        expectOnScreen(trader.MainFrame(), "the trading screen after the guide");
        EXPECT_TRUE(IsZoomed(trader.MainFrame())) << "the trading screen is no longer maximised";
        hand.Quit();
    }));
}

}  // namespace
