// A day once settled stays settled: whichever way the folder came to a later day (a start
// on a named later day, market time run ahead of the clock, a start with an earlier roll
// time), a later start by the clock goes on with that later day and keeps what it takes,
// and a start named for the settled day is refused with its way out. So too when only the
// record the broker keeps beside the folder still names the later day (the folder a copy
// put back from before it).
#include <filesystem>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "BrokerFixture.h"
#include "RawClient.h"
#include "TradingHelpers.h"

using namespace SimTest;
using namespace TradeApi;
namespace fs = std::filesystem;

class SettledDayTest : public DaysTest {
protected:
    // Brings the folder ahead, then starts by the clock and on the settled day.
    void GoesOnWithTheLaterDay(const std::function<void(const std::string&)>& bringAhead, const std::string& folder) {
        bringAhead(folder);
        ASSERT_EQ(broker->TradingDay(), "20240103");

        // The clock of the next start names the settled day (default roll time, 16:00).
        Sim::BrokerOptions byClock = Day(2, folder);
        byClock.clockStart = Sim::FromChina(2024, 1, 2, 16, 0, 0);
        {
            LogCapture log;
            Restart(byClock);
            EXPECT_FALSE(log.Contains("did not stop cleanly")) << "the broker before was stopped";
        }
        ASSERT_EQ(broker->TradingDay(), "20240103");
        {
            auto c = LoggedIn();
            ASSERT_TRUE(Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3800, 10));
            const std::string bought = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3800, 1});
            ASSERT_TRUE(WaitTrades(*c, bought, 1));
        }
        broker->Stop();
        broker.reset();
        // A start named for the settled day is refused, naming the day to go on with.
        {
            Sim::BrokerOptions named = Day(2, folder);
            named.core.tradingDay = "20240102";
            Sim::Broker refused(named);
            std::string error;
            EXPECT_FALSE(refused.Start(error));
            EXPECT_NE(error.find("--trading-day 20240103"), std::string::npos) << error;
        }
        // The lot bought on the day gone on with is the account's on the day after.
        StartBroker(Day(4, folder));
        auto c = LoggedIn();
        const auto positions = Positions(*c);
        ASSERT_EQ(positions.size(), 1u);
        EXPECT_EQ(positions[0].YdPosition, 1);
    }
};

TEST_F(SettledDayTest, AStartByTheClockAfterALaterDayGoesOnWithItAndLosesNothingItTakes) {
    // Each brings the folder to 20240103 while the clock of the next start says 20240102.
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> ways{
        {"--trading-day of the next day",
         [this](const std::string& folder) {
             Sim::BrokerOptions o = Day(2, folder);
             o.core.tradingDay = "20240103";
             StartBroker(o);
         }},
        {"market time past the roll (as under --speed)",
         [this](const std::string& folder) {
             Sim::BrokerOptions o = Day(2, folder);
             o.clockStart = Sim::FromChina(2024, 1, 2, 19, 59, 0);
             StartBroker(o);
             // An order of the day, so that the day's numbers were given.
             auto c = LoggedIn();
             const double low = QuoteOf(*c, "rb2405").LowerLimitPrice;
             const std::string rests = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, low, 1});
             EXPECT_TRUE(WaitStatus(*c, rests, OrderStatus::NoTradeQueueing));
             broker->AdvanceTime(2 * 60 * 1000);
         }},
        {"an earlier --roll-time",
         [this](const std::string& folder) {
             Sim::BrokerOptions o = Day(2, folder);
             o.clockStart = Sim::FromChina(2024, 1, 2, 16, 0, 0);
             o.core.dayRollMinute = 15 * 60;
             StartBroker(o);
         }},
    };
    for (const auto& [name, bringAhead] : ways) {
        SCOPED_TRACE(name);
        const DataFolder folder;
        GoesOnWithTheLaterDay(bringAhead, folder.Path());
        if (broker) broker->Stop();  // before its folder goes
        broker.reset();
    }
}

// A copy of the folder taken while no broker ran on it, on the earlier day, is put back
// after a broker began the next day on the folder (settling the earlier one) and gave its
// numbers: the copy's files show only the earlier day, while the record beside the folder
// names the later one. A start named for the earlier day is refused, naming the record and
// the day to start on; a start by the clock goes on with the later day, and gives none of
// that day's OrderSysIDs again.
TEST_F(SettledDayTest, ACopyPutBackFromBeforeAChangeOfDayGoesOnWithTheDayTheRecordBesideItNames) {
    const std::string path = data.Path(), given = path + ".given";
    // Orders that rest (buys at the lower limit); their OrderSysIDs.
    auto rest = [this](int orders) {
        auto c = LoggedIn();
        const double low = QuoteOf(*c, "rb2405").LowerLimitPrice;
        std::set<std::string> ids;
        for (int i = 0; i < orders; ++i) {
            const std::string ref = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, low, 1});
            if (WaitStatus(*c, ref, OrderStatus::NoTradeQueueing)) ids.insert(OrderReturns(*c, ref).back().OrderSysID);
        }
        return ids;
    };
    StartBroker(Day(2, path));
    rest(1);
    broker->Stop();
    broker.reset();
    const DataFolder copy;
    fs::copy(path, copy.Path(), fs::copy_options::recursive);

    Sim::BrokerOptions next = Day(2, path);
    next.core.tradingDay = "20240103";
    StartBroker(next);
    const std::set<std::string> givenOnTheNextDay = rest(3);
    ASSERT_EQ(givenOnTheNextDay.size(), 3u);
    broker->Stop();
    broker.reset();
    fs::remove_all(path);
    fs::rename(copy.Path(), path);

    {
        Sim::BrokerOptions named = Day(2, path);
        named.core.tradingDay = "20240102";
        Sim::Broker refused(named);
        std::string error;
        EXPECT_FALSE(refused.Start(error)) << "the settled day was opened again";
        EXPECT_NE(error.find("the record " + given + " beside the data folder " + path +
                             " says a broker on it began the trading day 20240103 already"),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find("--trading-day 20240103 or a later trading day"), std::string::npos) << error;
    }
    {
        LogCapture log;
        StartBroker(Day(2, path));  // the clock names 20240102
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(log.Contains("the clock names the trading day 20240102, but the record " + given))
            << "the broker did not say why it goes on with the later day";
    }
    ASSERT_EQ(broker->TradingDay(), "20240103");
    const std::set<std::string> givenAfter = rest(3);
    EXPECT_EQ(givenAfter.size(), 3u);
    for (const std::string& id : givenAfter)
        EXPECT_EQ(givenOnTheNextDay.count(id), 0u) << "OrderSysID " << id << " of 20240103 given twice";
}
