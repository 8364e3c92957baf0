// The private flow (restart replays the day, resume goes on after the last return
// seen, quick starts now, a reconnection goes on where its flow stopped, a client that
// saw more than the broker holds is told), the data folder (a restarted broker keeps every account, a
// damaged journal tail is dropped), and the change of trading day: settlement
// statement, start-of-day lots and SHFE close today against close yesterday.
#include <fstream>
#include <mutex>
#include <sstream>
#include <set>

#include "RawClient.h"
#include "StatementCells.h"
#include "TradingHelpers.h"

using namespace SimTest;
using namespace TradeApi;

namespace {

constexpr double kEps = 1e-6;

std::string Key(const CThostFtdcOrderField& o) {
    return std::string(o.OrderRef) + "/" + o.OrderSysID + "/" + o.OrderStatus + "/" + std::to_string(o.VolumeTraded);
}

// The rows of a statement's table as a reader finds them: after the heading, the first
// line with more than three cells is the title row; rows are the lines with as many
// cells (cells split at "|" and spaces).
std::vector<std::vector<std::string>> TableRows(const std::string& statement, const std::string& heading) {
    std::vector<std::vector<std::string>> rows;
    std::size_t at = statement.find(heading);
    if (at == std::string::npos) return rows;
    std::istringstream lines(statement.substr(at + heading.size()));
    std::string line;
    std::size_t titles = 0;
    while (std::getline(lines, line)) {
        for (const char* other : {"资金状况", "成交记录", "平仓明细", "持仓明细"})
            if (line.find(other) != std::string::npos) return rows;
        const std::vector<std::string> cells = VxTest::StatementCells(line);
        if (titles == 0) {
            if (cells.size() > 3) titles = cells.size();
        } else if (cells.size() == titles) {
            rows.push_back(cells);
        }
    }
    return rows;
}

std::vector<std::string> FlowOf(TraderClient& c) {
    std::vector<std::string> out;
    for (const Event& e : c.rec.Everything()) {
        if (e.name == "OnRtnOrder") out.push_back("order " + Key(e.As<CThostFtdcOrderField>()));
        if (e.name == "OnRtnTrade") out.push_back(std::string("trade ") + e.As<CThostFtdcTradeField>().TradeID);
    }
    return out;
}

}  // namespace

TEST_F(DaysTest, RestartReplaysTheDayResumeContinuesQuickStartsNow) {
    StartBroker();
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
    std::string flowA = TempFlowPath();
    auto a = LoggedIn(kResumeRestart, flowA);
    std::string first = Send(*a, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 2});
    std::string resting = Send(*a, {"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 1});
    ASSERT_TRUE(WaitStatus(*a, first, OrderStatus::AllTraded));
    ASSERT_TRUE(WaitTrades(*a, first, 1));
    ASSERT_TRUE(WaitStatus(*a, resting, OrderStatus::NoTradeQueueing));
    std::vector<std::string> seenByA = FlowOf(*a);
    ASSERT_EQ(seenByA.size(), 6u);
    a->Release();  // keeps where its flow stopped in its flow file

    // Restart: the whole day again, in the same order.
    auto b = LoggedIn(kResumeRestart);
    ASSERT_TRUE(b->rec.WaitFor([&](const std::vector<Event>& ev) {
        std::size_t n = 0;
        for (const Event& e : ev) n += e.name == "OnRtnOrder" || e.name == "OnRtnTrade";
        return n >= seenByA.size();
    }));
    EXPECT_EQ(FlowOf(*b), seenByA);

    // Quick: nothing of what happened before the login.
    auto q = LoggedIn(kResumeQuick);
    // Resume with A's flow file: only what A has not seen.
    auto r = LoggedIn(kResumeResume, flowA);
    // A new return reaches all three; the sessions' answers to a query come after it.
    Sim::Testing::SetQuote(*broker, "rb2405", 3700, 3699, 10, 3700, 10);
    ASSERT_TRUE(WaitStatus(*r, resting, OrderStatus::AllTraded));
    ASSERT_TRUE(WaitStatus(*q, resting, OrderStatus::AllTraded));
    ASSERT_TRUE(WaitTrades(*q, resting, 1));
    ASSERT_TRUE(WaitTrades(*r, resting, 1));
    Funds(*q);
    Funds(*r);
    std::vector<std::string> fresh = {"order " + resting + "/" + OrderReturns(*q, resting).back().OrderSysID + "/0/1",
                                      "trade " + std::string(TradeReturns(*q, resting)[0].TradeID)};
    EXPECT_EQ(FlowOf(*q), fresh);
    EXPECT_EQ(FlowOf(*r), fresh);
    // The replayed session keeps the same positions.
    auto positions = Positions(*b);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].Position, 3);
}

