// Journey of an order while the broker's trading front is down: refused at once, saying
// that the connection is down and the order was not sent, with the reason in the status
// bar; nothing reaches the broker, and once the terminal is logged in again orders go out.
#include <gtest/gtest.h>

#include "Desk.h"
#include "Trader.h"
#include "app/shell/DialogConnecting.h"
#include "app/shell/VxManager.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/ui/Window.h"
#include "views/ViewOrderAlive.h"
#include "views/ViewLog.h"

namespace {

using namespace Journey;
using namespace Platform;

TEST(Outage, AnOrderWhileTheTradingFrontIsDownIsRefusedAtOnceAndNothingReachesTheBroker) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string price = Trader::PriceText(q.bid - 20 * q.tick, q.tick);
        EXPECT_EQ(trader.AskDesk("StopBroker"), "ok");
        HWND lost = trader.App().m_pDlgConnecting->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(lost); }, 20000)) << "the terminal did not notice";

        // The order is typed and 下单 pressed: no confirmation comes (an unexpected dialog
        // fails the journey), the refusal says why at once.
        HWND panel = trader.FillOrderPanel("rb2705", "买入", "开仓", 2, price);
        trader.ClickButton(panel, "下单");
        ASSERT_TRUE(trader.WaitForMessage("交易服务器连接中断", 5000)) << "no refusal: " << trader.ShownMessage();
        EXPECT_EQ(trader.ShownMessage(), "错误: 交易服务器连接中断, 报单未发出");
        // The reason is among the program's records, each of which the status bar shows as
        // it comes (the records of the lost quote front may have followed it there since).
        auto& log = trader.App().m_pViewLog->List();
        std::string records;
        bool named = false;
        for (int r = 0; r < log.GetItemCount(); ++r) {
            const std::string record = Trader::Cell(log, r, "信息");
            named = named || (record.find("rb2705") != std::string::npos &&
                              record.find("交易服务器连接中断, 报单未发出") != std::string::npos);
            records += record + "\n";
        }
        EXPECT_TRUE(named) << "no record names the order and the reason:\n" << records;
        trader.Picture(trader.MainFrame(), "refused");
        trader.CloseMessages();

        // The broker comes back: the terminal logs in again, the broker never had the
        // refused order, and the next order goes out.
        EXPECT_EQ(trader.AskDesk("StartBroker"), "ok");
        ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(lost); }, 60000)) << "not logged in again";
        EXPECT_EQ(trader.AskDesk("Orders", {"000001"}), "");
        trader.OrderByPanel("rb2705", "买入", "开仓", 2, price);
        EXPECT_TRUE(trader.WaitFor([&] { return trader.AskDesk("Orders", {"000001"}) == "rb2705 3 0 2 " + price + "\n"; }))
            << trader.AskDesk("Orders", {"000001"});
        trader.Quit();
    }));
}

// A message waits for the trader when the trading front drops: the always-on-top note of
// the lost connection comes over the trading screen but under the message, so that it
// covers nothing that waits for an answer.
TEST(Outage, TheNoteOfTheLostConnectionStaysUnderAMessageThatWaitsForAnAnswer) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
        trader.TypeInto(GetDlgItem(panel, 3301), "zz2705");
        trader.ClickButton(panel, "下单");
        ASSERT_TRUE(trader.WaitForMessage("合约代码有误", 5000)) << "no message: " << trader.ShownMessage();
        EXPECT_EQ(trader.AskDesk("StopBroker"), "ok");
        HWND lost = trader.App().m_pDlgConnecting->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(lost); }, 20000)) << "the terminal did not notice";
        EXPECT_TRUE(Trader::ShownAbove(lost, trader.MainFrame())) << "the note is under the trading screen";
        EXPECT_TRUE(Trader::ShownAbove(trader.MessageWindow(), lost)) << "the note covers the message";
        trader.CloseMessages();
        EXPECT_EQ(trader.AskDesk("StartBroker"), "ok");
        EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(lost); }, 60000)) << "not logged in again";
        trader.Quit();
    }));
}

}  // namespace
