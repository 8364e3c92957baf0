// The broker's day as a counter's: the trading day rolls while the broker runs at the
// configured time (market time, so also under --speed), orders wait until the new day's
// statement is confirmed, a restarted broker goes on with the day's market, a broker
// killed during the day settles it at the last prices it had, and a day whose settlement
// cannot be written stays the broker's day until it is.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "FileSizeLimit.h"
#include "PortHold.h"
#include "RawClient.h"
#include "TradingHelpers.h"

using namespace SimTest;
using namespace TradeApi;

namespace {

// The answer to an order the broker refuses at once: (error id, text).
std::pair<int, std::string> Refusal(TraderClient& c, const OrderTicket& ticket) {
    int id = c.NextId() + 100;
    auto f = InputOrder(ticket, std::to_string(id));
    c.api->ReqOrderInsert(&f, id);
    auto rsp = c.rec.Answer("OnRspOrderInsert", id);
    return rsp.empty() ? std::make_pair(-1, std::string()) : std::make_pair(rsp[0].ErrorId(), rsp[0].ErrorText());
}

std::vector<CThostFtdcInvestorPositionDetailField> StartOfDayLots(TraderClient& c) {
    return Fields<CThostFtdcInvestorPositionDetailField>(c.Ask("OnRspQueryInvestorOpenPosition", [&](int id) {
        CThostFtdcQryInvestorOpenPositionField q{};
        return c.api->ReqQueryInvestorOpenPosition(&q, id);
    }));
}

}  // namespace

TEST_F(DaysTest, UnderSpeedTheDayRollsAtItsTimeAndOrdersWaitForTheNewStatement) {
    Sim::BrokerOptions o = Day(2, data.Path());
    o.manualClock = false;
    o.speed = 12;  // the minute before the roll passes in five seconds
    o.clockStart = Sim::FromChina(2024, 1, 2, 15, 29, 0);
    o.core.dayRollMinute = 15 * 60 + 30;
    StartBroker(o);
    ASSERT_TRUE(broker->SetQuote("rb2405", 3800, 3799, 10, 3800, 10));
    auto c = std::make_unique<TraderClient>(broker->TradeFront());
    ASSERT_TRUE(c->WaitConnected());
    ASSERT_EQ(c->Login().ErrorId(), 0);
    // Nothing is taken before the day's statement is confirmed.
    EXPECT_EQ(Refusal(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3800, 1}),
              std::make_pair(42, std::string("CTP:结算结果未确认")));
    Confirm(*c);
    std::string bought = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3800, 2});
    ASSERT_TRUE(WaitTrades(*c, bought, 1));
    EXPECT_EQ(broker->TradingDay(), "20240102");

    // 15:30 in market time: the sessions end with the day and come back to the next one.
    ASSERT_TRUE(c->rec.WaitCount("OnFrontDisconnected", 1));
    EXPECT_EQ(broker->TradingDay(), "20240103");
    ASSERT_TRUE(c->WaitConnected(2));
    Event login = c->Login();
    ASSERT_EQ(login.ErrorId(), 0);
    EXPECT_STREQ(login.As<CThostFtdcRspUserLoginField>().TradingDay, "20240103");
    EXPECT_EQ(Refusal(*c, {"rb2405", Direction::Sell, OffsetFlag::Close, 3800, 1}).first, 42)
        << "the new day wants its own confirmation";
    Confirm(*c);
    auto positions = Positions(*c);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].YdPosition, 2);
    EXPECT_NE(StatementOf(*c, "20240102").find("日期 Date：20240102"), std::string::npos);
    std::string closed = Send(*c, {"rb2405", Direction::Sell, OffsetFlag::Close, 3700, 1});
    EXPECT_TRUE(WaitTrades(*c, closed, 1));
}

TEST_F(DaysTest, ARestartedBrokerGoesOnWithTheDaysMarket) {
    StartBroker(Day(2, data.Path()));
    const char* const kInstrument = "rb2405";
    CThostFtdcDepthMarketDataField before{};
    {
        MdClient md(broker->MdFront());
        ASSERT_TRUE(md.rec.WaitCount("OnFrontConnected", 1));
        ASSERT_TRUE(md.Login());
        ASSERT_EQ(md.Subscribe({kInstrument}), 0);
        ASSERT_TRUE(md.rec.WaitCount("OnRspSubMarketData", 1));
        broker->AdvanceTime(2 * 60 * 1000);  // 240 steps of the walk
        auto c = LoggedIn();
        before = QuoteOf(*c, kInstrument);
    }
    ASSERT_GT(before.Volume, 0);
    ASSERT_NE(before.HighestPrice, before.LowestPrice);

    Sim::BrokerOptions later = Day(2, data.Path());
    later.clockStart += 10 * 60 * 1000;
    Restart(later);
    auto c = LoggedIn();
    const auto after = QuoteOf(*c, kInstrument);
    EXPECT_EQ(after.Volume, before.Volume);
    EXPECT_DOUBLE_EQ(after.LastPrice, before.LastPrice);
    EXPECT_DOUBLE_EQ(after.OpenPrice, before.OpenPrice);
    EXPECT_DOUBLE_EQ(after.HighestPrice, before.HighestPrice);
    EXPECT_DOUBLE_EQ(after.LowestPrice, before.LowestPrice);
    EXPECT_DOUBLE_EQ(after.OpenInterest, before.OpenInterest);
    EXPECT_DOUBLE_EQ(after.Turnover, before.Turnover);
    EXPECT_DOUBLE_EQ(after.PreSettlementPrice, before.PreSettlementPrice);

    // And it walks on from there.
    MdClient md(broker->MdFront());
    ASSERT_TRUE(md.rec.WaitCount("OnFrontConnected", 1));
    ASSERT_TRUE(md.Login());
    ASSERT_EQ(md.Subscribe({kInstrument}), 0);
    ASSERT_TRUE(md.rec.WaitCount("OnRspSubMarketData", 1));
    broker->AdvanceTime(30 * 1000);
    EXPECT_GT(QuoteOf(*c, kInstrument).Volume, before.Volume);
}