// A client that subscribed quick and saw no return yet loses its connection, by a cut or
// by a broker restart (each comes first once), and logs in again: nothing of the day
// before its first session is sent; the returns it saw in between are not sent twice.
TEST_F(DaysTest, AQuickClientThatConnectsAgainGetsNothingOlderThanItsFirstSession) {
    for (bool restartFirst : {false, true}) {
        SCOPED_TRACE(restartFirst ? "restart, then cut" : "cut, then restart");
        DataFolder folder;
        StartBroker(Day(2, folder.Path()));
        Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
        {
            // The day so far: three orders traded.
            auto a = LoggedIn();
            for (int i = 0; i < 3; ++i) ASSERT_TRUE(WaitTrades(*a, Send(*a, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 1}), 1));
        }
        auto q = LoggedIn(kResumeQuick);
        int restarts = 0;
        auto connectAgain = [&](bool restart) {
            const std::size_t connected = q->rec.Count("OnFrontConnected");
            if (restart) {
                Sim::BrokerOptions later = Day(2, folder.Path());
                later.clockStart += ++restarts * 60 * 1000;
                Restart(later);
            } else {
                broker->DropTradeSessions();
            }
            ASSERT_TRUE(q->WaitConnected(connected + 1));
            ASSERT_EQ(q->Login().ErrorId(), 0);
            Funds(*q);  // whatever the login replays arrives before this answer
            Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
        };
        connectAgain(restartFirst);
        EXPECT_EQ(FlowOf(*q), std::vector<std::string>{});
        const std::string fresh = Send(*q, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 1});
        ASSERT_TRUE(WaitTrades(*q, fresh, 1));
        ASSERT_TRUE(WaitStatus(*q, fresh, OrderStatus::AllTraded));
        const std::vector<std::string> seen = FlowOf(*q);
        ASSERT_EQ(seen.size(), 4u);  // the order's three returns and its trade
        connectAgain(!restartFirst);
        EXPECT_EQ(FlowOf(*q), seen);
        q.reset();
        broker->Stop();
        broker.reset();
    }
}

// A client whose flow says it saw more of the day than the broker holds (a broker that
// lost the end of journals not yet on the disk): told in a trading notice, said in both
// logs, sent nothing of the day's start, and on from the flow's end.
TEST_F(DaysTest, AClientThatSawMoreThanTheFlowHoldsIsToldAndGoesOnFromItsEnd) {
    LogCapture log;
    StartBroker(Day(2, data.Path()));
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
    std::size_t held = 0;
    {
        auto a = LoggedIn();
        ASSERT_TRUE(WaitTrades(*a, Send(*a, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 1}), 1));
        held = FlowOf(*a).size();
    }
    const std::string flow = TempFlowPath();
    ASSERT_TRUE(WriteFlowPosition(FlowFileName(flow), {"20240102", "9999", "000001", 100}));
    auto c = LoggedIn(kResumeResume, flow, false);
    Funds(*c);
    EXPECT_EQ(FlowOf(*c), std::vector<std::string>{});
    ASSERT_TRUE(c->rec.WaitCount("OnRtnTradingNotice", 2));  // the text, then the piece that ends it
    std::string notice;
    for (const Event& e : c->rec.All("OnRtnTradingNotice"))
        notice += Platform::GbkToUtf8(e.As<CThostFtdcTradingNoticeInfoField>().FieldContent);
    const std::string n = std::to_string(held);
    EXPECT_EQ(notice, "柜台的私有流只有 " + n + " 条回报，少于本客户端已收到的 100 条：柜台停止前未写入磁盘的最后 " +
                          std::to_string(100 - held) + " 条回报已丢失。此后的回报从第 " + std::to_string(held + 1) +
                          " 条起推送，请核对报单和成交。");
    EXPECT_TRUE(log.Contains("000001 saw 100 returns of its private flow of 20240102, but the broker holds " + n +
                             ": the last " + std::to_string(100 - held) + " it was sent are lost (the broker started "
                             "from journals that were not on the disk when it stopped: --fsync keeps them)"));
    EXPECT_TRUE(log.Contains("trader: the front's private flow of 20240102 holds " + n +
                             " returns, fewer than the 100 this client saw"));

    // It goes on from the flow's end: a new return reaches it, and once it connects again
    // nothing is sent twice and it is not told again.
    const std::string fresh = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 1});
    ASSERT_TRUE(WaitTrades(*c, fresh, 1));
    ASSERT_TRUE(WaitStatus(*c, fresh, OrderStatus::AllTraded));
    const std::vector<std::string> seen = FlowOf(*c);
    ASSERT_EQ(seen.size(), 4u);
    const std::size_t connected = c->rec.Count("OnFrontConnected");
    broker->DropTradeSessions();
    ASSERT_TRUE(c->WaitConnected(connected + 1));
    ASSERT_EQ(c->Login().ErrorId(), 0);
    Funds(*c);
    EXPECT_EQ(FlowOf(*c), seen);
    EXPECT_EQ(c->rec.Count("OnRtnTradingNotice"), 2u);
}

