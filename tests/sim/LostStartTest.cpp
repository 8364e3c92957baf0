// A day's start file (<day>.sod) lost from the data folder: the broker does not start,
// naming the file and the way out, on that day and on a later one; with --recover it makes
// the start again from the files it followed from (the investor's day before, settled
// again, or the opening statement) and the account is what it was, to the fen, its
// orders, trades, lots, transfers and bank balance included.
#include <cmath>
#include <filesystem>
#include <set>

#include "TradingHelpers.h"

using namespace SimTest;
using namespace TradeApi;
namespace fs = std::filesystem;

namespace {

constexpr double kEps = 1e-6;

// What investor 000001's account shows: its funds, the lots its day began with, its
// positions, its day's orders and trades, and its bank balance.
std::multiset<std::string> Picture(TraderClient& c) {
    std::multiset<std::string> out;
    const CThostFtdcTradingAccountField f = Funds(c);
    out.insert("day " + std::string(f.TradingDay));
    for (const auto& [name, value] : {std::pair{"pre-balance", f.PreBalance}, {"deposit", f.Deposit},
                                      {"withdrawal", f.Withdraw}, {"commission", f.Commission},
                                      {"close profit", f.CloseProfit}, {"margin", f.CurrMargin}})
        out.insert(std::string(name) + " " + std::to_string(std::llround(value * 100)));
    for (const auto& d : Fields<CThostFtdcInvestorPositionDetailField>(c.Ask("OnRspQueryInvestorOpenPosition", [&](int id) {
             CThostFtdcQryInvestorOpenPositionField q{};
             return c.api->ReqQueryInvestorOpenPosition(&q, id);
         })))
        out.insert("lot " + std::string(d.InstrumentID) + " " + d.Direction + " " + std::to_string(d.Volume) + " " +
                   d.OpenDate + " " + std::to_string(d.OpenPrice) + " " + std::to_string(d.LastSettlementPrice));
    for (const auto& p : Positions(c))
        out.insert("position " + std::string(p.InstrumentID) + " " + p.PosiDirection + " " + p.PositionDate + " " +
                   std::to_string(p.Position) + " " + std::to_string(p.YdPosition));
    for (const auto& o : Fields<CThostFtdcOrderField>(c.rec.All("OnRtnOrder")))
        out.insert("order " + std::string(o.OrderRef) + " " + o.OrderSysID + " " + o.OrderStatus + " " +
                   std::to_string(o.VolumeTraded));
    for (const auto& t : Fields<CThostFtdcTradeField>(c.rec.All("OnRtnTrade"))) out.insert("trade " + std::string(t.TradeID));
    // Asked with the account's bank password, as the terminal asks: without it the broker
    // refuses and no balance would be compared.
    auto balance = BalanceQuery("123456", '0');
    const std::size_t before = c.rec.Count("OnRtnQueryBankBalanceByFuture");
    EXPECT_EQ(c.api->ReqQueryBankAccountMoneyByFuture(&balance, c.NextId()), 0);
    if (!c.rec.WaitCount("OnRtnQueryBankBalanceByFuture", before + 1)) {
        ADD_FAILURE() << "the bank balance was not answered";
        return out;
    }
    out.insert("bank " + std::to_string(std::llround(
                             c.rec.All("OnRtnQueryBankBalanceByFuture").back().As<CThostFtdcNotifyQueryAccountField>()
                                 .BankUseAmount * 100)));
    return out;
}

// A day of trading: lots opened and one closed, an order left resting, money brought in.
void Trade(Sim::Broker& broker, TraderClient& c, double rb) {
    Sim::Testing::SetQuote(broker, "rb2405", rb, rb - 1, 10, rb + 1, 10);
    Sim::Testing::SetQuote(broker, "m2405", 3300, 3299, 10, 3301, 10);
    const std::string open = Send(c, {"rb2405", Direction::Buy, OffsetFlag::Open, rb + 1, 3});
    const std::string sell = Send(c, {"m2405", Direction::Sell, OffsetFlag::Open, 3299, 2});
    ASSERT_TRUE(WaitTrades(c, open, 1));
    ASSERT_TRUE(WaitTrades(c, sell, 1));
    const std::string close = Send(c, {"m2405", Direction::Buy, OffsetFlag::Close, 3301, 1});
    ASSERT_TRUE(WaitTrades(c, close, 1));
    ASSERT_TRUE(WaitStatus(c, Send(c, {"rb2405", Direction::Buy, OffsetFlag::Open, rb - 50, 1}),
                           OrderStatus::NoTradeQueueing));
    auto in = Transfer("202001", 1000.5, "123456");
    const std::size_t before = c.rec.Count("OnRtnFromBankToFutureByFuture");
    ASSERT_EQ(c.api->ReqFromBankToFutureByFuture(&in, c.NextId()), 0);
    ASSERT_TRUE(c.rec.WaitCount("OnRtnFromBankToFutureByFuture", before + 1));
    // The day ends at these prices.
    Sim::Testing::SetQuote(broker, "rb2405", rb + 10, rb + 9, 10, rb + 11, 10);
    Sim::Testing::SetQuote(broker, "m2405", 3290, 3289, 10, 3291, 10);
}

}  // namespace

