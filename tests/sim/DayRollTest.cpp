// The broker's day as a counter's: the trading day rolls while the broker runs at the
// configured time (market time, so also under --speed), orders wait until the new day's
// statement is confirmed, a restarted broker goes on with the day's market, a broker
// killed during the day settles it at the last prices it kept, a day whose settlement
// cannot be written stays the broker's day until it is, every instrument is settled at
// its price at the change of day whoever watched it, and the next day's quotes carry the
// settlement the statement used, however long the broker was down.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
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
    ASSERT_TRUE(Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3800, 10));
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
// the end, yet the next day settles the day at the last prices the broker kept while it
// ran (every few seconds, each instrument's price at that moment, watched or not).
TEST_F(DaysTest, ABrokerKilledDuringTheDaySettlesItAtTheLastPricesItKept) {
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
    const std::string prices = dataDir + "/9999/market/20240102.prices";
    auto kept = [&] {
        std::ifstream in(prices);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string keptWhileWatched;
    {
        TraderClient c(host + std::to_string(tradePort));
        ASSERT_TRUE(c.WaitConnected());
        ASSERT_EQ(c.Login().ErrorId(), 0);
        Confirm(c);
        const auto quote = QuoteOf(c, kInstrument);
        std::string bought = Send(c, {kInstrument, Direction::Buy, OffsetFlag::Open, quote.UpperLimitPrice, 2});
        ASSERT_TRUE(WaitTrades(c, bought, 1));

        // The market moves while it is watched; then nobody watches it any more.
        MdClient md(host + std::to_string(mdPort));
        ASSERT_TRUE(md.rec.WaitCount("OnFrontConnected", 1));
        ASSERT_TRUE(md.Login());
        ASSERT_EQ(md.Subscribe({kInstrument}), 0);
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
        keptWhileWatched = kept();
    }
    // Killed once the broker has kept its prices again (it does every few seconds).
    bool keptAgain = false;
    for (int i = 0; i < 100 && !keptAgain; ++i) {
        keptAgain = kept() != keptWhileWatched;
        if (!keptAgain) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(keptAgain) << "the day's prices were not kept while the broker ran";
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const std::string atTheKill = kept();
    const std::string line = std::string("\n") + kInstrument + "\t";
    const std::size_t at = atTheKill.find(line);
    ASSERT_NE(at, std::string::npos) << atTheKill.substr(0, 200);
    const double settlement = std::strtod(atTheKill.c_str() + at + line.size(), nullptr);

    LogCapture log;
    StartBroker(Day(3, dataDir));
    EXPECT_TRUE(log.Contains("investor 000001: 20240102 was not settled before the broker stopped, and no change of "
                             "day began: it is settled at the last prices the broker kept while it ran (" +
                             prices + ")"));
    auto c = LoggedIn();
    const auto lots = StartOfDayLots(*c);
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_DOUBLE_EQ(lots[0].LastSettlementPrice, settlement);
    EXPECT_DOUBLE_EQ(QuoteOf(*c, kInstrument).PreSettlementPrice, settlement);
}

// With the data folder full at the change of day, the broker stays on its day and says
// why: the day's statement is not served (the latest is still the one the day began
// from) and nothing more is taken. Once the disk takes the files, the day is settled at
// the prices of the change, not at later quotes, and what the trader then confirms is what
// a restarted broker serves.
TEST_F(DaysTest, AFullDiskAtTheChangeOfDayKeepsTheDayUntilItsSettlementIsKept) {
    LogCapture log;
    StartBroker(Day(2, data.Path()));
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
    auto c = LoggedIn();
    std::string bought = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 2});
    ASSERT_TRUE(WaitTrades(*c, bought, 1));
    const double commission = Funds(*c).Commission;
    Sim::Testing::SetQuote(*broker, "rb2405", 3810, 3809, 10, 3811, 10);  // the change of day comes at these prices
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
        Sim::Testing::SetQuote(*broker, "rb2405", 3700, 3699, 10, 3701, 10);  // later quotes change nothing of it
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
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
    auto c = LoggedIn();
    std::string bought = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 2});
    ASSERT_TRUE(WaitTrades(*c, bought, 1));
    Sim::Testing::SetQuote(*broker, "rb2405", 3810, 3809, 10, 3811, 10);
    {
        FileSizeLimit full(64);
        broker->RollToNextDay();
        ASSERT_EQ(broker->TradingDay(), "20240102");
        Sim::Testing::SetQuote(*broker, "rb2405", 3700, 3699, 10, 3701, 10);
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

// Two brokers of one seed hold the same position in an instrument; on one of them it is
// watched up to the change of day, on the other nobody looks at it after the trade. Both
// settle it at the price the watched market showed at the change of day, also across a
// pause of hours (a suspended machine), through which the market stands still.
TEST_F(DaysTest, TwoBrokersOfOneSeedSettleAPositionAtOnePriceWhoeverWatchedIt) {
    const char* const kInstrument = "cu2405";
    StartBroker(Day(2, data.Path()));
    DataFolder otherData;
    Sim::Broker unwatched(Day(2, otherData.Path()));
    std::string error;
    ASSERT_TRUE(unwatched.Start(error)) << error;
    double bought = 0;
    for (Sim::Broker* b : {broker.get(), &unwatched}) {
        TraderClient c(b->TradeFront());
        ASSERT_TRUE(c.WaitConnected());
        ASSERT_EQ(c.Login().ErrorId(), 0);
        Confirm(c);
        const std::string ref = Send(c, {kInstrument, Direction::Buy, OffsetFlag::Open, 70000, 3});
        ASSERT_TRUE(WaitTrades(c, ref, 1));
        const double price = TradeReturns(c, ref)[0].Price;
        if (bought != 0) {
            EXPECT_DOUBLE_EQ(price, bought) << "the brokers' markets differ from the start";
        }
        bought = price;
    }
    MdClient md(broker->MdFront());
    ASSERT_TRUE(md.rec.WaitCount("OnFrontConnected", 1));
    ASSERT_TRUE(md.Login());
    ASSERT_EQ(md.Subscribe({kInstrument}), 0);
    ASSERT_TRUE(md.rec.WaitCount("OnRspSubMarketData", 1));
    for (Sim::TimeMs ms : {10 * 60 * 1000, 5 * 3600 * 1000, 10 * 60 * 1000}) {  // 1200 steps, a pause, 1200
        broker->AdvanceTime(ms);
        unwatched.AdvanceTime(ms);
    }
    double watchedAtTheChange = 0;
    {
        auto c = LoggedIn();
        watchedAtTheChange = QuoteOf(*c, kInstrument).LastPrice;
    }
    broker->RollToNextDay();
    unwatched.RollToNextDay();

    std::vector<double> settled;
    for (Sim::Broker* b : {broker.get(), &unwatched}) {
        ASSERT_EQ(b->TradingDay(), "20240103");
        TraderClient c(b->TradeFront());
        ASSERT_TRUE(c.WaitConnected());
        ASSERT_EQ(c.Login().ErrorId(), 0);
        const auto lots = StartOfDayLots(c);
        ASSERT_EQ(lots.size(), 1u);
        settled.push_back(lots[0].LastSettlementPrice);
        EXPECT_NEAR(SummaryValue(StatementOf(c, "20240102"), "持仓盯市盈亏 MTM P/L："),
                    (lots[0].LastSettlementPrice - bought) * 3 * 5, 0.005);
    }
    EXPECT_DOUBLE_EQ(settled[0], watchedAtTheChange);
    EXPECT_DOUBLE_EQ(settled[1], watchedAtTheChange) << "the position nobody watched was settled at another price";
    unwatched.Stop();
}

// A change of day held by a full disk settles every instrument at its price at the
// instant of the change, which the broker serves while it waits; stopped meanwhile and
// started again, it settles the day at those prices too.
TEST_F(DaysTest, AChangeOfDayHeldByAFullDiskSettlesAtThePricesOfItsInstantAfterARestart) {
    const char* const kInstrument = "cu2405";
    StartBroker(Day(2, data.Path()));
    double bought = 0;
    {
        auto c = LoggedIn();
        const std::string ref = Send(*c, {kInstrument, Direction::Buy, OffsetFlag::Open, 70000, 3});
        ASSERT_TRUE(WaitTrades(*c, ref, 1));
        bought = TradeReturns(*c, ref)[0].Price;
    }
    broker->AdvanceTime(10 * 60 * 1000);  // nobody watches the instrument meanwhile
    auto c = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);
    double served = 0;
    {
        FileSizeLimit full(64);
        broker->RollToNextDay();
        ASSERT_EQ(broker->TradingDay(), "20240102") << "the change of day was not held";
        broker->AdvanceTime(60 * 1000);  // the market stands still at the change
        served = QuoteOf(*c, kInstrument).LastPrice;
    }
    c->Release();
    Restart(Day(3, data.Path()));
    c = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);
    const auto lots = StartOfDayLots(*c);
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_DOUBLE_EQ(lots[0].LastSettlementPrice, served);
    EXPECT_DOUBLE_EQ(QuoteOf(*c, kInstrument).PreSettlementPrice, served);
    EXPECT_NEAR(SummaryValue(StatementOf(*c, ""), "持仓盯市盈亏 MTM P/L："), (served - bought) * 3 * 5, 0.005);
}