TEST_F(DaysTest, ARestartedBrokerKeepsEveryAccountAndItsWorkingOrders) {
    StartBroker(Day(2, data.Path()));
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
    auto c = LoggedIn();
    std::string filled = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 2});
    std::string working = Send(*c, {"m2405", Direction::Buy, OffsetFlag::Open, 3200, 1});
    ASSERT_TRUE(WaitTrades(*c, filled, 1));
    ASSERT_TRUE(WaitStatus(*c, working, OrderStatus::NoTradeQueueing));
    auto before = Funds(*c);
    std::vector<std::string> flow = FlowOf(*c);
    c->Release();

    Sim::BrokerOptions later = Day(2, data.Path());
    later.clockStart += 5 * 60 * 1000;
    Restart(later);
    auto again = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);  // confirmed before the restart
    ASSERT_TRUE(again->rec.WaitFor([&](const std::vector<Event>& ev) {
        std::size_t n = 0;
        for (const Event& e : ev) n += e.name == "OnRtnOrder" || e.name == "OnRtnTrade";
        return n >= flow.size();
    }));
    EXPECT_EQ(FlowOf(*again), flow);
    auto after = Funds(*again);
    EXPECT_NEAR(after.Commission, before.Commission, kEps);
    EXPECT_NEAR(after.CurrMargin, before.CurrMargin, kEps);
    EXPECT_NEAR(after.FrozenMargin, before.FrozenMargin, kEps);
    EXPECT_NEAR(after.FrozenMargin, 3200 * 10 * 0.08, kEps);
    EXPECT_EQ(again->Ask("OnRspQrySettlementInfoConfirm", [&](int id) {
                  CThostFtdcQrySettlementInfoConfirmField f{};
                  return again->api->ReqQrySettlementInfoConfirm(&f, id);
              })[0].field.empty(),
              false);
    // The order that was working rests again and trades.
    Sim::Testing::SetQuote(*broker, "m2405", 3200, 3199, 10, 3200, 10);
    ASSERT_TRUE(WaitStatus(*again, working, OrderStatus::AllTraded));
    // New orders do not reuse the exchange's numbers of the day.
    // (A reference the first session did not use: the replayed day holds its returns.)
    std::string next = Send(*again, {"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 1, OrderPriceType::LimitPrice,
                                     TimeCondition::GFD, VolumeCondition::Any, "900"});
    ASSERT_TRUE(WaitStatus(*again, next, OrderStatus::NoTradeQueueing));
    std::set<std::string> sysIds;
    for (const Event& e : again->rec.All("OnRtnOrder")) {
        auto o = e.As<CThostFtdcOrderField>();
        if (o.OrderSysID[0]) sysIds.insert(std::string(o.ExchangeID) + o.OrderSysID + "/" + o.OrderRef);
    }
    EXPECT_EQ(sysIds.size(), 3u);
}