// The program itself, killed with SIGKILL in the middle of its day: nothing is written at
// the end, yet the next day settles the day at the last prices the market had.
TEST_F(DaysTest, ABrokerKilledDuringTheDaySettlesItAtItsLastPrices) {
    // Its ports held until it listens beside the holds (they go with the test).
    const VxTest::PortHold heldTrade, heldMd;
    const int tradePort = heldTrade.Port(), mdPort = heldMd.Port();
    const std::string dataDir = data.Path();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string trade = std::to_string(tradePort), md = std::to_string(mdPort);
        ::execl(VX_SIMBROKER, VX_SIMBROKER, "--data", dataDir.c_str(), "--trading-day", "20240102", "--speed", "20",
                "--trade-port", trade.c_str(), "--md-port", md.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    struct Killer {
        pid_t pid;
        ~Killer() {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } killer{pid};
    const std::string host = "tcp://127.0.0.1:";
    const char* const kInstrument = "rb2405";
    double lastSeen = 0, previousSettlement = 0;
    {
        TraderClient c(host + std::to_string(tradePort));
        ASSERT_TRUE(c.WaitConnected());
        ASSERT_EQ(c.Login().ErrorId(), 0);
        Confirm(c);
        const auto quote = QuoteOf(c, kInstrument);
        previousSettlement = quote.PreSettlementPrice;
        std::string bought = Send(c, {kInstrument, Direction::Buy, OffsetFlag::Open, quote.UpperLimitPrice, 2});
        ASSERT_TRUE(WaitTrades(c, bought, 1));

        // The market moves, then stands still (nobody watches it any more).
        MdClient md(host + std::to_string(mdPort));
        ASSERT_TRUE(md.rec.WaitCount("OnFrontConnected", 1));
        ASSERT_TRUE(md.Login());
        ASSERT_EQ(md.Subscribe({kInstrument}), 0);
        auto last = [&] {
            auto ticks = md.rec.All("OnRtnDepthMarketData");
            return ticks.empty() ? 0.0 : ticks.back().As<CThostFtdcDepthMarketDataField>().LastPrice;
        };
        ASSERT_TRUE(md.rec.WaitFor([&](const std::vector<Event>& ev) {
            for (const Event& e : ev) {
                if (e.name != "OnRtnDepthMarketData") continue;
                const auto q = e.As<CThostFtdcDepthMarketDataField>();
                if (std::abs(q.LastPrice - q.PreSettlementPrice) >= 3) return true;  // 3 ticks of rb
            }
            return false;
        })) << "the market did not move";
        ASSERT_EQ(md.Subscribe({kInstrument}, false), 0);
        ASSERT_TRUE(md.rec.WaitCount("OnRspUnSubMarketData", 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        lastSeen = last();
    }
    ASSERT_NE(lastSeen, previousSettlement);
    // Killed once the broker has had time to keep what it saw (it does every few seconds).
    const std::string prices = dataDir + "/9999/market/20240102.prices";
    char expected[64];
    std::snprintf(expected, sizeof expected, "%s\t%.10g\n", kInstrument, lastSeen);
    bool kept = false;
    for (int i = 0; i < 100 && !kept; ++i) {
        std::ifstream in(prices);
        kept = std::string(std::istreambuf_iterator<char>(in), {}).find(expected) != std::string::npos;
        if (!kept) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(kept) << "the day's prices were not kept while the broker ran";
    ::kill(pid, SIGKILL);

    StartBroker(Day(3, dataDir));
    auto c = LoggedIn();
    const auto lots = StartOfDayLots(*c);
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_DOUBLE_EQ(lots[0].LastSettlementPrice, lastSeen);
    EXPECT_DOUBLE_EQ(QuoteOf(*c, kInstrument).PreSettlementPrice, lastSeen);
}

// With the data folder full at the change of day, the broker stays on its day and says
// why: the day's statement is not served (the latest is still the one the day began
// from) and nothing more is taken. Once the disk takes the files, the day is settled at
// the prices of the change, not at later quotes, and what the trader then confirms is what
// a restarted broker serves.
TEST_F(DaysTest, AFullDiskAtTheChangeOfDayKeepsTheDayUntilItsSettlementIsKept) {
    LogCapture log;
    StartBroker(Day(2, data.Path()));
    broker->SetQuote("rb2405", 3800, 3799, 10, 3801, 10);
    auto c = LoggedIn();
    std::string bought = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 2});
    ASSERT_TRUE(WaitTrades(*c, bought, 1));
    const double commission = Funds(*c).Commission;
    broker->SetQuote("rb2405", 3810, 3809, 10, 3811, 10);  // the change of day comes at these prices
    const std::string opening = StatementOf(*c, "");
    ASSERT_NE(opening.find("日期 Date：20231229"), std::string::npos);
    {
        FileSizeLimit full(64);
        broker->RollToNextDay();
        EXPECT_TRUE(log.Contains("the trading day 20240102 cannot be settled"));
        EXPECT_EQ(broker->TradingDay(), "20240102");
        EXPECT_EQ(StatementOf(*c, ""), opening);
        EXPECT_EQ(StatementOf(*c, "20240102"), "");
        EXPECT_EQ(Refusal(*c, {"rb2405", Direction::Sell, OffsetFlag::CloseToday, 3809, 1}).first, 1099);
        broker->SetQuote("rb2405", 3700, 3699, 10, 3701, 10);  // later quotes change nothing of it
        broker->AdvanceTime(1000);                              // tried again: still full
        EXPECT_EQ(broker->TradingDay(), "20240102");
        EXPECT_EQ(c->rec.Count("OnFrontDisconnected"), 0u) << "the day's sessions go on";
    }
    broker->AdvanceTime(1000);
    EXPECT_TRUE(log.Contains("the settlement of 20240102 is on disk after"));
    EXPECT_EQ(broker->TradingDay(), "20240103");
    ASSERT_TRUE(c->rec.WaitCount("OnFrontDisconnected", 1));
    ASSERT_TRUE(c->WaitConnected(2));
    ASSERT_EQ(c->Login().ErrorId(), 0);
    const std::string settled = StatementOf(*c, "");
    EXPECT_NE(settled.find("日期 Date：20240102"), std::string::npos);
    EXPECT_NEAR(SummaryValue(settled, "持仓盯市盈亏 MTM P/L："), (3810 - 3801) * 2 * 10, 0.005);
    const double carried = SummaryValue(settled, "期末结存 Balance c/f：");
    EXPECT_NEAR(carried, 1000000 - commission + (3810 - 3801) * 2 * 10, 0.005);
    Confirm(*c);
    EXPECT_NEAR(Funds(*c).PreBalance, carried, 1e-6);
    c->Release();

    Restart(Day(3, data.Path()));
    auto again = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);  // confirmed before the restart
    EXPECT_EQ(StatementOf(*again, ""), settled);
    EXPECT_NEAR(Funds(*again).PreBalance, carried, 1e-6);
    std::string sold = Send(*again, {"rb2405", Direction::Sell, OffsetFlag::Close, 3700, 1});
    EXPECT_TRUE(WaitTrades(*again, sold, 1)) << "the confirmation of the kept statement holds";
}

// A broker stopped while its change of day waits for the disk keeps the prices of the
// change when the disk takes them again; started on the next day it settles the day at
// them, once: a second start serves the very same statement.
TEST_F(DaysTest, ABrokerStoppedWhileItsChangeOfDayWaitsSettlesTheDayOnceAtItsPrices) {
    StartBroker(Day(2, data.Path()));
    broker->SetQuote("rb2405", 3800, 3799, 10, 3801, 10);
    auto c = LoggedIn();
    std::string bought = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 2});
    ASSERT_TRUE(WaitTrades(*c, bought, 1));
    broker->SetQuote("rb2405", 3810, 3809, 10, 3811, 10);
    {
        FileSizeLimit full(64);
        broker->RollToNextDay();
        ASSERT_EQ(broker->TradingDay(), "20240102");
        broker->SetQuote("rb2405", 3700, 3699, 10, 3701, 10);
    }
    c->Release();
    Restart(Day(3, data.Path()));
    c = LoggedIn();
    const std::string settled = StatementOf(*c, "");
    EXPECT_NE(settled.find("日期 Date：20240102"), std::string::npos);
    EXPECT_NEAR(SummaryValue(settled, "持仓盯市盈亏 MTM P/L："), (3810 - 3801) * 2 * 10, 0.005);
    EXPECT_NEAR(Funds(*c).PreBalance, SummaryValue(settled, "期末结存 Balance c/f："), 1e-6);
    c->Release();

    Restart(Day(3, data.Path()));
    c = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);
    EXPECT_EQ(StatementOf(*c, ""), settled);
}