// A broker that comes back after 40 trading days opens the day with the previous
// settlement its last statement settled the lots at, not its product table's price.
TEST_F(DaysTest, ABrokerBackAfterFortyTradingDaysQuotesTheSettlementOfItsLastStatement) {
    const char* const kInstrument = "cu2405";
    StartBroker(Day(2, data.Path()));
    double bought = 0;
    {
        auto c = LoggedIn();
        const std::string ref = Send(*c, {kInstrument, Direction::Buy, OffsetFlag::Open, 70000, 3});
        ASSERT_TRUE(WaitTrades(*c, ref, 1));
        bought = TradeReturns(*c, ref)[0].Price;
    }
    broker->AdvanceTime(10 * 60 * 1000);
    Sim::BrokerOptions later = Day(2, data.Path());
    later.clockStart = Sim::FromChina(2024, 2, 27, 10, 0, 0);  // the 40th weekday after the 2nd
    Restart(later);
    ASSERT_EQ(broker->TradingDay(), "20240227");
    auto c = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);
    const std::string statement = StatementOf(*c, "");
    ASSERT_NE(statement.find("日期 Date：20240102"), std::string::npos) << statement.substr(0, 300);
    const auto lots = StartOfDayLots(*c);
    ASSERT_EQ(lots.size(), 1u);
    const double settled = lots[0].LastSettlementPrice;
    EXPECT_NEAR(SummaryValue(statement, "持仓盯市盈亏 MTM P/L："), (settled - bought) * 3 * 5, 0.005);
    EXPECT_DOUBLE_EQ(QuoteOf(*c, kInstrument).PreSettlementPrice, settled);
    EXPECT_NEAR(Funds(*c).PreBalance, SummaryValue(statement, "期末结存 Balance c/f："), 0.005);
}