// A restarted broker puts the working orders back in the book at their limits: the rest
// of one that took the book when it came in, and one that rested behind the touch, each
// trade at their own prices when the market's lots come to them.
TEST_F(DaysTest, AfterARestartTheRestOfASweepStillRestsAtItsLimit) {
    StartBroker(Day(2, data.Path()));
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 3);
    auto c = LoggedIn();
    // More than the touch and the level at its limit hold (at most 200 lots).
    const std::string took = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3802, 208});
    const std::string passive = Send(*c, {"rb2405", Direction::Sell, OffsetFlag::Open, 3810, 4});
    ASSERT_TRUE(WaitStatus(*c, took, OrderStatus::PartTradedQueueing));
    ASSERT_TRUE(WaitStatus(*c, passive, OrderStatus::NoTradeQueueing));
    ASSERT_TRUE(WaitTrades(*c, took, 2));
    int rest = 208;
    for (const auto& t : TradeReturns(*c, took)) rest -= t.Volume;
    ASSERT_GT(rest, 0);
    c->Release();

    Sim::BrokerOptions later = Day(2, data.Path());
    later.clockStart += 5 * 60 * 1000;
    Restart(later);
    auto again = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);  // confirmed before the restart
    Sim::Testing::SetQuote(*broker, "rb2405", 3796, 3795, 10, 3796, 300);
    Sim::Testing::SetQuote(*broker, "rb2405", 3816, 3815, 10, 3817, 10);
    ASSERT_TRUE(WaitTrades(*again, took, 3));
    ASSERT_TRUE(WaitTrades(*again, passive, 1));
    const auto trades = TradeReturns(*again, took);
    ASSERT_EQ(trades.size(), 3u);
    EXPECT_EQ(trades[2].Volume, rest);
    EXPECT_DOUBLE_EQ(trades[2].Price, 3802) << "the market's asks meet a resting bid at the bid's price";
    EXPECT_DOUBLE_EQ(TradeReturns(*again, passive)[0].Price, 3810);
}

