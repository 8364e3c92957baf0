// The exchanges' rules the broker's money follows, on an account directly: which lot each
// close takes and at which rate on each exchange, with one lot held from the day before
// and one opened today; and fees in whole fen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DayTradeCases.h"
#include "sim/Account.h"
#include "sim/ExchangeRules.h"
#include "sim/FeeTable.h"
#include "sim/Universe.h"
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

// An account of 20240103 holding lots of the instrument bought the day before (at `old`,
// settled at `settle`; one lot unless told), and the trades made on it.
class OneLotHeld {
public:
    OneLotHeld(const char* exchange, const char* instrument, double old, double settle, int lots = 1)
        : exchange_(exchange), instrument_(instrument), universe_(Universe::Build(day_)),
          market_(universe_, 1, day_, {{instrument, settle}}, 0), account_(Investor(), "9999") {
        Detail held;
        held.instrument = instrument;
        held.exchange = exchange;
        held.direction = Direction::Buy;
        held.openDate = "20240102";
        held.tradeId = "1";
        held.volume = lots;
        held.openPrice = old;
        held.lastSettlement = settle;
        account_.BeginDay(day_, 1000000, lots > 0 ? std::vector<Detail>{held} : std::vector<Detail>{});
    }
    Account& Get() { return account_; }
    // The fees of the day's trades as they stand, and the account's.
    std::vector<double> Fees() const {
        std::vector<double> fees;
        for (const TradeInfo& t : account_.Trades()) fees.push_back(t.commission);
        return fees;
    }
    double Commission() const { return account_.Funds(universe_, market_).commission; }
    const Instrument* Find() const { return universe_.Find(instrument_); }
    // The trade's fee and close profit.
    TradeInfo Trade(char direction, char offset, int volume, double price) {
        CThostFtdcTradeField t{};
        std::strcpy(t.InstrumentID, instrument_);
        std::strcpy(t.ExchangeID, exchange_);
        std::snprintf(t.TradeID, sizeof t.TradeID, "%d", ++trades_ + 1);
        std::strcpy(t.TradingDay, day_);
        t.Direction = direction;
        t.OffsetFlag = offset;
        t.HedgeFlag = HedgeFlag::Speculation;
        t.Price = price;
        t.Volume = volume;
        account_.ApplyTrade(t, universe_, market_);
        return account_.Trades().back();
    }
    // The lots left: opened earlier, opened today.
    std::pair<int, int> Left() const {
        int earlier = 0, today = 0;
        for (const Detail& d : account_.Details()) (d.today ? today : earlier) += d.volume;
        return {earlier, today};
    }

private:
    static InvestorConfig Investor() {
        InvestorConfig investor;
        investor.id = "000001";
        return investor;
    }
    static constexpr const char* day_ = "20240103";
    const char* exchange_;
    const char* instrument_;
    Universe universe_;
    Market market_;
    Account account_;
    int trades_ = 0;
};

// What each close took, from one lot opened the day before and one opened today (at
// `fresh`), closed at `price`: the trade's fee and close profit, and the lots left
// (earlier, today).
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
    OneLotHeld account(c.exchange, c.instrument, c.old, c.settle);
    ASSERT_NE(account.Find(), nullptr) << c.instrument;
    ASSERT_EQ(account.Find()->exchange, c.exchange);
    if (c.openedToday) account.Trade(Direction::Buy, OffsetFlag::Open, 1, c.fresh);
    const TradeInfo close = account.Trade(Direction::Sell, c.offset, c.volume, c.price);
    EXPECT_DOUBLE_EQ(close.commission, c.fee);
    EXPECT_DOUBLE_EQ(close.closeProfitByDate, c.closeProfit);
    EXPECT_EQ(account.Left(), std::make_pair(c.earlierLeft, c.todayLeft));
}