TEST_F(DaysTest, ALostDayStartNamesItsWayOutWhichMakesItAgainAndLosesNothing) {
    struct Case {
        const char* name;
        int tradedDays;  // days traded from the 2nd of January on
        int lostDay;     // whose start is lost
        int startDay;    // the day the broker is started on then
    } cases[] = {
        {"the first day's start, made again from the opening statement", 1, 2, 2},
        {"a later day's start, made again from the day before", 2, 3, 3},
        {"a later day's start, the broker started on the day after it", 2, 3, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DataFolder folder, control;
        for (int day = 2; day < 2 + k.tradedDays; ++day) {
            if (broker)
                Restart(Day(day, folder.Path()));
            else
                StartBroker(Day(day, folder.Path()));
            auto c = LoggedIn();
            Trade(*broker, *c, 3800 + 10 * day);
        }
        broker->Stop();
        broker.reset();
        // What a broker shows from the folder as it was.
        fs::copy(folder.Path(), control.Path(), fs::copy_options::recursive);
        StartBroker(Day(k.startDay, control.Path()));
        std::multiset<std::string> expected;
        {
            auto c = LoggedIn(kResumeRestart, TempFlowPath(), false);
            expected = Picture(*c);
        }
        broker->Stop();
        broker.reset();

        const std::string lost = folder.Path() + "/9999/000001/2024010" + std::to_string(k.lostDay) + ".sod";
        ASSERT_TRUE(fs::remove(lost));
        Sim::BrokerOptions o = Day(k.startDay, folder.Path());
        o.tradePort = 0;
        o.mdPort = 0;
        {
            Sim::Broker refused(o);
            std::string error;
            EXPECT_FALSE(refused.Start(error));
            EXPECT_NE(error.find(lost + " is missing"), std::string::npos) << error;
            EXPECT_NE(error.find("Start the broker with --recover to make it again from the investor's " +
                                 std::string(k.lostDay == 2 ? "opening statement" : "day before, 20240102")),
                      std::string::npos)
                << error;
        }
        o = Day(k.startDay, folder.Path());
        o.core.recover = true;
        StartBroker(o);
        EXPECT_TRUE(fs::exists(lost));
        auto c = LoggedIn(kResumeRestart, TempFlowPath(), false);
        const std::multiset<std::string> found = Picture(*c);
        EXPECT_EQ(found, expected);
        EXPECT_GT(expected.size(), 8u);
        EXPECT_NEAR(Funds(*c).Deposit, k.startDay == 2 + k.tradedDays - 1 ? 1000.5 : 0, kEps);
        c.reset();
        broker->Stop();
        broker.reset();
    }
}