TEST_F(DaysTest, ADamagedJournalTailIsDroppedAndLogged) {
    std::vector<std::string> lines;
    std::mutex m;
    Sim::SetLogSink([&](const std::string& l) {
        std::lock_guard<std::mutex> lock(m);
        lines.push_back(l);
    });
    StartBroker(Day(2, data.Path()));
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
    auto c = LoggedIn();
    std::string ref = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 1});
    ASSERT_TRUE(WaitTrades(*c, ref, 1));
    auto before = Funds(*c);
    c->Release();
    broker->Stop();
    std::string journal = data.Path() + "/9999/000001/20240102.journal";
    ASSERT_TRUE(std::filesystem::exists(journal));
    auto size = std::filesystem::file_size(journal);
    std::ofstream(journal, std::ios::app | std::ios::binary) << std::string("\x40\x02\x00\x00\x91\x01", 6);
    broker.reset();
    StartBroker(Day(2, data.Path()));
    auto again = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);  // nothing more in the journal
    EXPECT_NEAR(Funds(*again).Commission, before.Commission, kEps);
    EXPECT_EQ(std::filesystem::file_size(journal), size);
    Sim::SetLogSink({});
    bool logged = false;
    for (const std::string& l : lines) logged = logged || l.find("dropping its last 6 bytes") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(DaysTest, ANewDayStartsFromTheSettledDay) {
    StartBroker(Day(2, data.Path()));
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
    Sim::Testing::SetQuote(*broker, "m2405", 3300, 3299, 10, 3301, 10);
    auto c = LoggedIn();
    std::string rb = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 3});
    std::string m = Send(*c, {"m2405", Direction::Sell, OffsetFlag::Open, 3299, 2});
    ASSERT_TRUE(WaitTrades(*c, rb, 1));
    ASSERT_TRUE(WaitTrades(*c, m, 1));
    std::string close = Send(*c, {"m2405", Direction::Buy, OffsetFlag::Close, 3301, 1});
    ASSERT_TRUE(WaitTrades(*c, close, 1));
    // The day ends at these prices.
    Sim::Testing::SetQuote(*broker, "rb2405", 3810, 3809, 10, 3811, 10);
    Sim::Testing::SetQuote(*broker, "m2405", 3290, 3289, 10, 3291, 10);
    auto dayOne = Funds(*c);
    c->Release();

    Restart(Day(3, data.Path()));
    auto next = LoggedIn();
    auto f = Funds(*next);
    EXPECT_STREQ(f.TradingDay, "20240103");
    double commission = 11.40 + 2 * 1.5 + 1 * 1.5;  // 3801 × 3 × 10 × 0.0001 = 11.403, in whole fen
    double closeProfit = (3299 - 3301) * 1 * 10;  // the short lot bought back
    double marked = (3810 - 3801) * 3 * 10 + (3299 - 3290) * 1 * 10;
    EXPECT_NEAR(dayOne.Commission, commission, kEps);
    EXPECT_NEAR(f.PreBalance, 1000000 - commission + closeProfit + marked, kEps);
    EXPECT_NEAR(f.Commission, 0, kEps);

    // The lots as the day began, at the previous day's settlement prices.
    auto start = Fields<CThostFtdcInvestorPositionDetailField>(next->Ask("OnRspQueryInvestorOpenPosition", [&](int id) {
        CThostFtdcQryInvestorOpenPositionField q{};
        return next->api->ReqQueryInvestorOpenPosition(&q, id);
    }));
    ASSERT_EQ(start.size(), 2u);
    for (const auto& d : start) {
        EXPECT_STREQ(d.OpenDate, "20240102");
        if (std::string(d.InstrumentID) == "rb2405") {
            EXPECT_EQ(d.Volume, 3);
            EXPECT_DOUBLE_EQ(d.OpenPrice, 3801);
            EXPECT_DOUBLE_EQ(d.LastSettlementPrice, 3810);
        } else {
            EXPECT_EQ(d.Volume, 1);
            EXPECT_EQ(d.Direction, Direction::Sell);
            EXPECT_DOUBLE_EQ(d.LastSettlementPrice, 3290);
        }
    }
    for (const auto& p : Positions(*next)) {
        if (std::string(p.InstrumentID) == "rb2405") {
            EXPECT_EQ(p.PositionDate, PositionDate::History);  // SHFE keeps earlier lots apart
            EXPECT_EQ(p.YdPosition, 3);
        } else {
            EXPECT_EQ(p.YdPosition, 1);
        }
    }

    // The statement of the settled day carries the broker's numbers.
    std::string statement = StatementOf(*next, "20240102");
    EXPECT_NE(statement.find("日期 Date：20240102"), std::string::npos);
    EXPECT_NEAR(SummaryValue(statement, "期初结存 Balance b/f："), 1000000, 0.005);
    EXPECT_NEAR(SummaryValue(statement, "手 续 费 Commission："), commission, 0.005);
    EXPECT_NEAR(SummaryValue(statement, "平仓盈亏 Realized P/L："), closeProfit, 0.005);
    EXPECT_NEAR(SummaryValue(statement, "持仓盯市盈亏 MTM P/L："), marked, 0.005);
    EXPECT_NEAR(SummaryValue(statement, "期末结存 Balance c/f："), f.PreBalance, 0.005);
    EXPECT_NEAR(SummaryValue(statement, "保证金占用 Margin Occupied："), 3810 * 3 * 10 * 0.10 + 3290 * 1 * 10 * 0.08, 0.005);
    for (const char* section : {"资金状况", "成交记录", "平仓明细", "持仓明细", "持仓汇总"})
        EXPECT_NE(statement.find(section), std::string::npos) << section;
    // Its tables read back row by row: the open lots and the lot closed.
    auto lots = TableRows(statement, "持仓明细");
    ASSERT_EQ(lots.size(), 2u);
    EXPECT_EQ(lots[0][0], "上期所");
    EXPECT_EQ(lots[0][2], "rb2405");
    EXPECT_EQ(lots[0][3], "20240102");
    EXPECT_EQ(lots[0][5], "买");
    EXPECT_EQ(lots[0][6], "3");
    EXPECT_EQ(lots[1][5], "卖");
    auto closed = TableRows(statement, "平仓明细");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0][3], "m2405");
    EXPECT_EQ(closed[0][5], "买");  // the closing trade's side
    EXPECT_EQ(closed[0][10], "-20.00");
    // The latest statement is that day's, too.
    EXPECT_EQ(StatementOf(*next, ""), statement);
}

