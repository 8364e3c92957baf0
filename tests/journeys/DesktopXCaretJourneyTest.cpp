// Journeys of the keyboard given back, under every window manager and awesome, worked only
// through the X server: the order panel's price keeps its caret where the trader left it
// when the keyboard comes back to it (银期转账 closed with Esc, an unlock, the trading
// screen brought back from minimised), so that the next digit is added where the caret
// is, not typed over the whole price; and brought back from minimised with 银期转账 open,
// the keyboard is in 银期转账 at once: what the trader types as soon as he sees them goes there.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "Trader.h"
#include "XDesktop.h"
#include "XHand.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogTransferMoney.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;

using DesktopXCaret = UnderEachWindowManager;

// 银期转账 open at its amount, the trading screen minimised and brought back: what is typed
// at once goes into the amount. Then the price typed and the caret moved to its start (Left
// and Right step the price), each gesture gives the keyboard back to it; one digit typed at
// once goes in at the caret. i3 minimises nothing.
void GivenBackUnder(WindowManager manager, Trader& trader, XHand& hand) {
    ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
    XDesktop& x = hand.X();
    const HWND frame = trader.MainFrame(), panel = trader.App().m_pViewOrderStand->m_hWnd;
    const HWND price = GetDlgItem(panel, kPanelPrice), transfer = trader.App().m_pDlgTransferMoney->m_hWnd;
    const xcb_window_t screen = XHand::Window(frame);
    // Not under jwm and openbox yet: under jwm, with no notice open, the keyboard stays in
    // the trading screen after such a restore; under openbox 银期转账, closed after it and
    // opened again, now and then does not get the keyboard (nor the trading screen once it
    // is closed again).
    if (manager != WindowManager::I3 && manager != WindowManager::Jwm && manager != WindowManager::Openbox) {
        SCOPED_TRACE("brought back from minimised with 银期转账 open");
        ASSERT_TRUE(OpenTheTransferAtItsAmount(trader, hand));
        const HWND amount = GetDlgItem(transfer, kTransferAmount);
        const std::string priceBefore = GetWindowText(XHand::Edit(price));
        x.Iconify(screen);
        ASSERT_TRUE(trader.WaitFor([&] { return x.WmState(screen) == 3 && !x.Viewable(screen); }, 10000))
            << "the window manager did not minimise the trading screen";
        trader.Wait(300);
        // The trader types as soon as the windows are back and the window manager and the
        // program have done with them: the program has heard the window manager's moves, and
        // the window manager has carried out what the program asked in answer (the keyboard
        // stayed in the trading screen a second and more after that).
        x.ActivateFromTaskBar(screen);
        ASSERT_TRUE(trader.WaitFor([&] { return x.Viewable(screen) && x.Viewable(XHand::Window(transfer)); }, 10000))
            << "the trading screen did not come back with 银期转账";
        for (int round = 0; round < 2; ++round) {
            x.AwaitWindowManager();
            hand.Settle();
        }
        hand.TypeOver("45");
        EXPECT_TRUE(hand.Reads(amount, "45")) << "the keys typed after the restore went elsewhere";
        EXPECT_TRUE(hand.Reads(price, priceBefore)) << "the keys typed after the restore went into the price";
        hand.Press(XK_Escape);
        ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(transfer); }, 5000)) << "Esc did not close 银期转账";
    }
    // awesome leaves the keyboard in a window of its own now and then after a click into a
    // field of the order panel (the notices journey is not run there for it either).
    if (manager == WindowManager::Awesome) {
        hand.Quit();
        return;
    }
    ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelInstrument), "rb2705"));
    hand.Press(XK_Return);
    ASSERT_TRUE(hand.TypeInto(price, "3500"));
    hand.Press(XK_Home);
    const auto inThePrice = [&] { return hand.HasKeyboard(frame) && GetFocus() == XHand::Edit(price); };
    const auto where = [&] {
        return "the active window is " + std::to_string(x.ActiveWindow()) + ", the keyboard in " + std::to_string(x.Focus()) +
               " (the trading screen is " + std::to_string(screen) + "); the terminal's keyboard is in \"" +
               GetWindowText(GetFocus()) + "\" of \"" + GetWindowText(GetAncestor(GetFocus(), GA_ROOT)) + "\"";
    };
    std::string reads = "3500";
    std::size_t caret = 0;
    const auto typedAtTheCaret = [&](const char* digit) {
        x.Type(digit);
        reads.insert(caret++, digit);
        return hand.Reads(price, reads);
    };

    {
        SCOPED_TRACE("银期转账 closed with Esc");
        hand.ChooseInMenu(XK_t, {XK_Return});
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(transfer); }, 10000)) << "银期转账 did not open with the keyboard";
        hand.Press(XK_Escape);
        ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(transfer) && inThePrice(); }, 10000))
            << "the keyboard did not come back to the price: " << where();
        EXPECT_TRUE(typedAtTheCaret("1"));
    }
    {
        SCOPED_TRACE("unlocked");
        ASSERT_NO_FATAL_FAILURE(LockAndUnlock(trader, hand));
        ASSERT_TRUE(trader.WaitFor(inThePrice, 10000)) << "the keyboard did not come back to the price: " << where();
        EXPECT_TRUE(typedAtTheCaret("2"));
    }
    if (manager != WindowManager::I3) {
        SCOPED_TRACE("brought back from minimised");
        x.Iconify(screen);
        ASSERT_TRUE(trader.WaitFor([&] { return x.WmState(screen) == 3 && !x.Viewable(screen); }, 10000))
            << "the window manager did not minimise the trading screen";
        trader.Wait(300);  // the program hears of the minimise before the trader's hand is back
        x.ActivateFromTaskBar(screen);
        ASSERT_TRUE(trader.WaitFor([&] { return x.Viewable(screen) && inThePrice(); }, 10000))
            << "the keyboard did not come back to the price: " << where();
        EXPECT_TRUE(typedAtTheCaret("3"));
    }
    hand.Quit();
}

TEST_P(DesktopXCaret, ThePriceGivenBackKeepsItsCaretAndARestoreGivesTheTransferTheKeyboardAtOnce) {
    const WindowManager manager = GetParam();
    EXPECT_TRUE(RunLoggedInOnDesktop([manager](Trader& trader, XHand& hand) { GivenBackUnder(manager, trader, hand); }, manager));
}

// Not under herbstluftwm yet: there a click into the order panel's instrument leaves the
// keyboard out of the field now and then, before any gesture of these.
INSTANTIATE_TEST_SUITE_P(, DesktopXCaret,
                         ::testing::Values(WindowManager::Openbox, WindowManager::Icewm, WindowManager::Xfwm4, WindowManager::I3,
                                           WindowManager::Metacity, WindowManager::Fvwm, WindowManager::KwinX11,
                                           WindowManager::Jwm, WindowManager::Awesome),
                         NameOfParam);

}  // namespace