// Fees by hand: IF 3523.4 × 300 × 0.00023 (close today) = 243.1146, × 0.000023 (close) =
// 24.31146, both 267.42606; jm 1625.5 × 60 × 0.00014 = 13.6542, × 0.0001 = 9.753, both
// 23.4072; AP 20 (close today) and 5 a lot; cu 68330 × 5 × 0.0001 = 34.165, × 0.00005 =
// 17.0825. Close profit against the open price today, the settlement price before:
// (3523.4 - 3510) × 300 = 4020 for the IF lot held from before, (3523.4 - 3520) × 300 =
// 1020 for today's.
INSTANTIATE_TEST_SUITE_P(
    EachExchange, ExchangeCloses,
    ::testing::Values(
        // CFFEX: the older lot first whatever the offset, charged at the close-today rate
        // while a lot opened today is not yet counted; without one at the close rate.
        CloseCase{"CFFEX", "IF2401", OffsetFlag::Close, 1, true, 3500, 3510, 3520, 3523.4, 243.11, 4020, 0, 1},
        CloseCase{"CFFEX", "IF2401", OffsetFlag::CloseToday, 1, true, 3500, 3510, 3520, 3523.4, 243.11, 4020, 0, 1},
        CloseCase{"CFFEX", "IF2401", OffsetFlag::Close, 2, true, 3500, 3510, 3520, 3523.4, 267.43, 5040, 0, 0},
        CloseCase{"CFFEX", "IF2401", OffsetFlag::CloseToday, 1, false, 3500, 3510, 3520, 3523.4, 24.31, 4020, 0, 0},
        // DCE and CZCE: first opened, first closed, whatever the offset. DCE charges the
        // close at the day-trade (close-today) rate as far as it counts against the day's
        // opens, as CFFEX does.
        CloseCase{"DCE", "jm2405", OffsetFlag::Close, 1, true, 1600, 1610, 1620, 1625.5, 13.65, 930, 0, 1},
        CloseCase{"DCE", "jm2405", OffsetFlag::CloseToday, 1, true, 1600, 1610, 1620, 1625.5, 13.65, 930, 0, 1},
        CloseCase{"DCE", "jm2405", OffsetFlag::Close, 2, true, 1600, 1610, 1620, 1625.5, 23.41, 1260, 0, 0},
        CloseCase{"DCE", "jm2405", OffsetFlag::Close, 1, false, 1600, 1610, 1620, 1625.5, 9.75, 930, 0, 0},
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

// Two closes of one lot each after a lot was bought today: the three exchanges close the
// lot held from before first. CFFEX and DCE charge the first close at the close-today
// rate (the day's open is still uncounted) and the second, which takes today's lot, at
// the close rate; CZCE charges each lot by the day it was opened. Fees as worked out
// above.
TEST(ExchangeRules, CffexAndDceCountCloseTodayByTheDaysOpensCzceByTheLotsAge) {
    const struct {
        const char* exchange;
        const char* instrument;
        double old, settle, fresh, price;
        double firstFee, firstProfit, secondFee, secondProfit;
    } cases[] = {
        {"CFFEX", "IF2401", 3500, 3510, 3520, 3523.4, 243.11, 4020, 24.31, 1020},
        {"DCE", "jm2405", 1600, 1610, 1620, 1625.5, 13.65, 930, 9.75, 330},
        {"CZCE", "AP405", 8000, 8010, 8020, 8033, 5, 230, 20, 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exchange);
        OneLotHeld account(c.exchange, c.instrument, c.old, c.settle);
        account.Trade(Direction::Buy, OffsetFlag::Open, 1, c.fresh);
        const TradeInfo first = account.Trade(Direction::Sell, OffsetFlag::Close, 1, c.price);
        EXPECT_DOUBLE_EQ(first.commission, c.firstFee);
        EXPECT_DOUBLE_EQ(first.closeProfitByDate, c.firstProfit);
        EXPECT_EQ(account.Left(), std::make_pair(0, 1));
        const TradeInfo second = account.Trade(Direction::Sell, OffsetFlag::Close, 1, c.price);
        EXPECT_DOUBLE_EQ(second.commission, c.secondFee);
        EXPECT_DOUBLE_EQ(second.closeProfitByDate, c.secondProfit);
        EXPECT_EQ(account.Left(), std::make_pair(0, 0));
    }
}

// DCE charges both legs of each day trade at its day-trade rate, the closes counted
// against the day's opens in time order: each trade's fee at the end of the day and the
// account's, for the cases of DayTradeCases.h (whose rates are the broker's).
TEST(ExchangeRules, DceChargesBothLegsOfEachDayTradeAtTheDayTradeRate) {
    for (const VxTest::DayTradeCase& c : VxTest::DayTradeCases()) {
        SCOPED_TRACE(c.name);
        OneLotHeld account("DCE", c.instrument, 1500, 1500, c.held);
        const Instrument* in = account.Find();
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->multiple, c.multiple);
        EXPECT_DOUBLE_EQ(in->openByMoney, c.openRate);
        EXPECT_DOUBLE_EQ(in->closeByMoney, c.closeRate);
        EXPECT_DOUBLE_EQ(in->closeTodayByMoney, c.dayTradeRate);
        std::vector<double> expected;
        for (const VxTest::DayTradeStep& step : c.steps) {
            account.Trade(step.open ? Direction::Buy : Direction::Sell, step.open ? OffsetFlag::Open : OffsetFlag::Close,
                          step.volume, step.price);
            expected.push_back(step.fee);
        }
        const std::vector<double> fees = account.Fees();
        ASSERT_EQ(fees.size(), expected.size());
        for (std::size_t i = 0; i < fees.size(); ++i) EXPECT_NEAR(fees[i], expected[i], 1e-9) << "trade " << i;
        EXPECT_NEAR(account.Commission(), c.total, 1e-9);
    }
}

// One lot opened and closed the same day (a day trade) in each contract, at the rates the
// cited source gives for its product and month: the open's fee and the close's. Each
// product the broker names an exchange's notice for is here, month by month where the
// notice sets months apart; the public table's are spot-checked.
//   CFFEX's notice of 17 March 2023: IF, IH, IC and IM 0.23‱ to open, 2.3‱ to close today.
//   SHFE's notice 上期发〔2026〕91号: fu 1.5‱ to close today (to open 0.5‱, public table).
//   DCE's notice of 19 August 2021 on j and jm: a day trade 1.4‱ (both legs) in the
//   January, May and September contracts, 1‱ in the others.
//   The public table of the exchanges' fees: cu 0.5‱ and 1‱; rb 1‱; m 1.5 a lot; jd
//   1.5‱; CF 4.3 a lot and nothing to close today; T 3 a lot and nothing.
TEST(ExchangeRules, DayTradesAreChargedTheRatesOfTheCitedSourcesMonthByMonth) {
    const struct {
        const char* exchange;
        const char* instrument;
        double price;
        double openFee, closeFee;  // one lot, worked out from the source's rates
        FeeSource source;
    } cases[] = {
        {"CFFEX", "IF2401", 3500, 24.15, 241.50, FeeSource::ExchangeNotice},  // × 300
        {"CFFEX", "IH2402", 2400, 16.56, 165.60, FeeSource::ExchangeNotice},
        {"CFFEX", "IC2403", 5300, 24.38, 243.80, FeeSource::ExchangeNotice},  // × 200
        {"CFFEX", "IM2406", 5800, 26.68, 266.80, FeeSource::ExchangeNotice},
        {"SHFE", "fu2405", 3100, 1.55, 4.65, FeeSource::ExchangeNotice},  // × 10
        {"DCE", "j2401", 2200, 30.80, 30.80, FeeSource::ExchangeNotice},  // × 100
        {"DCE", "j2403", 2200, 22.00, 22.00, FeeSource::ExchangeNotice},
        {"DCE", "j2405", 2200, 30.80, 30.80, FeeSource::ExchangeNotice},
        {"DCE", "j2407", 2200, 22.00, 22.00, FeeSource::ExchangeNotice},
        {"DCE", "j2409", 2200, 30.80, 30.80, FeeSource::ExchangeNotice},
        {"DCE", "j2412", 2200, 22.00, 22.00, FeeSource::ExchangeNotice},
        {"DCE", "jm2401", 1600, 13.44, 13.44, FeeSource::ExchangeNotice},  // × 60
        {"DCE", "jm2403", 1600, 9.60, 9.60, FeeSource::ExchangeNotice},
        {"DCE", "jm2405", 1600, 13.44, 13.44, FeeSource::ExchangeNotice},
        {"DCE", "jm2408", 1600, 9.60, 9.60, FeeSource::ExchangeNotice},
        {"DCE", "jm2409", 1600, 13.44, 13.44, FeeSource::ExchangeNotice},
        {"DCE", "jm2411", 1600, 9.60, 9.60, FeeSource::ExchangeNotice},
        {"SHFE", "cu2405", 68000, 17.00, 34.00, FeeSource::PublicTable},  // × 5
        {"SHFE", "rb2410", 3800, 3.80, 3.80, FeeSource::PublicTable},
        {"DCE", "m2405", 3300, 1.50, 1.50, FeeSource::PublicTable},
        {"DCE", "jd2405", 4000, 6.00, 6.00, FeeSource::PublicTable},
        {"CZCE", "CF405", 15500, 4.30, 0.00, FeeSource::PublicTable},
        {"CFFEX", "T2403", 103, 3.00, 0.00, FeeSource::PublicTable},
    };
    std::set<std::string> noticed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instrument);
        OneLotHeld account(c.exchange, c.instrument, c.price, c.price, 0);
        const Instrument* in = account.Find();
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(FeesOf(in->productId, in->deliveryMonth).value().source, c.source);
        if (c.source == FeeSource::ExchangeNotice) noticed.insert(in->productId);
        account.Trade(Direction::Buy, OffsetFlag::Open, 1, c.price);
        account.Trade(Direction::Sell, c.exchange == std::string("SHFE") ? OffsetFlag::CloseToday : OffsetFlag::Close, 1,
                      c.price);
        EXPECT_EQ(account.Fees(), (std::vector<double>{c.openFee, c.closeFee}));
    }
    // No product claims a notice that is not checked above.
    std::set<std::string> claimed;
    const Universe universe = Universe::Build("20240103");
    for (const Instrument& in : universe.All())
        if (in.IsFuture() && FeesOf(in.productId, in.deliveryMonth).value().source == FeeSource::ExchangeNotice)
            claimed.insert(in.productId);
    EXPECT_EQ(claimed, noticed);
}

