// Journeys of the trading screen's windows on desktops with a window manager, under openbox
// and under icewm, worked only through the X server: the screen minimised from the window
// manager stays off the screen and comes back as it was with the windows it owns.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Desk.h"
#include "Trader.h"
#include "XDesktop.h"
#include "XHand.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogQuerySettlementInfo.h"
#include "dialogs/DialogTextBox.h"

#include "platform/ui/TestSupport.h"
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

using DesktopXWindows = UnderEachWindowManager;

// Minimised from the window manager (as its title bar's button and a task bar do), the
// trading screen stays off the screen with the windows it owns; brought back from the
// task bar it is where it was, maximised, with the keyboard, and they are above it again.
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
        EXPECT_TRUE(trader.WaitFor([&] { return x.WmState(screen) == 1 && hand.HasKeyboard(frame); }, 10000))
            << "the task bar did not bring the trading screen back with the keyboard: its state " << x.WmState(screen)
            << ", the active window " << x.ActiveWindow();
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

INSTANTIATE_TEST_SUITE_P(, DesktopXWindows, OpenboxAndIcewm(), NameOfParam);

}  // namespace
