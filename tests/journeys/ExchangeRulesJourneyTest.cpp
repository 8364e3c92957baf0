// Journeys of the exchanges' rules: a CFFEX lot held from the day before closed together
// with one bought that day, charged as the exchange counts it, the trade list and the
// banner agreeing with the next day's statement to the fen; the broker's refusals, each
// saying why and keeping the time it was refused at; and a position larger than the
// exchange's largest order closed in orders it takes.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <sstream>
#include <string>

#include "Desk.h"
#include "StatementCells.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogSettlementInfo.h"
#include "platform/ui/Window.h"
#include "views/ViewOrderAll.h"
#include "views/ViewPosition.h"
#include "views/ViewTrade.h"

namespace {

using namespace Journey;
using namespace Platform;

// A money figure as the lists show it ("1,234.56").
double Money(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    return digits.empty() ? NAN : std::stod(digits);
}

// The cells of the statement's line that holds all of `words`, split at "|" and spaces.
std::vector<std::string> StatementRow(const std::string& statement, const std::vector<std::string>& words) {
    std::istringstream lines(statement);
    std::string line;
    while (std::getline(lines, line)) {
        bool all = line.find('|') != std::string::npos;
        for (const std::string& w : words) all = all && line.find(w) != std::string::npos;
        if (!all) continue;
        return VxTest::StatementCells(line);
    }
    return {};
}

TEST(ExchangeRules, ACffexCloseOfYesterdaysLotAndTodaysIsChargedAsTheExchangeCountsItAndAsTheStatementSays) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("IF2701");
        trader.OrderByPanel("IF2701", "买入", "开仓", 1, Trader::PriceText(q.BuyThrough(), q.tick));
        ASSERT_TRUE(trader.WaitFor([&] { return trader.AskDesk("Lots", {"000001"}) == "IF2701 0 1 today\n"; }));
        trader.Quit();
    }));
    desk.RollToNextDay();
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        Trader::BrokerQuote q = trader.Quote("IF2701");
        trader.OrderByPanel("IF2701", "买入", "开仓", 1, Trader::PriceText(q.BuyThrough(), q.tick));
        auto& positions = trader.App().m_pViewPosition->PositionList();
        ASSERT_TRUE(trader.WaitFor([&] { return Trader::Cell(positions, 0, "总持仓") == "2"; })) << "no second lot";
        EXPECT_EQ(Trader::Cell(positions, 0, "今仓"), "1");

        // Both lots in one close: CFFEX takes yesterday's lot first, then today's, and
        // charges one lot (the day's one open) at the close-today rate, one at the close
        // rate.
        q = trader.Quote("IF2701");
        trader.OrderByPanel("IF2701", "卖出", "平仓", 2, Trader::PriceText(q.SellThrough(), q.tick));
        ASSERT_TRUE(trader.WaitFor([&] { return positions.GetItemCount() == 0; })) << "the position stayed";
        auto& trades = trader.App().m_pViewTrade->TradeList();
        const int row = Trader::FindRow(trades, "开平", "平仓");
        ASSERT_GE(row, 0) << "no close in the trade list";
        ASSERT_TRUE(trader.WaitFor([&] { return Money(Trader::Cell(trades, row, "手续费")) > 0; }));
        const double fee = Money(Trader::Cell(trades, row, "手续费"));
        const double price = Money(Trader::Cell(trades, row, "成交价格"));
        // One lot at 0.00023 and one at 0.000023 of 300 × the price, one fee in whole fen.
        EXPECT_NEAR(fee, std::floor(price * 300 * (0.00023 + 0.000023) * 100 + 0.5) / 100, 1e-6) << price;
        // The broker charged the same.
        std::istringstream charged(trader.AskDesk("Trades", {"000001"}));
        std::string instrument, offset, volume, tradePrice, commission;
        double brokerClose = NAN;
        while (charged >> instrument >> offset >> volume >> tradePrice >> commission)
            if (offset == "1") brokerClose = std::stod(commission);
        EXPECT_NEAR(fee, brokerClose, 1e-6);
        // The banner shows the day's fees in whole yuan.
        EXPECT_TRUE(trader.BannerMatchesBroker());
        EXPECT_EQ(trader.Banner("手续费"), std::round(trader.BrokerFunds("000001", "commission")));
        trader.AskDesk("Note", {"close fee", Trader::Cell(trades, row, "手续费")});
        trader.AskDesk("Note", {"banner fee", std::to_string(trader.Banner("手续费"))});
        trader.Quit();
    }));
    desk.RollToNextDay();
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.TypeLogin("000001", "123456");
        HWND dialog = trader.App().m_pDlgSettlementInfo->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(dialog); }, 30000)) << "no statement of the day";
        const std::string statement = Trader::Text(GetDlgItem(dialog, 7601));
        ASSERT_NE(statement.find("日期 Date：20261215"), std::string::npos) << statement;
        // The day's fee as the banner showed it, and the close's as the trade list did.
        const std::string label = "手 续 费 Commission：";
        const std::size_t at = statement.find(label);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(std::round(std::stod(statement.substr(at + label.size()))),
                  std::stod(trader.AskDesk("Recall", {"banner fee"})));
        const std::vector<std::string> close = StatementRow(statement, {"IF2701", "平", "20261215"});
        ASSERT_GT(close.size(), 10u) << statement;
        EXPECT_EQ(close[10], trader.AskDesk("Recall", {"close fee"}));
        trader.ClickButton(dialog, "确认");
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(trader.MainFrame()); }, 30000));
        trader.Quit();
    }));
}

