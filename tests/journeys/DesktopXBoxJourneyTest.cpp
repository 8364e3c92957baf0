// Journeys of the boxes a dialog raises, under every window manager and awesome, worked only
// through the X server: the box comes in front of the dialog that raised it with the keyboard,
// as a window of it on the desktop; Enter or Esc closes it and presses nothing in the dialog,
// which has the keyboard again.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

#include "Desk.h"
#include "TestSupport.h"
#include "Trader.h"
#include "XDesktop.h"
#include "XHand.h"
#include "app/shell/DialogConnecting.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogQuerySettlementInfo.h"
#include "dialogs/DialogTextBox.h"
#include "dialogs/DialogTransferMoney.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/ui/Controls.h"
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

// Each answer of 银期转账 (the two transfers' and the bank balance's) comes in front of it
// with the keyboard, as a window of it on the desktop; Enter or Esc closes it, 银期转账 has
// the keyboard again, and the key pressed nothing behind the answer: the broker received
// each request once. The button that sent a request waits while it is out and while its
// answer is up.
TEST_P(DesktopXBoxes, EachAnswerOfTheTransferComesInFrontOfItAndOnePressSendsOneRequest) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        const HWND frame = trader.MainFrame();
        const HWND transfer = trader.App().m_pDlgTransferMoney->m_hWnd;
        hand.ChooseInMenu(XK_t, {XK_Return});
        ASSERT_TRUE(trader.WaitFor([&] { return InFront(hand, transfer, frame); }, 10000))
            << "银期转账 did not open in front of the trading screen with the keyboard: " << Where(hand, transfer, frame);
        ASSERT_TRUE(trader.WaitFor([&] { return CComboBox(GetDlgItem(transfer, 10011)).GetCount() > 0; }, 10000))
            << "no bank to choose";

        struct Case {
            const char* button;
            const char* amount;  // null: the request takes none
            xcb_keysym_t key;    // closes the answer
            const char* request;
            HWND answer;
            const char* says;  // in the answer's title and text
        };
        const HWND box = trader.MessageWindow(), text = trader.App().m_pDlgTextBox->m_hWnd;
        const Case cases[] = {
            {"期货账户资金转银行", "1", XK_Return, "ReqFromFutureToBankByFuture", box, "期货资金转银行 1.00 元"},
            {"银行资金转期货账户", "2", XK_Escape, "ReqFromBankToFutureByFuture", box, "银行资金转期货 2.00 元"},
            {"查询银行账户", nullptr, XK_Return, "ReqQueryBankAccountMoneyByFuture", text, "银行资金账户"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.button);
            ASSERT_TRUE(hand.TypeInto(GetDlgItem(transfer, 7704), "123456"));
            ASSERT_TRUE(hand.TypeInto(GetDlgItem(transfer, 7712), "123456"));
            if (c.amount) {
                ASSERT_TRUE(hand.TypeInto(GetDlgItem(transfer, 7705), c.amount));
            }
            const HWND button = Trader::FindChildByText(transfer, c.button);
            hand.ClickButton(transfer, c.button);
            const auto shown = [&] { return c.answer == box ? trader.ShownMessage() : GetWindowText(c.answer); };
            EXPECT_TRUE(trader.WaitFor([&] {
                return IsWindowVisible(c.answer) && shown().find(c.says) != std::string::npos && InFront(hand, c.answer, transfer);
            }, 10000)) << shown() << ": " << Where(hand, c.answer, transfer);
            EXPECT_EQ(hand.X().TransientFor(XHand::Window(c.answer)), XHand::Window(transfer))
                << "the answer does not belong to 银期转账 on the desktop";
            EXPECT_FALSE(IsWindowEnabled(button)) << "the button is ready again while its answer is up";
            hand.Press(c.key);
            EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(c.answer) && hand.HasKeyboard(transfer); }, 10000))
                << "the key did not close the answer and give 银期转账 the keyboard back: " << Where(hand, c.answer, transfer);
            EXPECT_TRUE(trader.WaitFor([&] { return IsWindowEnabled(button) != FALSE; }, 5000)) << "the button stays off";
            trader.Wait(500);  // a request the key sent would have reached the broker by now
            hand.Settle();
            EXPECT_EQ(trader.AskDesk("Requests", {c.request}), "1") << "the key meant for the answer sent the request again";
            EXPECT_FALSE(IsWindowVisible(c.answer)) << "a second answer came";
        }
        hand.ClickButton(transfer, "取消");
        EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(transfer); }, 5000)) << "取消 did not close 银期转账";
        hand.Quit();
    }, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(, DesktopXBoxes, EveryWindowManager(), NameOfParam);