TEST_F(DaysTest, ShfeClosesTodayAndYesterdayLotsApart) {
    StartBroker(Day(2, data.Path()));
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 50, 3801, 50);
    auto c = LoggedIn();
    std::string old = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 2});
    ASSERT_TRUE(WaitTrades(*c, old, 1));
    c->Release();
    Restart(Day(3, data.Path()));
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 50, 3801, 50);
    c = LoggedIn();
    std::string today = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 1});
    ASSERT_TRUE(WaitTrades(*c, today, 1));

    auto refused = [&](OrderTicket ticket) {
        int id = c->NextId() + 100;
        auto f = InputOrder(ticket, std::to_string(id));
        c->api->ReqOrderInsert(&f, id);
        auto rsp = c->rec.Answer("OnRspOrderInsert", id);
        return rsp.empty() ? -1 : rsp[0].ErrorId();
    };
    EXPECT_EQ(refused({"rb2405", Direction::Sell, OffsetFlag::CloseToday, 3799, 2}), 50);
    EXPECT_EQ(refused({"rb2405", Direction::Sell, OffsetFlag::CloseYesterday, 3799, 3}), 51);

    std::string closeToday = Send(*c, {"rb2405", Direction::Sell, OffsetFlag::CloseToday, 3799, 1});
    std::string closeYesterday = Send(*c, {"rb2405", Direction::Sell, OffsetFlag::Close, 3799, 2});
    ASSERT_TRUE(WaitTrades(*c, closeToday, 1));
    ASSERT_TRUE(WaitTrades(*c, closeYesterday, 1));
    auto funds = Funds(*c);
    // Close today at the close-today rate against the open price; yesterday's lots
    // against the previous settlement price (3801, the last price the day ended at: the
    // opening trade's).
    EXPECT_NEAR(funds.CloseProfit, (3799 - 3801) * 1 * 10 + (3799 - 3801) * 2 * 10, kEps);
    // 3.801, 3.799 and 7.598 charged in whole fen.
    EXPECT_NEAR(funds.Commission, 3.80 + 3.80 + 7.60, kEps);
    for (const auto& p : Positions(*c)) EXPECT_EQ(p.Position, 0) << p.PositionDate;
}

TEST_F(DaysTest, TheDayChangesWhileTheBrokerRuns) {
    Sim::BrokerOptions o = Options();
    o.clockStart = Sim::FromChina(2024, 1, 2, 19, 59, 50);
    StartBroker(o);
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
    auto c = LoggedIn();
    std::string ref = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 1});
    ASSERT_TRUE(WaitTrades(*c, ref, 1));
    broker->AdvanceTime(20 * 1000);  // the night session: the next trading day
    EXPECT_EQ(broker->TradingDay(), "20240103");
    // The sessions end with the day; the client connects again and logs in to the new one.
    ASSERT_TRUE(c->rec.WaitCount("OnFrontDisconnected", 1));
    ASSERT_TRUE(c->WaitConnected(2));
    Event login = c->Login();
    ASSERT_EQ(login.ErrorId(), 0);
    EXPECT_STREQ(login.As<CThostFtdcRspUserLoginField>().TradingDay, "20240103");
    auto positions = Positions(*c);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].YdPosition, 1);
    EXPECT_NE(StatementOf(*c, "20240102").find("日期 Date：20240102"), std::string::npos);
}