// China's time of day now, in seconds.
long ChinaSecondOfDay() { return static_cast<long>((std::time(nullptr) + 8 * 3600) % 86400); }

// Whether a shown time of day lies within [from, to] of China's clock (seconds of the day,
// the span may cross midnight), give or take the second a time is cut to.
bool ShownWithin(const std::string& hhmmss, long from, long to) {
    int h = 0, m = 0, s = 0;
    if (std::sscanf(hhmmss.c_str(), "%d:%d:%d", &h, &m, &s) != 3) return false;
    const auto since = [from](long t) { return ((t - from) % 86400 + 86400) % 86400; };
    const long shown = since(h * 3600 + m * 60 + s), span = since(to);
    return shown <= span + 1 || shown >= 86400 - 1;
}

TEST(ExchangeRules, EachRefusalSaysWhyAndKeepsTheTimeItWasRefusedAt) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        struct Refused {
            const char* instrument;
            const char* direction;
            const char* offset;
            int volume;
            bool aboveLimit;  // priced a tick above the day's upper limit, else at the bid
            const char* why;
        } cases[] = {
            {"rb2705", "卖出", "平今", 1, false, "CTP:平今仓位不足"},
            {"m2705", "卖出", "平仓", 1, false, "CTP:平仓量超过持仓量"},
            {"rb2705", "买入", "开仓", 1, true, "已撤单报单被拒绝SHFE:价格超出涨停板"},
            {"SR705", "买入", "开仓", 1, false, "已撤单报单被拒绝CZCE:SR 当前不在交易时段"},
        };
        EXPECT_EQ(trader.AskDesk("ExchangeStatus", {"CZCE", "1"}), "ok");  // CZCE does not trade now
        const long sentFrom = ChinaSecondOfDay();
        for (const Refused& r : cases) {
            SCOPED_TRACE(r.why);
            const Trader::BrokerQuote q = trader.Quote(r.instrument);
            const double price = r.aboveLimit ? q.upper + q.tick : q.bid;
            trader.OrderByPanel(r.instrument, r.direction, r.offset, r.volume, Trader::PriceText(price, q.tick));
            EXPECT_TRUE(trader.WaitForMessage(r.why, 20000)) << trader.ShownMessage();
            EXPECT_EQ(trader.ShownMessage().rfind("下单失败", 0), 0u) << trader.ShownMessage();
            trader.CloseMessages();
        }
        const long refusedBy = ChinaSecondOfDay();
        trader.AskDesk("ExchangeStatus", {"CZCE", "2"});

        // Each refused order in the order list, at the time it was refused.
        trader.ShowPane("所有委托单");
        auto& orders = trader.App().m_pViewOrderAll->List();
        ASSERT_TRUE(trader.WaitFor([&] { return orders.GetItemCount() == 4; })) << orders.GetItemCount();
        for (int row = 0; row < orders.GetItemCount(); ++row) {
            const std::string time = Trader::Cell(orders, row, "报单时间");
            EXPECT_TRUE(ShownWithin(time, sentFrom, refusedBy)) << "row " << row << " refused at " << time;
        }
        trader.Quit();
    }));
}

