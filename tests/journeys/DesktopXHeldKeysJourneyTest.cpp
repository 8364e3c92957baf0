// Journeys of a key held down as a hand holds it, with the X server repeating it as its
// stock settings have it (after 660 ms, 25 times a second), under nine window managers,
// worked only through the X server and judged by the broker's records: Enter held
// in the order panel's price and on 确认下单 sends one order and leaves the terminal
// running; Enter held on each button of 银期转账 that sends sends one request, whose answer
// stays up until the trader's next press closes it.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "Desk.h"
#include "TestSupport.h"
#include "Trader.h"
#include "XDesktop.h"
#include "XHand.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogTextBox.h"
#include "dialogs/DialogTransferMoney.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;

// How long the trader holds the key: well past the repeat's delay.
constexpr int kHeldMs = 1500;

// The investor's orders the broker has received today.
std::size_t BrokerOrderCount(Trader& trader) {
    std::istringstream all(trader.AskDesk("Orders", {"000001"}));
    std::size_t count = 0;
    for (std::string line; std::getline(all, line);) count += line.empty() ? 0 : 1;
    return count;
}

// Waits until the held key is let go and the terminal has taken all the server sent
// meanwhile, then a while longer: a request a repeat sent would have reached the broker.
void AfterTheHold(Trader& trader, XHand& hand) {
    ASSERT_TRUE(trader.WaitFor([&] { return !hand.Holding(); }, kHeldMs + 10000)) << "the key was not let go";
    hand.Settle();
    trader.Wait(500);
}

// The terminal's own loop still runs: a wait in it lasts its time, where a quit posted (the
// end of the terminal) would cut it short at once. (The wait counts whole milliseconds of
// its own clock, so it may end a moment before 300 ms of this one.)
::testing::AssertionResult StillRunning(Trader& trader) {
    const auto start = std::chrono::steady_clock::now();
    trader.Wait(300);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (waited.count() >= 250 && IsWindowVisible(trader.MainFrame())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the terminal is ending: a quit cut its wait short (" << waited.count()
                                         << " ms), the trading screen " << (IsWindowVisible(trader.MainFrame()) ? "shown" : "gone");
}

// Enter held in 价格 moves the keyboard on to 下单 once, and sends nothing. Enter then
// pressed on 下单 opens 确认下单, and Enter held on that confirms the order once: the
// repeats after press nothing in the trading screen, which has the keyboard again.
void HoldEnterInThePriceAndOnTheConfirmation(Trader& trader, XHand& hand) {
    const HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
    const Trader::BrokerQuote quote = trader.Quote("rb2705");
    ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelInstrument), "rb2705"));
    hand.Press(XK_Return);
    ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelPrice), Trader::PriceText(quote.bid - 10 * quote.tick, quote.tick)));
    const std::size_t before = BrokerOrderCount(trader);

    hand.Hold(XK_Return, kHeldMs);
    ASSERT_NO_FATAL_FAILURE(AfterTheHold(trader, hand));
    EXPECT_EQ(BrokerOrderCount(trader), before) << "Enter held in the price sent orders:\n" << trader.AskDesk("Orders", {"000001"});
    EXPECT_EQ(GetFocus(), Trader::FindChildByText(panel, "下单")) << "Enter held in the price did not stop at 下单";
    ASSERT_TRUE(StillRunning(trader));

    bool confirmed = false;
    trader.WhenDialog([&](HWND dialog) {
        ASSERT_TRUE(trader.WaitFor([&] { return InFront(hand, dialog, trader.MainFrame()); }, 10000))
            << "确认下单 did not open in front with the keyboard";
        confirmed = true;
        hand.Hold(XK_Return, kHeldMs);
    });
    hand.Press(XK_Return);
    ASSERT_TRUE(trader.WaitFor([&] { return confirmed; }, 10000)) << "确认下单 did not open";
    ASSERT_NO_FATAL_FAILURE(AfterTheHold(trader, hand));
    EXPECT_EQ(BrokerOrderCount(trader), before + 1) << trader.AskDesk("Orders", {"000001"});
    ASSERT_TRUE(StillRunning(trader));
    EXPECT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(trader.MainFrame()); }, 10000))
        << "the trading screen did not get the keyboard back";
}