// Five trading days of opens and closes on all four exchanges, with fees that are not
// whole fen before rounding (IF 3500.2 × 300 × 0.000023 = 24.15138, cu 68010 × 5 ×
// 0.00005 = 17.0025, ...): every statement's figures add up to the fen, line by line,
// and each day begins with the balance the day before ended with.
TEST_F(DaysTest, FiveDaysOfStatementsAddUpToTheFen) {
    const int days[] = {2, 3, 4, 5, 8};
    auto cents = [](double v) { return std::llround(v * 100); };
    for (int n = 0; n < 5; ++n) {
        if (n == 0)
            StartBroker(Day(days[n], data.Path()));
        else
            Restart(Day(days[n], data.Path()));
        auto c = LoggedIn();
        const double ifAsk = 3500.2 + n * 10.6, cuAsk = 68010 + n * 30, jmBid = 1600.5 + n * 3, maAsk = 2503 + n;
        Sim::Testing::SetQuote(*broker, "IF2401", ifAsk - 0.2, ifAsk - 0.2, 50, ifAsk, 50);
        Sim::Testing::SetQuote(*broker, "cu2405", cuAsk - 10, cuAsk - 10, 50, cuAsk, 50);
        Sim::Testing::SetQuote(*broker, "jm2405", jmBid, jmBid, 50, jmBid + 0.5, 50);
        Sim::Testing::SetQuote(*broker, "MA405", maAsk - 1, maAsk - 1, 50, maAsk, 50);
        std::vector<std::string> refs = {
            Send(*c, {"IF2401", Direction::Buy, OffsetFlag::Open, ifAsk, n == 0 ? 2 : 1}),
            Send(*c, {"IF2401", Direction::Sell, OffsetFlag::Close, ifAsk - 0.2, 1}),
            Send(*c, {"cu2405", Direction::Buy, OffsetFlag::Open, cuAsk, n == 0 ? 2 : 1}),
            Send(*c, {"cu2405", Direction::Sell, n == 0 ? OffsetFlag::CloseToday : OffsetFlag::Close, cuAsk - 10, 1}),
            Send(*c, {"jm2405", Direction::Sell, OffsetFlag::Open, jmBid, 2}),
            Send(*c, {"jm2405", Direction::Buy, OffsetFlag::Close, jmBid + 0.5, 1}),
            Send(*c, {"MA405", Direction::Buy, OffsetFlag::Open, maAsk, 1}),
        };
        for (const std::string& ref : refs) ASSERT_TRUE(WaitTrades(*c, ref, 1)) << "day " << days[n] << " order " << ref;
        // The day settles at these prices.
        Sim::Testing::SetQuote(*broker, "IF2401", ifAsk + 0.4, ifAsk + 0.2, 50, ifAsk + 0.6, 50);
        Sim::Testing::SetQuote(*broker, "cu2405", cuAsk + 20, cuAsk + 10, 50, cuAsk + 30, 50);
        Sim::Testing::SetQuote(*broker, "jm2405", jmBid - 1.5, jmBid - 2, 50, jmBid - 1, 50);
        Sim::Testing::SetQuote(*broker, "MA405", maAsk + 2, maAsk + 1, 50, maAsk + 3, 50);
        c->Release();
    }
    Restart(Day(9, data.Path()));
    auto c = LoggedIn();

    long long carried = cents(1000000);
    for (int day : days) {
        const std::string date = "202401" + std::string(day < 10 ? "0" : "") + std::to_string(day);
        const std::string s = StatementOf(*c, date);
        ASSERT_NE(s.find("日期 Date：" + date), std::string::npos) << date;
        const long long before = cents(SummaryValue(s, "期初结存 Balance b/f："));
        const long long moved = cents(SummaryValue(s, "出 入 金 Deposit/Withdrawal："));
        const long long realized = cents(SummaryValue(s, "平仓盈亏 Realized P/L："));
        const long long marked = cents(SummaryValue(s, "持仓盯市盈亏 MTM P/L："));
        const long long fees = cents(SummaryValue(s, "手 续 费 Commission："));
        const long long after = cents(SummaryValue(s, "期末结存 Balance c/f："));
        const long long margin = cents(SummaryValue(s, "保证金占用 Margin Occupied："));
        EXPECT_EQ(before, carried) << date << ": the day does not begin where the last one ended";
        EXPECT_EQ(before + moved + realized + marked - fees, after) << date;
        long long feeRows = 0, realizedRows = 0, closedRows = 0, markedRows = 0, marginRows = 0;
        const auto trades = TableRows(s, "成交记录");
        ASSERT_EQ(trades.size(), 7u) << date;
        for (const auto& row : trades) {
            feeRows += cents(std::stod(row[10]));
            realizedRows += cents(std::stod(row[11]));
        }
        for (const auto& row : TableRows(s, "平仓明细")) closedRows += cents(std::stod(row[10]));
        for (const auto& row : TableRows(s, "持仓明细")) {
            markedRows += cents(std::stod(row[11]));
            marginRows += cents(std::stod(row[12]));
        }
        EXPECT_EQ(feeRows, fees) << date;
        EXPECT_EQ(realizedRows, realized) << date;
        EXPECT_EQ(closedRows, realized) << date;
        EXPECT_EQ(markedRows, marked) << date;
        EXPECT_EQ(marginRows, margin) << date;
        carried = after;
    }
    EXPECT_EQ(cents(Funds(*c).PreBalance), carried);
}