// Every product the broker lists has fees for every month; one without them (a product
// added without its row, a month its rows leave out) is named with its months, and the
// broker then refuses to start rather than let it trade free under the broker's own choice.
TEST(ExchangeRules, AProductWithoutFeesIsNamedNeverTradedFree) {
    EXPECT_EQ(ProductsWithoutFees(), std::vector<std::string>{});
    const auto withoutSomeRows = [](const std::string& product, int month) -> std::optional<Fees> {
        if (product == "rb" || (product == "jm" && (month == 2 || month == 4))) return std::nullopt;
        return FeesOf(product, month);
    };
    EXPECT_EQ(ProductsWithoutFees(withoutSomeRows),
              (std::vector<std::string>{"rb (months 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", "jm (months 2, 4)"}));
    EXPECT_FALSE(FeesOf("zz", 5).has_value());
}

// A change taken back takes back what it charged anew: the open a close made a day trade
// is charged at the open rate again.
TEST(ExchangeRules, AnUndoneCloseLeavesTheOpenAtTheOpenRate) {
    OneLotHeld account("DCE", "jm2405", 1500, 1500, 0);
    account.Trade(Direction::Buy, OffsetFlag::Open, 1, 1600);
    account.Get().Save();
    account.Trade(Direction::Sell, OffsetFlag::Close, 1, 1600);
    EXPECT_EQ(account.Fees(), (std::vector<double>{13.44, 13.44}));
    account.Get().Undo();
    EXPECT_EQ(account.Fees(), (std::vector<double>{9.60}));
    EXPECT_NEAR(account.Commission(), 9.60, 1e-9);
    // And the open is still the day's to count.
    account.Trade(Direction::Sell, OffsetFlag::Close, 1, 1600);
    EXPECT_EQ(account.Fees(), (std::vector<double>{13.44, 13.44}));
}

}  // namespace
