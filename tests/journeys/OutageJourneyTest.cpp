// Journeys of the broker's trading front lost: an order meanwhile is refused at once,
// saying that the connection is down and the order was not sent, with the reason in the
// status bar; nothing reaches the broker, and once the terminal is logged in again orders
// go out. Rates the terminal was asking for when the front went are asked again once it
// is back, and every figure built on them is final and the broker's soon after.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Desk.h"
#include "Trader.h"
#include "api/ApiGateway.h"
#include "app/shell/DialogConnecting.h"
#include "app/shell/VxManager.h"
#include "core/VxCore.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/ui/Window.h"
#include "views/ViewBanner.h"
#include "views/ViewLog.h"
#include "views/ViewOrderAlive.h"
#include "views/ViewPosition.h"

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

// Lots on two exchanges, the terminal started again after a kill (no rates kept): the
// trading front goes while the terminal asks for their rates, one a second, and stays away
// long enough for every rate question to fail again and again. Once the terminal is
// logged in again, every figure marked as waiting for rates is final within ten seconds,
// and the headline's commission and margin are the broker's.
TEST(Outage, RatesAskedWhenTheTradingFrontWentAreAskedAgainOnceItIsBack) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        ASSERT_NO_FATAL_FAILURE(trader.BuyALotOfEach({"rb2705", "m2705"}));
        trader.Wait(500);
        ASSERT_FALSE(::testing::Test::HasFailure());
        trader.AskDesk(kKillTerminal);
    }));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        EXPECT_EQ(trader.AskDesk("TradeFront", {"down"}), "ok");
        CThostApiGateway& gateway = *CVxCore::GetInstance().GetGateway();
        ASSERT_TRUE(trader.WaitFor([&] { return !gateway.IsTradeLoggedIn(); }, 10000)) << "the terminal did not notice";
        trader.Wait(25000);

        // The figures still waiting for a rate, as the headline and the positions show them.
        auto& positions = trader.App().m_pViewPosition->PositionList();
        const auto marked = [&] {
            std::string found;
            for (const auto& [caption, text] : trader.App().m_pViewBanner->GetFieldTexts())
                if (text.find("(待费率)") != std::string::npos) found += caption + " " + text + "\n";
            for (int row = 0; row < positions.GetItemCount(); ++row) {
                const std::string cell = Trader::Cell(positions, row, "占用保证金");
                if (cell.find("(待费率)") != std::string::npos)
                    found += Trader::Cell(positions, row, "合约") + " 占用保证金 " + cell + "\n";
            }
            return found;
        };
        ASSERT_FALSE(marked().empty()) << "no rate was awaited when the front went: the journey shows nothing";

        EXPECT_EQ(trader.AskDesk("TradeFront", {"up"}), "ok");
        ASSERT_TRUE(trader.WaitFor([&] { return gateway.IsTradeLoggedIn(); }, 30000)) << "not logged in again";
        const auto back = std::chrono::steady_clock::now();
        EXPECT_TRUE(trader.WaitFor([&] { return marked().empty(); }, 10000))
            << "still waiting for rates ten seconds after the log-in:\n" << marked();
        std::printf("every rate in %.1f s after the log-in\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - back).count());
        EXPECT_TRUE(trader.BannerMatchesBroker("000001", 5000));
        trader.CloseMessages();
        trader.Quit();
    }));
}

}  // namespace