// Enter held on each button of 银期转账 that sends (reached with Tab, as a trader at the
// keyboard goes there) sends its request once; its answer comes and stays up, unread by
// the repeats, until Enter pressed again closes it.
void HoldEnterOnEachSendingButtonOfTheTransfer(Trader& trader, XHand& hand) {
    const HWND transfer = trader.App().m_pDlgTransferMoney->m_hWnd;
    ASSERT_TRUE(OpenTheTransferAtItsAmount(trader, hand));
    ASSERT_TRUE(trader.WaitFor([&] { return CComboBox(GetDlgItem(transfer, 10011)).GetCount() > 0; }, 10000))
        << "no bank to choose";
    struct Case {
        const char* button;
        const char* amount;  // null: the request takes none
        const char* request;
        HWND answer;
    };
    const HWND box = trader.MessageWindow(), text = trader.App().m_pDlgTextBox->m_hWnd;
    const Case cases[] = {
        {"期货账户资金转银行", "1", "ReqFromFutureToBankByFuture", box},
        {"银行资金转期货账户", "2", "ReqFromBankToFutureByFuture", box},
        {"查询银行账户", nullptr, "ReqQueryBankAccountMoneyByFuture", text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(transfer, 7704), "123456"));
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(transfer, 7712), "123456"));
        if (c.amount) {
            ASSERT_TRUE(hand.TypeInto(GetDlgItem(transfer, kTransferAmount), c.amount));
        }
        const HWND button = Trader::FindChildByText(transfer, c.button);
        for (int tabs = 0; tabs < 16 && GetFocus() != button; ++tabs) {
            hand.Press(XK_Tab);
            hand.Settle();
        }
        ASSERT_EQ(GetFocus(), button) << "Tab does not reach the button";

        hand.Hold(XK_Return, kHeldMs);
        ASSERT_NO_FATAL_FAILURE(AfterTheHold(trader, hand));
        EXPECT_EQ(trader.AskDesk("Requests", {c.request}), "1") << "the held Enter sent the request more than once";
        EXPECT_TRUE(IsWindowVisible(c.answer)) << "the repeats closed the answer unread";
        hand.Press(XK_Return);
        EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(c.answer) && hand.HasKeyboard(transfer); }, 10000))
            << "Enter did not close the answer and give 银期转账 the keyboard back";
        EXPECT_TRUE(trader.WaitFor([&] { return IsWindowEnabled(button) != FALSE; }, 5000)) << "the button stays off";
        hand.Settle();
        EXPECT_EQ(trader.AskDesk("Requests", {c.request}), "1") << "the Enter meant for the answer sent the request again";
    }
    ASSERT_TRUE(StillRunning(trader));
    hand.ClickButton(transfer, "取消");
    EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(transfer); }, 5000)) << "取消 did not close 银期转账";
}

using DesktopXHeldKeys = UnderEachWindowManager;

// Both in one session, for the time a log-in takes.
TEST_P(DesktopXHeldKeys, EnterHeldSendsOneOrderAndEachTransferButtonOneRequest) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        ASSERT_NO_FATAL_FAILURE(HoldEnterInThePriceAndOnTheConfirmation(trader, hand));
        ASSERT_NO_FATAL_FAILURE(HoldEnterOnEachSendingButtonOfTheTransfer(trader, hand));
        hand.Quit();
    }, GetParam()));
}

// The window managers that give a box the keyboard each in their own way (herbstluftwm
// tiles as i3 does, and is left out for the time a run takes).
INSTANTIATE_TEST_SUITE_P(, DesktopXHeldKeys,
                         ::testing::Values(WindowManager::Openbox, WindowManager::Icewm, WindowManager::Xfwm4, WindowManager::I3,
                                           WindowManager::Metacity, WindowManager::Fvwm, WindowManager::KwinX11, WindowManager::Jwm,
                                           WindowManager::Awesome),
                         NameOfParam);

}  // namespace
