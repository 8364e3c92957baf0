// Journeys of the keyboard given back, worked only through the X server: the order panel's
// price keeps its caret where the trader left it when the keyboard comes back to it
// (银期转账 closed with Esc, an unlock, the trading screen brought back from minimised), so
// that the next digit goes in at the caret instead of replacing the whole price; and the
// trading screen brought back from minimised with 银期转账 open gives 银期转账 the keyboard at
// once: what the trader types as soon as he sees the windows goes there.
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

// Minimises the trading screen as a task bar does and brings it back from there once the
// program has seen it go (its windows off the screen); back once the X server shows it and
// `alsoShown`, another window of it, again.
void MinimiseAndBringBack(Trader& trader, XHand& hand, HWND alsoShown) {
    XDesktop& x = hand.X();
    const HWND frame = trader.MainFrame();
    const xcb_window_t screen = XHand::Window(frame);
    x.Iconify(screen);
    ASSERT_TRUE(trader.WaitFor([&] {
        return x.WmState(screen) == 3 && !x.Viewable(screen) && IsIconic(frame) &&
               !(alsoShown && Testing::ShownByDesktop(alsoShown));
    }, 10000)) << "the window manager did not minimise the trading screen, or the program did not hear of it";
    x.ActivateFromTaskBar(screen);
    ASSERT_TRUE(trader.WaitFor([&] { return x.Viewable(screen) && !(alsoShown && !x.Viewable(XHand::Window(alsoShown))); }, 10000))
        << "the trading screen did not come back";
}

// The price typed and its caret put at its start (Left and Right step the price); 银期转账
// opened over it, at its amount. Brought back from minimised, the trading screen gives
// 银期转账 the keyboard at once: the digits the trader types as soon as he sees the windows
// and the window manager has done with them go into the amount. Then each gesture gives the
// price the keyboard back, and one digit typed at once goes in at the caret. i3 minimises
// nothing; awesome now and then leaves the keyboard in a window of its own after a click
// into a field of the order panel (the notices journey is not run there for it either), so
// there the price is not typed and the journey ends with 银期转账.
void GivenBackUnder(WindowManager manager, Trader& trader, XHand& hand) {
    ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
    XDesktop& x = hand.X();
    const HWND frame = trader.MainFrame(), panel = trader.App().m_pViewOrderStand->m_hWnd;
    const HWND price = GetDlgItem(panel, kPanelPrice), transfer = trader.App().m_pDlgTransferMoney->m_hWnd;
    const bool typesThePrice = manager != WindowManager::Awesome, minimises = manager != WindowManager::I3;
    std::string reads;
    std::size_t caret = 0;
    if (typesThePrice) {
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelInstrument), "rb2705"));
        hand.Press(XK_Return);
        ASSERT_TRUE(hand.TypeInto(price, "3500"));
        hand.Press(XK_Home);
        reads = "3500";
    }
    const std::string priceBefore = GetWindowText(XHand::Edit(price));
    const auto inThePrice = [&] { return hand.HasKeyboard(frame) && GetFocus() == XHand::Edit(price); };
    const auto where = [&] {
        return "the active window is " + std::to_string(x.ActiveWindow()) + ", the keyboard in " + std::to_string(x.Focus()) +
               " (the trading screen is " + std::to_string(XHand::Window(frame)) + ", 银期转账 " +
               std::to_string(XHand::Window(transfer)) + "); the terminal's keyboard is in \"" + GetWindowText(GetFocus()) +
               "\" of \"" + GetWindowText(GetAncestor(GetFocus(), GA_ROOT)) + "\"";
    };
    const auto typedAtTheCaret = [&](const char* digit) {
        x.Type(digit);
        reads.insert(caret++, digit);
        return hand.Reads(price, reads);
    };

    ASSERT_TRUE(OpenTheTransferAtItsAmount(trader, hand));
    if (minimises) {
        SCOPED_TRACE("brought back from minimised with 银期转账 open");
        ASSERT_NO_FATAL_FAILURE(MinimiseAndBringBack(trader, hand, transfer));
        // The trader types as soon as the windows are back and the window manager and the
        // program are done with them: the program has heard the window manager's moves, and
        // the window manager has carried out what the program asked in answer. The keys go
        // wherever the X server has the keyboard then.
        hand.AwaitDesktop();
        x.Type("45");
        EXPECT_TRUE(hand.Reads(GetDlgItem(transfer, kTransferAmount), "45")) << "the keys typed after the restore went elsewhere: " << where();
        EXPECT_TRUE(hand.Reads(price, priceBefore)) << "the keys typed after the restore went into the price";
    }
    {
        SCOPED_TRACE("银期转账 closed with Esc");
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(transfer); }, 10000)) << "银期转账 has no keyboard: " << where();
        hand.Press(XK_Escape);
        ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(transfer) && hand.HasKeyboard(frame); }, 10000))
            << "Esc did not close 银期转账 and give the trading screen the keyboard back: " << where();
        if (!typesThePrice) {
            hand.Quit();
            return;
        }
        ASSERT_TRUE(trader.WaitFor(inThePrice, 10000)) << "the keyboard did not come back to the price: " << where();
        EXPECT_TRUE(typedAtTheCaret("1"));
    }
    {
        SCOPED_TRACE("unlocked");
        ASSERT_NO_FATAL_FAILURE(LockAndUnlock(trader, hand));
        ASSERT_TRUE(trader.WaitFor(inThePrice, 10000)) << "the keyboard did not come back to the price: " << where();
        EXPECT_TRUE(typedAtTheCaret("2"));
    }
    if (minimises) {
        SCOPED_TRACE("brought back from minimised");
        ASSERT_NO_FATAL_FAILURE(MinimiseAndBringBack(trader, hand, 0));
        ASSERT_TRUE(trader.WaitFor(inThePrice, 10000)) << "the keyboard did not come back to the price: " << where();
        EXPECT_TRUE(typedAtTheCaret("3"));
    }
    hand.Quit();
}

TEST_P(DesktopXCaret, ThePriceGivenBackKeepsItsCaretAndARestoreGivesTheTransferTheKeyboardAtOnce) {
    const WindowManager manager = GetParam();
    EXPECT_TRUE(RunLoggedInOnDesktop([manager](Trader& trader, XHand& hand) { GivenBackUnder(manager, trader, hand); }, manager));
}

// Not under herbstluftwm yet: there a click into the order panel's instrument leaves the
// keyboard out of the field now and then.
INSTANTIATE_TEST_SUITE_P(, DesktopXCaret,
                         ::testing::Values(WindowManager::Openbox, WindowManager::Icewm, WindowManager::Xfwm4, WindowManager::I3,
                                           WindowManager::Metacity, WindowManager::Fvwm, WindowManager::KwinX11,
                                           WindowManager::Jwm, WindowManager::Awesome),
                         NameOfParam);

}  // namespace
