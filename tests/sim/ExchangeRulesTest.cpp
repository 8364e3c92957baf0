// The exchanges' rules the broker's money follows, on an account directly: which lot each
// close takes and at which rate on each exchange, with one lot held from the day before
// and one opened today; and fees in whole fen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "sim/Account.h"
#include "sim/ExchangeRules.h"
#include "tradeapi/TradeApiCodes.h"

using namespace Sim;
using namespace TradeApi;

namespace {

TEST(ExchangeRules, FeesAreChargedInWholeFenHalvesUp) {
    const struct {
        double amount, fen;
    } cases[] = {{7.718, 7.72},     {24.29904, 24.30}, {24.305, 24.31},      {34.165, 34.17}, {364.67190, 364.67},
                 {0.004, 0.0},      {-0.004, 0.0},     {-12.345, -12.35},    {998615.43999999, 998615.44},
                 {0.0, 0.0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Fen(c.amount), c.fen) << c.amount;
        EXPECT_FALSE(std::signbit(Fen(c.amount)) && c.fen == 0) << c.amount << " is printed as -0.00";
    }
}

// What each close took, from one lot opened the day before (at `old`, settled at `settle`)
// and one opened today (at `fresh`), closed at `price`: the trade's fee and close profit,
// and the lots left (earlier, today).
struct CloseCase {
    const char* exchange;
    const char* instrument;
    char offset;
    int volume;
    bool openedToday;  // a lot was opened today before the close
    double old, settle, fresh, price;
    double fee, closeProfit;
    int earlierLeft, todayLeft;
};

class ExchangeCloses : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ExchangeCloses, TakeTheExchangesLotsAtTheirDaysRates) {
    const CloseCase& c = GetParam();
    const std::string day = "20240103";
    Universe universe = Universe::Build(day);
    const Instrument* in = universe.Find(c.instrument);
    ASSERT_NE(in, nullptr) << c.instrument;
    ASSERT_EQ(in->exchange, c.exchange);
    Market market(universe, 1, day, {{c.instrument, c.settle}}, 0);

    InvestorConfig investor;
    investor.id = "000001";
    Account account(investor, "9999");
    Detail held;
    held.instrument = c.instrument;
    held.exchange = c.exchange;
    held.direction = Direction::Buy;
    held.openDate = "20240102";
    held.tradeId = "1";
    held.volume = 1;
    held.openPrice = c.old;
    held.lastSettlement = c.settle;
    account.BeginDay(day, 1000000, {held});

    auto trade = [&](char direction, char offset, int volume, double price, const char* id) {
        CThostFtdcTradeField t{};
        std::strcpy(t.InstrumentID, c.instrument);
        std::strcpy(t.ExchangeID, c.exchange);
        std::strcpy(t.TradeID, id);
        std::strcpy(t.TradingDay, day.c_str());
        t.Direction = direction;
        t.OffsetFlag = offset;
        t.HedgeFlag = HedgeFlag::Speculation;
        t.Price = price;
        t.Volume = volume;
        account.ApplyTrade(t, universe, market);
    };
    if (c.openedToday) trade(Direction::Buy, OffsetFlag::Open, 1, c.fresh, "2");
    trade(Direction::Sell, c.offset, c.volume, c.price, "3");

    const TradeInfo& close = account.Trades().back();
    EXPECT_DOUBLE_EQ(close.commission, c.fee);
    EXPECT_DOUBLE_EQ(close.closeProfitByDate, c.closeProfit);
    int earlier = 0, today = 0;
    for (const Detail& d : account.Details()) (d.today ? today : earlier) += d.volume;
    EXPECT_EQ(earlier, c.earlierLeft);
    EXPECT_EQ(today, c.todayLeft);
}

// Fees by hand: IF 3523.4 × 300 × 0.000345 (close today) = 364.6719, × 0.000023 (close) =
// 24.31146, both 388.98336; jm 1625.5 × 60 × 0.0003 = 29.259, × 0.0001 = 9.753, both
// 39.012; AP 20 (close today) and 5 a lot; cu 68330 × 5 × 0.0001 = 34.165, × 0.00005 =
// 17.0825. Close profit against the open price today, the settlement price before.
INSTANTIATE_TEST_SUITE_P(
    EachExchange, ExchangeCloses,
    ::testing::Values(
        // CFFEX: today's lot first, whatever the offset; without one the older lot at the close rate.
        CloseCase{"CFFEX", "IF2401", OffsetFlag::Close, 1, true, 3500, 3510, 3520, 3523.4, 364.67, 1020, 1, 0},
        CloseCase{"CFFEX", "IF2401", OffsetFlag::CloseToday, 1, true, 3500, 3510, 3520, 3523.4, 364.67, 1020, 1, 0},
        CloseCase{"CFFEX", "IF2401", OffsetFlag::Close, 2, true, 3500, 3510, 3520, 3523.4, 388.98, 5040, 0, 0},
        CloseCase{"CFFEX", "IF2401", OffsetFlag::CloseToday, 1, false, 3500, 3510, 3520, 3523.4, 24.31, 4020, 0, 0},
        // DCE and CZCE: first opened, first closed, whatever the offset.
        CloseCase{"DCE", "jm2405", OffsetFlag::Close, 1, true, 1600, 1610, 1620, 1625.5, 9.75, 930, 0, 1},
        CloseCase{"DCE", "jm2405", OffsetFlag::CloseToday, 1, true, 1600, 1610, 1620, 1625.5, 9.75, 930, 0, 1},
        CloseCase{"DCE", "jm2405", OffsetFlag::Close, 2, true, 1600, 1610, 1620, 1625.5, 39.01, 1260, 0, 0},
        CloseCase{"CZCE", "AP405", OffsetFlag::Close, 1, true, 8000, 8010, 8020, 8033, 5, 230, 0, 1},
        CloseCase{"CZCE", "AP405", OffsetFlag::Close, 2, true, 8000, 8010, 8020, 8033, 25, 360, 0, 0},
        // SHFE: 平今 today's lots only, 平仓 and 平昨 earlier ones only.
        CloseCase{"SHFE", "cu2405", OffsetFlag::CloseToday, 1, true, 68000, 68100, 68200, 68330, 34.17, 650, 1, 0},
        CloseCase{"SHFE", "cu2405", OffsetFlag::Close, 1, true, 68000, 68100, 68200, 68330, 17.08, 1150, 0, 1},
        CloseCase{"SHFE", "cu2405", OffsetFlag::CloseYesterday, 1, true, 68000, 68100, 68200, 68330, 17.08, 1150, 0, 1}),
    [](const ::testing::TestParamInfo<CloseCase>& info) {
        const CloseCase& c = info.param;
        return std::string(c.exchange) + "_" + (c.offset == OffsetFlag::CloseToday       ? "CloseToday"
                                                : c.offset == OffsetFlag::CloseYesterday ? "CloseYesterday"
                                                                                         : "Close") +
               std::to_string(c.volume) + (c.openedToday ? "" : "_NothingOpenedToday");
    });

}  // namespace