// And under awesome, which keeps the keyboard in a window of its own where a window it
// holds for its focused one could not take it (the notices below are not run there yet: a
// click into the order panel's price left the keyboard in such a window now and then).
INSTANTIATE_TEST_SUITE_P(Awesome, DesktopXBoxes, ::testing::Values(WindowManager::Awesome), NameOfParam);

// Notices that come by themselves while the trader types into the order panel's price: a
// trading notice of the broker, then the notice of a fill, each opening above the ones
// before it without taking the keyboard. 确定 clicked on a notice gives the keyboard back to
// the price, where the next keys go.
using DesktopXNotices = UnderEachWindowManager;
TEST_P(DesktopXNotices, EachNoticeOpensInFrontAndClosedGivesTheKeyboardBack) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        XDesktop& x = hand.X();
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        const HWND frame = trader.MainFrame(), panel = trader.App().m_pViewOrderStand->m_hWnd;
        const HWND price = GetDlgItem(panel, kPanelPrice);
        const HWND trading = trader.App().m_pDlgHTML->m_hWnd, fill = trader.MessageWindow();
        Trader::BrokerQuote q;
        std::string resting;
        ASSERT_TRUE(RestABuy(trader, hand, resting, q));
        const std::string typed = Trader::PriceText(q.bid + 30 * q.tick, q.tick);
        ASSERT_TRUE(hand.TypeInto(price, typed));
        // The keyboard is in the price, as the desktop says (a window manager that took a
        // notice for the active one is told otherwise a moment later; the keys go to the
        // price all the while), while a notice is in sight.
        const auto inThePrice = [&] { return hand.HasKeyboard(frame) && GetFocus() == XHand::Edit(price); };
        const auto where = [&] {
            return "the active window is " + std::to_string(x.ActiveWindow()) + ", the keyboard in " + std::to_string(x.Focus()) +
                   " (the trading screen is " + std::to_string(XHand::Window(frame)) + "); the terminal's keyboard is in \"" +
                   GetWindowText(GetFocus()) + "\" of \"" + GetWindowText(GetAncestor(GetFocus(), GA_ROOT)) + "\"";
        };

        ASSERT_EQ(trader.AskDesk("TradingNotice", {"000001", "午间休市时段调整"}), "ok");
        EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(XHand::Window(trading)) && x.StackedAbove(XHand::Window(trading), XHand::Window(frame)); },
                                   10000))
            << "the trading notice did not open above the trading screen";
        EXPECT_TRUE(trader.WaitFor(inThePrice, 5000)) << "the trading notice took the keyboard: " << where();

        // The market comes down to the resting buy: it fills, and the fill's notice opens
        // in front of the trading notice.
        ASSERT_EQ(trader.AskDesk("SetQuote", {"rb2705", resting, Trader::PriceText(q.bid - 11 * q.tick, q.tick), "30", resting, "30"}),
                  "ok");
        EXPECT_TRUE(trader.WaitFor([&] {
            return trader.ShownMessage().find("成交通知") == 0 && x.Viewable(XHand::Window(fill)) &&
                   x.StackedAbove(XHand::Window(fill), XHand::Window(trading));
        }, 20000)) << "the fill's notice did not open in front of the trading notice: " << trader.ShownMessage();
        EXPECT_TRUE(trader.WaitFor(inThePrice, 5000)) << "the fill's notice took the keyboard: " << where();

        // Each closed with a click on its button: the keyboard is back in the price, its
        // caret where the trader left it, at the end: what he types next is added there,
        // and BackSpace takes it away again.
        for (const auto& closing : {std::make_pair(fill, "确定"), std::make_pair(trading, "关闭")}) {
            const HWND notice = closing.first;
            SCOPED_TRACE(GetWindowText(notice));
            hand.ClickButton(notice, closing.second);
            EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(notice) && inThePrice(); }, 10000))
                << "closed, the notice did not give the keyboard back to the price: " << where();
            x.Type("0");
            EXPECT_TRUE(hand.Reads(price, typed + "0")) << "the keys went elsewhere, or replaced the price";
            hand.Press(XK_BackSpace);
            EXPECT_TRUE(hand.Reads(price, typed));
        }
        hand.Quit();
    }, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(, DesktopXNotices, EveryWindowManager(), NameOfParam);

