// Journeys of the message box a dialog raises, on desktops with a window manager (openbox,
// icewm, xfwm4 and i3), worked only through the X server: the box comes in front of the
// dialog that raised it with the keyboard, Enter closes it, and the dialog has the
// keyboard again.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

#include "Desk.h"
#include "TestSupport.h"
#include "Trader.h"
#include "XDesktop.h"
#include "XHand.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogQuerySettlementInfo.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;

// What the desktop says of a window and the one beneath it, for a journey that failed.
std::string Where(XHand& hand, HWND upper, HWND lower) {
    XDesktop& x = hand.X();
    const xcb_window_t up = XHand::Window(upper), low = XHand::Window(lower);
    return "\"" + GetWindowText(upper) + "\" (" + std::to_string(up) + ", transient for " + std::to_string(x.TransientFor(up)) +
           (x.Viewable(up) ? "" : ", not on the screen") + (x.StackedAbove(up, low) ? ", above" : ", not above") + " \"" +
           GetWindowText(lower) + "\" " + std::to_string(low) + "); the active window is " + std::to_string(x.ActiveWindow()) +
           ", the keyboard in " + std::to_string(x.Focus()) + "; the terminal's keyboard is in \"" + GetWindowText(GetFocus()) +
           "\" of \"" + GetWindowText(GetAncestor(GetFocus(), GA_ROOT)) + "\"";
}

using DesktopXBoxes = UnderEachWindowManager;

// 查月结算单 in 历史结算结果查询: the broker keeps no month's statement (1097), and its
// refusal comes in front of the query with the keyboard. Enter closes it; the query has
// the keyboard again, and Esc closes the query.
TEST_P(DesktopXBoxes, TheRefusalOfAMonthsStatementComesInFrontOfTheQueryWithTheKeyboard) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        const HWND frame = trader.MainFrame();
        const HWND query = trader.App().m_pDlgQuerySettlementInfo->m_hWnd;
        const HWND box = trader.MessageWindow();
        hand.ChooseInSystemMenu({XK_Down, XK_Return});
        ASSERT_TRUE(trader.WaitFor([&] { return InFront(hand, query, frame); }, 10000))
            << "历史结算结果查询 did not open in front of the trading screen with the keyboard: " << Where(hand, query, frame);

        hand.ClickButton(query, "查月结算单");
        EXPECT_TRUE(trader.WaitFor([&] {
            return trader.ShownMessage().find("不提供月结算单") != std::string::npos && InFront(hand, box, query);
        }, 10000)) << trader.ShownMessage() << ": " << Where(hand, box, query);
        EXPECT_EQ(hand.X().TransientFor(XHand::Window(box)), XHand::Window(query))
            << "the box does not belong to the query on the desktop";

        hand.Press(XK_Return);
        EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(box) && hand.HasKeyboard(query); }, 10000))
            << "Enter did not close the box and give the query the keyboard back: " << Where(hand, box, query);
        hand.Press(XK_Escape);
        EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(query); }, 5000)) << "Esc did not close the query";
        hand.Quit();
    }, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(, DesktopXBoxes, OpenboxIcewmXfwm4AndI3(), NameOfParam);

}  // namespace