// Two brokers of one seed, with ten seeds: one changes its day as usual; the other meets a
// full disk at the change, holds it, and is stopped (even seeds) or killed (odd seeds)
// while the disk is still full. Started again once there is room, it settles the day at the
// prices of the change's instant, as the first did: the new day's quotes of every instrument
// carry the same 昨结算, and the day's prices are kept alike. Their clocks pass the change at
// different moments after it (a broker's tick never falls on the instant), and both settle
// at the instant itself.
TEST_F(DaysTest, AChangeOfDayHeldByAFullDiskAndStoppedSettlesAsOneThatWentThrough) {
    constexpr Sim::TimeMs kToTheChange = 30 * 60 * 1000;
    const std::string prices = "/9999/market/20240102.prices";
    auto readPrices = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Every instrument's 昨结算 as the broker's new day quotes it.
    auto preSettlements = [](Sim::Broker& b) {
        std::map<std::string, double> out;
        b.Run([&](Sim::BrokerCore& core) {
            for (const Sim::Instrument& in : core.GetUniverse().All())
                out[in.id] = core.GetMarket().Get(in.index).preSettlement;
        });
        return out;
    };
    for (std::uint64_t seed = 100; seed < 110; ++seed) {
        const bool killed = seed % 2 == 1;
        SCOPED_TRACE("seed " + std::to_string(seed) + (killed ? ", killed" : ", stopped"));
        Sim::BrokerOptions o = Day(2, "");
        o.core.seed = seed;
        o.core.dayRollMinute = 10 * 60 + 30;  // half an hour after the clocks start
        DataFolder wentThrough, held;

        std::map<std::string, double> expected;
        {
            o.core.dataDir = wentThrough.Path();
            Sim::Broker b(o);
            std::string error;
            ASSERT_TRUE(b.Start(error)) << error;
            b.AdvanceTime(kToTheChange - 400);
            b.AdvanceTime(1700);  // its tick 1.3 s after the change
            ASSERT_EQ(b.TradingDay(), "20240103");
            expected = preSettlements(b);
        }

        // Its tick 0.1 s after the change, on a full disk: the change is held.
        o.core.dataDir = held.Path();
        auto holdTheChange = [&](Sim::Broker& b) {
            std::string error;
            if (!b.Start(error)) return false;
            b.AdvanceTime(kToTheChange - 400);
            FileSizeLimit full(64);
            b.AdvanceTime(500);
            const bool waits = b.TradingDay() == "20240102";
            if (!killed) b.Stop();  // still on the full disk
            return waits;
        };
        if (killed) {
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                Sim::Broker b(o);
                const char said = holdTheChange(b) ? 'h' : 'x';
                if (::write(ready[1], &said, 1) != 1) ::_exit(1);
                for (;;) ::pause();  // until killed
            }
            ::close(ready[1]);
            char said = 0;
            const bool told = ::read(ready[0], &said, 1) == 1;
            ::close(ready[0]);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            ASSERT_TRUE(told && said == 'h') << "the change of day was not held";
        } else {
            Sim::Broker b(o);
            ASSERT_TRUE(holdTheChange(b)) << "the change of day was not held";
        }

        LogCapture log;
        Sim::BrokerOptions again = Day(3, held.Path());
        again.core.seed = seed;
        StartBroker(again);
        const std::map<std::string, double> found = preSettlements(*broker);
        ASSERT_EQ(found.size(), expected.size());
        std::string differ;
        for (const auto& [id, price] : expected)
            if (found.at(id) != price) differ += " " + id + " " + std::to_string(found.at(id)) + " for " + std::to_string(price);
        EXPECT_EQ(differ, "") << "昨结算 that differ from the broker's that went through the change";
        EXPECT_TRUE(readPrices(held.Path() + prices) == readPrices(wentThrough.Path() + prices))
            << "the day's prices are not kept as the other broker kept them";
        EXPECT_TRUE(log.Contains("the change of day from 20240102 was cut short by a stop before its prices were on disk"));
        EXPECT_TRUE(log.Contains("investor 000001: the change of day from 20240102, which a stop cut short, is "
                                 "completed at the prices of its instant"));
        broker->Stop();
        broker.reset();
    }
}