// 期货账户资金转银行 double-clicked while the broker keeps the transfer unanswered: one
// transfer goes out and the button waits; Enter, Space and Esc pressed meanwhile press
// nothing (银期转账 stays open). The lost connection ends the request: its failure comes in
// front of 银期转账 with the keyboard, and once it is closed the button is ready again.
TEST(DesktopXTransfer, ADoubleClickAndTheKeysPressedWhileTheTransferIsOutSendItOnce) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        const char* const request = "ReqFromFutureToBankByFuture";
        ASSERT_EQ(trader.AskDesk("Unanswered", {request}), "ok");
        const HWND transfer = trader.App().m_pDlgTransferMoney->m_hWnd;
        hand.ChooseInMenu(XK_t, {XK_Return});
        ASSERT_TRUE(trader.WaitFor([&] { return InFront(hand, transfer, trader.MainFrame()); }, 10000));
        ASSERT_TRUE(trader.WaitFor([&] { return CComboBox(GetDlgItem(transfer, 10011)).GetCount() > 0; }, 10000));
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(transfer, 7704), "123456"));
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(transfer, 7712), "123456"));
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(transfer, 7705), "1"));

        const HWND button = Trader::FindChildByText(transfer, "期货账户资金转银行");
        RECT rc{};
        GetClientRect(button, &rc);
        unsigned long window = 0;
        POINT native{};
        ASSERT_TRUE(Testing::NativePoint(button, POINT{rc.right / 2, rc.bottom / 2}, window, native));
        ASSERT_TRUE(hand.DoubleClickAt(static_cast<xcb_window_t>(window), native.x, native.y, "期货账户资金转银行"));
        EXPECT_TRUE(trader.WaitFor([&] { return trader.AskDesk("Requests", {request}) == "1"; }, 10000)) << "no transfer went out";
        EXPECT_FALSE(IsWindowEnabled(button)) << "the button is ready while its transfer is out";
        for (xcb_keysym_t key : {XK_Return, XK_space, XK_Escape}) hand.Press(key);
        hand.Settle();
        trader.Wait(500);  // a request the keys sent would have reached the broker by now
        EXPECT_EQ(trader.AskDesk("Requests", {request}), "1") << "a second transfer went out";
        EXPECT_TRUE(IsWindowVisible(transfer)) << "Esc closed 银期转账 while its transfer was out";

        // The connection lost, the transfer is reported failed.
        EXPECT_EQ(trader.AskDesk("DropTrade"), "ok");
        const HWND box = trader.MessageWindow();
        EXPECT_TRUE(trader.WaitFor([&] {
            return trader.ShownMessage().find("银期操作失败") != std::string::npos && InFront(hand, box, transfer);
        }, 20000)) << trader.ShownMessage() << ": " << Where(hand, box, transfer);
        EXPECT_FALSE(IsWindowEnabled(button)) << "the button is ready while the failure is up";
        hand.Press(XK_Return);
        EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(box) && hand.HasKeyboard(transfer); }, 10000))
            << Where(hand, box, transfer);
        EXPECT_TRUE(trader.WaitFor([&] { return IsWindowEnabled(button) != FALSE; }, 5000)) << "the button stays off";
        EXPECT_EQ(trader.AskDesk("Requests", {request}), "1");
        const HWND lost = trader.App().m_pDlgConnecting->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(lost); }, 30000)) << "not logged in again";
        hand.ClickButton(transfer, "取消");
        hand.Quit();
    }));
}

}  // namespace
