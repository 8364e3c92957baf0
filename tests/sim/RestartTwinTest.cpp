// A broker killed with SIGKILL and started again on its data folder serves a resting order
// the trades a twin broker (the same seed and day) that never stopped serves it: the same
// lots at the same prices, in the same trades. The market is kept every two seconds; the
// restarted broker goes on from the step of its last trades, with the lots they took
// gone, never walking again the steps whose lots the order already took.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BrokerProgram.h"
#include "TradingHelpers.h"

using namespace SimTest;
using namespace TradeApi;

namespace {

// The market of the default seed reaches the bid 44 steps (17 s) after the day's start
// and fills it in three trades: a wait for the program to trade, far beyond that.
constexpr auto kTradesWait = std::chrono::seconds(180);

// The brokers' arguments. The market is kept every two seconds of the clock: at 1.3 times
// its speed that is every 5.2 steps, so a kill right after a fill seldom finds the market
// kept at the fill's step (at speed 1 every fourth step is kept, the bid's first fill's
// among them, and the kill shows nothing).
std::vector<std::string> Args(const std::string& data, int tradePort, int mdPort) {
    std::vector<std::string> args = Arguments(data, tradePort, mdPort);
    args.insert(args.end(), {"--speed", "1.3"});
    return args;
}

using Fill = std::pair<double, int>;  // price, lots

std::vector<Fill> Fills(TraderClient& c, const std::string& ref) {
    std::vector<Fill> fills;
    for (const auto& t : TradeReturns(c, ref)) fills.emplace_back(t.Price, t.Volume);
    return fills;
}

// Waits until the order has `count` trades, or trades for `lots` lots in fewer.
bool WaitFills(TraderClient& c, const std::string& ref, std::size_t count, int lots) {
    return c.rec.WaitFor(
        [&](const std::vector<Event>& events) {
            std::size_t trades = 0;
            int traded = 0;
            for (const Event& e : events) {
                if (e.name != "OnRtnTrade") continue;
                const auto t = e.As<CThostFtdcTradeField>();
                if (ref != t.OrderRef) continue;
                ++trades;
                traded += t.Volume;
            }
            return trades >= count || traded >= lots;
        },
        kTradesWait);
}

}  // namespace

TEST(RestartTwinTest, AKilledBrokerServesARestingBidTheTradesOfATwinThatNeverStopped) {
    DataFolder twinData, killedData;
    const VxTest::PortHold twinTrade, twinMd, trade, md;
    Program twin(Args(twinData.Path(), twinTrade.Port(), twinMd.Port()));
    auto killed = std::make_unique<Program>(Args(killedData.Path(), trade.Port(), md.Port()));
    const auto t = LoggedInTo(twinTrade.Port());
    auto k = LoggedInTo(trade.Port());

    // A bid two ticks under the day's first price rests in both (the market is far from it
    // for its first 44 steps), sent to both at once.
    const auto quote = QuoteOf(*t, "rb2405");
    ASSERT_GT(quote.PreSettlementPrice, 0);
    const OrderTicket bid{"rb2405", Direction::Buy, OffsetFlag::Open, quote.PreSettlementPrice - 2, 137};
    const std::string twinRef = Send(*t, bid);
    const std::string ref = Send(*k, bid);
    ASSERT_TRUE(WaitStatus(*t, twinRef, OrderStatus::NoTradeQueueing, 0)) << "the twin's bid did not rest untraded";
    ASSERT_TRUE(WaitStatus(*k, ref, OrderStatus::NoTradeQueueing, 0)) << "the bid did not rest untraded";

    // Killed right after each of the bid's first two fills, long before the market is kept
    // again, and started again on its folder.
    for (std::size_t fills = 1; fills <= 2; ++fills) {
        SCOPED_TRACE("killed after fill " + std::to_string(fills));
        ASSERT_TRUE(WaitFills(*k, ref, fills, bid.volume)) << "the bid did not trade";
        killed->Kill();
        k.reset();
        killed = std::make_unique<Program>(Args(killedData.Path(), trade.Port(), md.Port()));
        k = LoggedInTo(trade.Port());  // its private flow from the start: every trade of the bid
    }
    ASSERT_TRUE(WaitFills(*t, twinRef, SIZE_MAX, bid.volume)) << "the twin's bid did not trade whole";
    ASSERT_TRUE(WaitFills(*k, ref, SIZE_MAX, bid.volume)) << "the bid did not trade whole";
    const std::vector<Fill> twinFills = Fills(*t, twinRef);
    EXPECT_GE(twinFills.size(), 3u) << "the kills fell after the bid's last fill";
    EXPECT_EQ(Fills(*k, ref), twinFills);
}