// An IF position of 21 lots, one more than CFFEX takes in one limit order. Typed, an order
// of 21 is refused before it leaves, naming the largest; 一键清仓 closes the position in
// orders the exchange takes, none larger than 20 lots by the broker's own records, and the
// account is flat at the broker.
TEST(ExchangeRules, ClosingAPositionLargerThanTheExchangesLargestOrderGoesInOrdersItTakes) {
    Desk::Options options;
    options.firstDeposit = 20000000;  // 21 lots of IF
    Desk desk(options);
    ASSERT_TRUE(desk.ChangeSettings({{"<m_CleanAllPositionsKey><![CDATA[ ]]>", "<m_CleanAllPositionsKey>F8"}}));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("IF2703");
        const std::string price = Trader::PriceText(q.BuyThrough(), q.tick);
        HWND panel = trader.FillOrderPanel("IF2703", "买入", "开仓", 21, price);
        trader.ClickButton(panel, "下单");
        EXPECT_TRUE(trader.WaitForMessage("下单手数超过交易所限价单最大下单量20手!", 5000)) << trader.ShownMessage();
        trader.CloseMessages();
        trader.Wait(500);
        EXPECT_EQ(trader.AskDesk("Orders", {"000001"}), "") << "the typed order of 21 reached the broker";

        // 20 lots and 1, typed as the exchange takes them.
        const auto held = [&] {
            int lots = 0;
            std::istringstream lines(trader.AskDesk("Lots", {"000001"}));
            for (std::string instrument, direction, today; lines >> instrument >> direction;) {
                int volume = 0;
                lines >> volume >> today;
                if (instrument == "IF2703") lots += volume;
            }
            return lots;
        };
        trader.OrderByPanel("IF2703", "买入", "开仓", 20, price);
        trader.OrderByPanel("IF2703", "买入", "开仓", 1, price);
        ASSERT_TRUE(trader.WaitFor([&] { return held() == 21; })) << trader.AskDesk("Orders", {"000001"});
        auto& positions = trader.App().m_pViewPosition->PositionList();
        ASSERT_TRUE(trader.WaitFor([&] { return Trader::Cell(positions, 0, "总持仓") == "21"; }))
            << Trader::Cell(positions, 0, "总持仓");

        trader.Click(positions.m_hWnd);
        trader.Press(VK_F8);
        EXPECT_TRUE(trader.WaitFor([&] { return held() == 0; }, 20000)) << trader.AskDesk("Lots", {"000001"});
        // The broker's orders of the day: the two opens, then the closes.
        std::istringstream lines(trader.AskDesk("Orders", {"000001"}));
        int closes = 0, closed = 0;
        std::string line;
        for (int n = 0; std::getline(lines, line); ++n) {
            if (n < 2) continue;
            std::istringstream fields(line);
            std::string instrument, status;
            int traded = 0, total = 0;
            fields >> instrument >> status >> traded >> total;
            EXPECT_LE(total, 20) << line;
            EXPECT_NE(status, "5") << "refused: " << line;
            ++closes;
            closed += traded;
        }
        EXPECT_GE(closes, 2);
        EXPECT_EQ(closed, 21);
        for (const std::string& message : trader.ReadMessages()) EXPECT_EQ(message.find("失败"), std::string::npos) << message;
        trader.CloseMessages();
        trader.Quit();
    }));
}

}  // namespace
