// Journeys across a restart of the terminal on the same trading day.
#include <gtest/gtest.h>

#include <algorithm>

#include "Desk.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "platform/ui/Window.h"
#include "dialogs/DialogMessageBox.h"
#include "views/ViewOrderAll.h"
#include "views/ViewOrderAlive.h"
#include "views/ViewPosition.h"
#include "views/ViewStatusbar.h"
#include "views/ViewLog.h"
#include "views/ViewTrade.h"

namespace {

using namespace Journey;
using namespace Platform;

// The rows of a list as one text, for comparing two sessions.
std::string Table(ListCtrl::CListImpl& list, const std::vector<std::string>& columns) {
    std::string text;
    for (int r = 0; r < list.GetItemCount(); ++r) {
        for (const std::string& column : columns) text += Trader::Cell(list, r, column) + "|";
        text += "\n";
    }
    return text;
}

// The order lines of the event log pane (fills, cancels, refusals).
std::vector<std::string> OrderEvents(Trader& trader) {
    auto& log = trader.App().m_pViewLog->List();
    std::vector<std::string> lines;
    for (int r = 0; r < log.GetItemCount(); ++r)
        if (Trader::Cell(log, r, "类别") == "ORDER") lines.push_back(Trader::Cell(log, r, "信息"));
    return lines;
}

int Starting(const std::vector<std::string>& lines, const std::string& start) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

std::string Book(Trader& trader) {
    CVxManager& app = trader.App();
    return "positions\n" + Table(app.m_pViewPosition->PositionList(), {"合约", "买卖", "总持仓", "今仓", "持仓均价"}) +
           "orders\n" + Table(app.m_pViewOrderAll->List(), {"合约", "买卖", "开平", "报单价格", "报单手数", "挂单状态"}) +
           "trades\n" + Table(app.m_pViewTrade->TradeList(), {"合约", "买卖", "开平", "成交价格", "成交手数"});
}

TEST(Restart, TheSameDayComesBackAsItWasAndNothingIsAnnouncedAgain) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        // A fill and a cancel: each announced once, now.
        Trader::BrokerQuote q = trader.Quote("rb2705");
        trader.OrderByPanel("rb2705", "买入", "开仓", 2, Trader::PriceText(q.BuyThrough(), q.tick));
        // The fill's notice comes up before the next order is typed.
        const auto& queue = trader.App().m_pDlgMessageBox->Queue();
        EXPECT_TRUE(trader.WaitFor([&] {
            return std::any_of(queue.begin(), queue.end(), [](const auto& m) { return m.title == "成交通知"; });
        }, 10000));
        q = trader.Quote("m2705");
        trader.OrderByPanel("m2705", "买入", "开仓", 1, Trader::PriceText(q.bid - 10 * q.tick, q.tick));
        auto& working = trader.App().m_pViewOrderAlive->List();
        ASSERT_TRUE(trader.WaitFor([&] { return working.GetItemCount() == 1; }));
        trader.ShowPane("未成交单");
        trader.ConfirmNext();
        trader.ClickButton(trader.App().m_pViewOrderAlive->m_hWnd, "全撤(&C)");
        ASSERT_TRUE(trader.WaitFor([&] { return working.GetItemCount() == 0; }));
        ASSERT_TRUE(trader.WaitFor([&] { return trader.App().m_pViewPosition->PositionList().GetItemCount() == 1; }));
        EXPECT_TRUE(trader.BannerMatchesBroker());
        trader.HandleQueued();  // what the returns raised has come
        const std::vector<std::string> messages = trader.ReadMessages();
        int tradeNotices = 0;
        for (const std::string& m : messages) tradeNotices += m.rfind("成交通知", 0) == 0;
        EXPECT_EQ(tradeNotices, 1) << "the fill is announced once";
        const std::vector<std::string> events = OrderEvents(trader);
        EXPECT_EQ(Starting(events, "成交通知"), 1);
        EXPECT_EQ(Starting(events, "撤单成功"), 1) << "the cancel is logged once";
        trader.CloseMessages();
        trader.AskDesk("Note", {"book", Book(trader)});
        trader.Quit();
    }));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        const std::size_t soundsAtLogin = trader.Speaker().Events().size();
        EXPECT_TRUE(trader.BannerMatchesBroker());
        // The day's returns have come back (the book is the day's), and what they raised.
        const std::string book = trader.AskDesk("Recall", {"book"});
        EXPECT_TRUE(trader.WaitFor([&] { return Book(trader) == book; })) << Book(trader);
        trader.HandleQueued();
        EXPECT_TRUE(trader.ReadMessages().empty()) << "announced again: " << trader.ShownMessage();
        EXPECT_EQ(trader.Speaker().Events().size(), soundsAtLogin) << "sounded again";
        EXPECT_TRUE(OrderEvents(trader).empty()) << "the day's orders told again: " << OrderEvents(trader).front();
        const std::string line = trader.App().m_pViewStatusbar->GetEventLine();
        EXPECT_EQ(line.find("成交"), std::string::npos) << line;
        EXPECT_EQ(line.find("撤单"), std::string::npos) << line;
        trader.Quit();
    }));
}

}  // namespace
