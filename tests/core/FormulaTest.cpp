// Margin, commission, frozen-amount and profit formulas: each case the rules give, with
// rates by money and by volume, missing rates and missing prices.
#include "CoreFixture.h"

namespace CoreTest {
namespace {

// Stands for a value that is not there. The tables use it as an input price, ratio or volume, and
// once as the expected result when no margin price can be chosen.
constexpr double kUnset = kNoValue;

class Formula : public CoreFixture {};

// A margin is volume * (multiple * price * ratio by money + ratio by volume). Direction 1 takes
// the long pair of ratios and direction 2 the short pair. With 2 lots, multiple 10 and price 3000,
// a ratio of 0.1 gives 6000, and 5 per lot on top gives 6010.
TEST_F(Formula, Margin) {
    struct Case {
        const char* name;
        int direction;
        double price, volume, multiple;
        double longMoney, longVolume, shortMoney, shortVolume;
        // The expected return value. A row with false also expects a margin of 0, so a caller that
        // ignores the result adds nothing.
        bool computed;
        double margin;
    };
    // A price is needed only when the ratio by money is not 0, so 2 lots at 5 each make 10 without
    // one. A price of 1e20 counts as missing although it is a number, and a negated unset ratio is
    // still unset. Zero volume is a valid input with margin 0, not a failure.
    const Case cases[] = {
        {"long by money", 1, 3000, 2, 10, 0.1, 0, 0.2, 0, true, 6000},
        {"short by money", 2, 3000, 2, 10, 0.1, 0, 0.2, 0, true, 12000},
        {"by volume needs no price", 1, kUnset, 2, 10, 0, 5, 0, 7, true, 10},
        {"short by volume", 2, kUnset, 2, 10, 0, 5, 0, 7, true, 14},
        {"money and volume add up", 1, 3000, 2, 10, 0.1, 5, 0, 0, true, 6010},
        {"by money without price", 1, kUnset, 2, 10, 0.1, 0, 0.1, 0, false, 0},
        {"by money with price 1e20", 1, 1e20, 1, 1, 0.1, 0, 0.1, 0, false, 0},
        {"unset ratio by money", 1, 3000, 2, 10, kUnset, 0, 0, 0, false, 0},
        {"unset ratio by volume", 1, 3000, 2, 10, 0.1, kUnset, 0, 0, false, 0},
        {"cache form of an unset ratio", 2, 3000, 2, 10, 0, 0, -kUnset, 0, false, 0},
        {"no direction", 0, 3000, 2, 10, 0.1, 0, 0.1, 0, false, 0},
        {"zero volume", 1, 3000, 0, 10, 0.1, 5, 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVxStructMarginRate rate;
        rate.LongMarginRatioByMoney = c.longMoney;
        rate.LongMarginRatioByVolume = c.longVolume;
        rate.ShortMarginRatioByMoney = c.shortMoney;
        rate.ShortMarginRatioByVolume = c.shortVolume;
        // Starts at a value no row expects, so a failed calculation that left the output untouched
        // would show up as 123 instead of 0.
        CVxTypeMoney out(123.0);
        EXPECT_EQ(c.computed, Algorithm().CalcMargin(out, c.direction, CVxTypePrice(c.price), CVxTypeVolume(c.volume),
                                                     CVxTypeMultiple(c.multiple), rate));
        EXPECT_DOUBLE_EQ(c.margin, out.value);
        // The display format is checked in failing rows too: two decimals and digit grouping are
        // set whether or not an amount was computed.
        EXPECT_EQ(2, out.decimals);
        EXPECT_TRUE(out.grouping);
    }
    // The same 6000 as in the first row, now as text, which shows that the two format fields reach
    // the string. The short ratios stay as constructed because a long position does not read them.
    CVxTypeMoney out;
    CVxStructMarginRate rate;
    rate.LongMarginRatioByMoney = 0.1;
    rate.LongMarginRatioByVolume = 0;
    Algorithm().CalcMargin(out, 1, CVxTypePrice(3000), CVxTypeVolume(2), CVxTypeMultiple(10), rate);
    EXPECT_EQ("6,000.00", out.ToString());
}

// A commission is volume * ratio by volume + volume * multiple * price * ratio by money. For 2
// lots at 3000 with multiple 10, opening costs 2 + 6 = 8, closing 4 + 12 = 16 and closing today 6
// + 18 = 24.
TEST_F(Formula, CommissionByOffset) {
    // Open 0.0001 / 1, close 0.0002 / 2, close today 0.0003 / 3 (by money / by volume).
    struct Case {
        const char* name;
        // The offset picks the pair of ratios: 0 the open pair, 3 the close-today pair, and 1, 2
        // and 4 share the close pair. Offsets 5 and 9 have no pair, so they fail even with a good
        // price.
        int offset;
        double price;
        bool computed;
        double commission;
    };
    const double v = 2, m = 10, p = 3000;
    const Case cases[] = {
        {"open", 0, p, true, 1 * v + v * m * p * 0.0001},
        {"close", 1, p, true, 2 * v + v * m * p * 0.0002},
        {"close yesterday", 4, p, true, 2 * v + v * m * p * 0.0002},
        {"force close", 2, p, true, 2 * v + v * m * p * 0.0002},
        {"close today", 3, p, true, 3 * v + v * m * p * 0.0003},
        {"force close without price", 2, kUnset, false, 0},
        {"open without price", 0, kUnset, false, 0},
        {"close today without price", 3, kUnset, false, 0},
        {"close yesterday without price", 4, kUnset, false, 0},
        {"automatic offset", 5, p, false, 0},
        {"unknown offset", 9, p, false, 0},
    };
    // Each ratio has its own value, so a formula that reads the wrong pair cannot reach the
    // expected sum by chance.
    CVxStructCommissionRate rate;
    rate.OpenRatioByMoney = 0.0001;
    rate.OpenRatioByVolume = 1;
    rate.CloseRatioByMoney = 0.0002;
    rate.CloseRatioByVolume = 2;
    rate.CloseTodayRatioByMoney = 0.0003;
    rate.CloseTodayRatioByVolume = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVxTypeMoney out(123.0);
        EXPECT_EQ(c.computed, Algorithm().CalcCommission(out, c.offset, CVxTypePrice(c.price), CVxTypeVolume(v),
                                                         CVxTypeMultiple(m), rate));
        // Compared with a tolerance because the expected sum may be rounded in another order than
        // the one inside the formula.
        EXPECT_NEAR(c.commission, out.value, 1e-9);
    }
}

TEST_F(Formula, CommissionByVolumeNeedsNoPrice) {
    CVxStructCommissionRate rate;
    rate.OpenRatioByMoney = 0;
    rate.OpenRatioByVolume = 1;
    rate.CloseRatioByMoney = 0;
    rate.CloseRatioByVolume = 3;
    rate.CloseTodayRatioByMoney = kUnset;  // an unset ratio: nothing computed
    rate.CloseTodayRatioByVolume = 0;
    CVxTypeMoney out;
    // These three offsets share the close pair. Its ratio by money is 0, so the empty price does
    // no harm and the result is 4 lots * 3 = 12.
    for (int offset : {1, 2, 4}) {
        EXPECT_TRUE(
            Algorithm().CalcCommission(out, offset, CVxTypePrice(), CVxTypeVolume(4), CVxTypeMultiple(10), rate));
        EXPECT_DOUBLE_EQ(12.0, out.value);
    }
    // Here the price is good but the close-today ratio by money is unset. A ratio by volume of 0
    // does not rescue the calculation.
    EXPECT_FALSE(Algorithm().CalcCommission(out, 3, CVxTypePrice(3000), CVxTypeVolume(4), CVxTypeMultiple(10), rate));
    // The loop left 12 in the output, so 0 proves that the failure cleared it.
    EXPECT_EQ(0.0, out.value);
}

// The margin price depends on the margin algorithm set in the storage, on the quote, and on
// whether the detail was opened today. The quote's prices all differ, so each expected number
// names its source.
TEST_F(Formula, MarginPriceByAlgorithmAndDate) {
    AddInstrument("rb2410", 1);
    CVxStructQuote* quote = SetQuote("rb2410", 3010, 3000);
    quote->SettlementPrice.value = 3005;
    quote->Turnover.value = 3020 * 10 * 100.0;  // average 3020 over 100 lots of 10
    // This algorithm is not the character '3': with the same quote, '3' gives the average 3020 and
    // this one the settlement 3005.
    const int number3 = CVxEnumMarginAlgorithm::LastThenSettlement;

    struct Case {
        const char* name;
        int algorithm;
        bool today;
        double last, settlement, turnover;
        double price;
    };
    // A missing last or average price falls back to the previous settlement 3000, while a missing
    // settlement falls back to the last price 3010. An unknown algorithm has no fallback and
    // yields no price. A detail opened before today takes the previous settlement under every
    // algorithm listed. The open price 2990 comes from the detail, not from the quote.
    const Case cases[] = {
        {"previous settlement", '1', true, 3010, 3005, 3020000, 3000},
        {"last price", '2', true, 3010, 3005, 3020000, 3010},
        {"last price 0 falls back", '2', true, 0, 3005, 3020000, 3000},
        {"last price unset falls back", '2', true, kUnset, 3005, 3020000, 3000},
        {"average price", '3', true, 3010, 3005, 3020000, 3020},
        {"average price 0 falls back", '3', true, 3010, 3005, 0, 3000},
        {"open price", '4', true, 3010, 3005, 3020000, 2990},
        {"settlement once there is one", number3, true, 3010, 3005, 3020000, 3005},
        {"last price before settlement", number3, true, 3010, kUnset, 3020000, 3010},
        {"unknown algorithm", '9', true, 3010, 3005, 3020000, kUnset},
        {"older detail, previous settlement", '1', false, 3010, 3005, 3020000, 3000},
        {"older detail whatever the algorithm: last", '2', false, 3010, 3005, 3020000, 3000},
        {"older detail whatever the algorithm: average", '3', false, 3010, 3005, 3020000, 3000},
        {"older detail whatever the algorithm: open", '4', false, 3010, 3005, 3020000, 3000},
        {"older detail whatever the algorithm: settlement", number3, false, 3010, 3005, 3020000, 3000},
    };
    // The algorithm and the quote outlive a pass, so each row sets all of them again before it
    // applies its detail; otherwise a row would inherit the values of the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage.SetMarginAlgorithm(c.algorithm);
        quote->LastPrice.value = c.last;
        quote->SettlementPrice.value = c.settlement;
        quote->Turnover.value = c.turnover;
        CVxStructPositionDetail detail =
            *ApplyDetail(Detail("rb2410", 1, 1, 2990, c.today ? Today() : Yesterday(), "T1"));
        EXPECT_DOUBLE_EQ(c.price, Algorithm().MarginPrice(detail).value);
    }
}

// The detail is applied before its rate exists, so it starts with margin 0. The later calls pass
// the result out through their arguments and leave the detail's own margin alone, which is why the
// test stores it by hand before the last step.
TEST_F(Formula, DetailMarginWithRatesInstrumentAndPrices) {
    AddInstrument("rb2410", 1, 10);
    SetQuote("rb2410", 3010, 3000);
    storage.SetMarginAlgorithm('1');
    CVxStructPositionDetail* detail = ApplyDetail(Detail("rb2410", 2, 2, 2990, Today(), "T1"));
    EXPECT_EQ(0.0, detail->Margin.value);  // no rate yet
    // The failed lookup leaves one entry in the list of margin rates still to be fetched.
    EXPECT_EQ(1u, storage.PendingMarginRates().size());

    SetMarginRate("rb2410", 0.1, 0, 0.12, 0);
    CVxTypeMoney out;
    // Starts at 100 to show that the call adds to the delta instead of replacing it: the held
    // margin is 0, the new one 3000 * 2 * 10 * 0.12 = 7200, so the delta ends at 7300.
    double delta = 100;
    EXPECT_TRUE(Algorithm().CalcDetailMargin(*detail, out, delta));
    EXPECT_DOUBLE_EQ(3000 * 2 * 10 * 0.12, out.value);
    EXPECT_DOUBLE_EQ(100 + out.value, delta);

    // The rate of another hedge flag is not this detail's: margin drops to 0, and the
    // delta takes the held margin away with it.
    detail->Margin = out;
    // A copy, so that the stored detail keeps its hedge flag.
    CVxStructPositionDetail hedged = *detail;
    hedged.HedgeFlag = CVxEnumHedgeFlag::Hedge;
    delta = 0;
    EXPECT_FALSE(Algorithm().CalcDetailMargin(hedged, out, delta));
    EXPECT_EQ(0.0, out.value);
    EXPECT_DOUBLE_EQ(-7200, delta);
}

// The price at which an order's money is frozen need not be its own price. The own price 3000,
// last price 3005, bid 3010 and previous settlement 3020 all differ, so the result shows which one
// was taken.
TEST_F(Formula, FrozenPrice) {
    AddInstrument("rb2410", 1);
    CVxStructQuote* quote = SetQuote("rb2410", 3005, 3020);
    quote->UpperLimitPrice.value = 3300;
    quote->LowerLimitPrice.value = 2700;
    quote->BidPrice1.value = 3010;

    struct Case {
        const char* name;
        int direction, offset;
        bool market;
        double bid, upper, lower;
        double price;
    };
    // Only a sell to open looks at the bid and takes the higher of bid and own price: 3010 against
    // 3000 gives 3010, 2990 against 3000 keeps 3000. A market order takes the limit on its own
    // side, the upper for a buy and the lower for a sell. Where the needed quote price is missing,
    // the previous settlement is used.
    const Case cases[] = {
        {"sell to open raised to the bid", 2, 0, false, 3010, 3300, 2700, 3010},
        {"sell to open above the bid keeps its price", 2, 0, false, 2990, 3300, 2700, 3000},
        {"sell to open without bid: previous settlement", 2, 0, false, kUnset, 3300, 2700, 3020},
        {"buy keeps its price", 1, 0, false, 3010, 3300, 2700, 3000},
        {"sell to close keeps its price", 2, 1, false, 3010, 3300, 2700, 3000},
        {"market buy at the upper limit", 1, 0, true, 3010, 3300, 2700, 3300},
        {"market sell at the lower limit", 2, 0, true, 3010, 3300, 2700, 2700},
        {"market buy without limit: previous settlement", 1, 0, true, 3010, kUnset, 2700, 3020},
        {"market sell without limit: previous settlement", 2, 0, true, 3010, 3300, kUnset, 3020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quote->BidPrice1.value = c.bid;
        quote->UpperLimitPrice.value = c.upper;
        quote->LowerLimitPrice.value = c.lower;
        CVxStructOrder order = Order(1, "rb2410", c.direction, c.offset, 3, 1, 3000);
        // An empty price descriptor is what makes this a market order, so it replaces the 3000
        // given above.
        if (c.market) order.Price = CVxDescriptorPrice();
        EXPECT_DOUBLE_EQ(c.price, Algorithm().FrozenPrice(order).value);
    }
}

// Only statuses 3 and 2 freeze money here; 1, 4 and 0 free it. An opening order of 2 lots with
// multiple 10 at 3000 freezes 6000 margin and 6 commission. A sell to open uses the bid 3010,
// which makes 6020 and 6.02. A closing order freezes no margin.
TEST_F(Formula, FrozenMarginAndCommissionOfWorkingOrders) {
    AddInstrument("rb2410", 1, 10);
    CVxStructQuote* quote = SetQuote("rb2410", 3005, 3000);
    quote->BidPrice1.value = 3010;
    SetMarginRate("rb2410", 0.1, 0, 0.1, 0);
    SetCommissionRate("rb2410", 0.0001, 0, 0.0002, 0, 0.0003, 0);

    struct Case {
        const char* name;
        int direction, offset, status;
        double margin, commission;
    };
    const Case cases[] = {
        {"buy to open", 1, 0, 3, 3000 * 20 * 0.1, 3000 * 20 * 0.0001},
        {"sell to open at the bid", 2, 0, 3, 3010 * 20 * 0.1, 3010 * 20 * 0.0001},
        {"part traded still freezes", 1, 0, 2, 3000 * 20 * 0.1, 3000 * 20 * 0.0001},
        {"closing order: commission only", 2, 1, 3, 0, 3000 * 20 * 0.0002},
        {"close today: close-today ratios", 2, 3, 3, 0, 3000 * 20 * 0.0003},
        {"all traded", 1, 0, 1, 0, 0},
        {"cancelled", 1, 0, 4, 0, 0},
        {"no status yet", 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVxStructOrder order = Order(1, "rb2410", c.direction, c.offset, c.status, 2, 3000);
        // The amounts the order already holds. The delta is new minus held, so the first row gives
        // 6000 - 50 = 5950 and a cancelled order gives -50, which releases what it held.
        order.FrozenMargin.value = 50;
        order.FrozenCommission.value = 5;
        CVxTypeMoney out;
        double delta = 0;
        Algorithm().CalcFrozenMargin(order, out, delta);
        EXPECT_NEAR(c.margin, out.value, 1e-9);
        EXPECT_NEAR(c.margin - 50, delta, 1e-9);
        // Both calls add to the delta, so it is cleared to see the commission's share alone.
        delta = 0;
        Algorithm().CalcFrozenCommission(order, out, delta);
        EXPECT_NEAR(c.commission, out.value, 1e-9);
        EXPECT_NEAR(c.commission - 5, delta, 1e-9);
    }
}

// Without rates the calculation fails, yet the 40 already held is given back through the delta, so
// the account does not keep money frozen for an amount that is now 0.
TEST_F(Formula, FrozenAmountsWithoutRates) {
    AddInstrument("rb2410", 1, 10);
    SetQuote("rb2410", 3005, 3000);
    CVxStructOrder order = Order(1, "rb2410", 1, 0, 3, 2, 3000);
    order.FrozenMargin.value = 40;
    CVxTypeMoney out;
    double delta = 0;
    EXPECT_FALSE(Algorithm().CalcFrozenMargin(order, out, delta));
    EXPECT_EQ(0.0, out.value);
    EXPECT_DOUBLE_EQ(-40, delta);
    EXPECT_FALSE(Algorithm().CalcFrozenCommission(order, out, delta));
    // The commission lookup also records its missing rate, once.
    EXPECT_EQ(1u, storage.PendingCommissionRates().size());

    // The base algorithm freezes nothing and leaves the out value alone.
    CAlgorithm base(storage);
    // A failed futures formula writes 0, but the base algorithm does not write at all. A caller
    // that uses it must therefore set the output beforehand.
    out.value = 7;
    EXPECT_FALSE(base.CalcFrozenMargin(order, out, delta));
    EXPECT_FALSE(base.CalcFrozenCommission(order, out, delta));
    EXPECT_EQ(7.0, out.value);
}

TEST_F(Formula, TradeCommission) {
    AddInstrument("rb2410", 1, 10);
    SetCommissionRate("rb2410", 0.0001, 1, 0.0002, 2, 0.0003, 3);
    CVxStructTrade trade;
    trade.InstrumentID = "rb2410";
    trade.Offset = CVxEnumOffsetFlag::CloseToday;
    trade.Price.value = 3000;
    trade.Volume.value = 2;
    // The commission already booked on the trade. The new one is 6 + 18 = 24, so the delta is 23.
    trade.Commission.value = 1;
    CVxTypeMoney out;
    double delta = 0;
    EXPECT_TRUE(Algorithm().CalcTradeCommission(trade, out, delta));
    EXPECT_NEAR(3 * 2 + 2 * 10 * 3000 * 0.0003, out.value, 1e-9);
    EXPECT_NEAR(out.value - 1, delta, 1e-9);

    // The trade still holds its 1, since the calculation did not write to it. With no rate the
    // result is 0 and the delta takes that 1 back.
    trade.InstrumentID = "ag2412";  // no rate
    delta = 0;
    EXPECT_FALSE(Algorithm().CalcTradeCommission(trade, out, delta));
    EXPECT_EQ(0.0, out.value);
    EXPECT_DOUBLE_EQ(-1, delta);
}

// A profit is (last - reference) * volume * multiple, with the sign turned for a short: (3012 -
// 3000) * 2 * 10 = 240 for a long and -240 for a short.
TEST_F(Formula, Profits) {
    const CVxStructInstrument* instrument = AddInstrument("rb2410", 1, 10);
    struct Case {
        const char* name;
        int direction;
        double volume, last, reference;
        bool computed;
        double profit;
    };
    // A price of 0 counts as missing, for the last price as well as the reference. Taken as a
    // number, a last price of 0 would show a long as a loss of 60000.
    const Case cases[] = {
        {"long gains", 1, 2, 3012, 3000, true, 240},
        {"short loses", 2, 2, 3012, 3000, true, -240},
        {"short gains", 2, 2, 2990, 3000, true, 200},
        {"last price 0", 1, 2, 0, 3000, false, 0},
        {"last price unset", 1, 2, kUnset, 3000, false, 0},
        {"reference 0", 1, 2, 3012, 0, false, 0},
        {"reference unset", 1, 2, 3012, kUnset, false, 0},
        {"volume unset", 1, kUnset, 3012, 3000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVxStructPositionDetail detail = Detail("rb2410", c.direction, c.volume, c.reference, Today(), "T1");
        // This detail is not applied to the storage, so nothing links it to its instrument. The
        // link is set by hand because the multiple is read through it.
        detail.Instrument = const_cast<CVxStructInstrument*>(instrument);
        detail.LastPrice.value = c.last;
        detail.PositionPrice.value = c.reference;
        // Different held values for the two profits, so that a delta built from the wrong field
        // would be noticed.
        detail.PositionProfit.value = 30;
        detail.FloatProfit.value = 20;
        CVxTypeMoney out;
        double delta = 0;
        EXPECT_EQ(c.computed, Algorithm().CalcDetailPositionProfit(detail, out, delta));
        EXPECT_DOUBLE_EQ(c.profit, out.value);
        // A failed computation stores 0, so the delta drops the old value too.
        EXPECT_DOUBLE_EQ(c.profit - 30, delta);
        delta = 0;
        EXPECT_EQ(c.computed, Algorithm().CalcDetailFloatProfit(detail, out, delta));
        EXPECT_DOUBLE_EQ(c.profit, out.value);
        EXPECT_DOUBLE_EQ(c.profit - 20, delta);

        // The position uses the reference as both position price and open price, so its two
        // profits must be equal. Its held profits are left at their defaults.
        CVxStructPosition position;
        position.InstrumentID = "rb2410";
        position.Instrument = detail.Instrument;
        position.Direction = c.direction;
        position.Position.value = c.volume;
        position.LastPrice.value = c.last;
        position.PositionPrice.value = c.reference;
        position.OpenPrice.value = c.reference;
        delta = 0;
        EXPECT_EQ(c.computed, Algorithm().CalcPositionProfit(position, out, delta));
        EXPECT_DOUBLE_EQ(c.profit, out.value);
        // The delta is deliberately not cleared between the two calls. They must add up, so the
        // first row ends at 240 + 240 = 480.
        EXPECT_EQ(c.computed, Algorithm().CalcPositionFloatProfit(position, out, delta));
        EXPECT_DOUBLE_EQ(c.profit, out.value);
        EXPECT_DOUBLE_EQ(2 * c.profit, delta);
    }
}

// Both prices and the volume are good, so the failure can only come from the instrument that was
// never added. The output starts at 5 to show that it is cleared.
TEST_F(Formula, ProfitWithoutInstrumentFails) {
    CVxStructPositionDetail detail = Detail("zz9999", 1, 2, 3000, Today(), "T1");
    detail.LastPrice.value = 3012;
    detail.PositionPrice.value = 3000;
    CVxTypeMoney out(5.0);
    double delta = 0;
    EXPECT_FALSE(Algorithm().CalcDetailPositionProfit(detail, out, delta));
    EXPECT_EQ(0.0, out.value);
}

// The four exchanges share the futures formulas: the same detail costs the same margin
// and commission through each exchange's object.
TEST_F(Formula, EveryExchangeSharesTheFuturesFormulas) {
    // Algorithm '4' takes the open price, so the margins below are built on 2990 and not on the
    // previous settlement 3000 or the last price 3010.
    storage.SetMarginAlgorithm('4');
    for (int exchange = 1; exchange <= 4; ++exchange) {
        SCOPED_TRACE(exchange);
        // Every exchange gets its own instrument and trade number, such as x101 and Tx101, so the
        // records of one pass do not mix with those of another.
        const std::string id = "x" + std::to_string(exchange) + "01";
        AddInstrument(id, exchange, 10);
        SetQuote(id, 3010, 3000);
        // The rates must be in place before the detail and the order are applied, because the
        // amounts checked below are those computed while applying them.
        SetMarginRate(id, 0.1, 1, 0.1, 1);
        SetCommissionRate(id, 0.0001, 0, 0.0001, 0, 0.0001, 0);
        CVxStructPositionDetail* detail = ApplyDetail(Detail(id, 1, 2, 2990, Today(), "T" + id));
        // The key that selects the algorithm runs from 11 to 14, one for each exchange.
        EXPECT_EQ(static_cast<unsigned>(10 + exchange), DetailAlgorithmKey(*detail));
        // Read from the stored detail rather than from a direct call: 2 lots * 1 + 2 * 10 * 2990 *
        // 0.1 = 5982.
        EXPECT_DOUBLE_EQ(2 + 2 * 10 * 2990 * 0.1, detail->Margin.value);
        EXPECT_DOUBLE_EQ(2 * 10 * (3010 - 2990), detail->PositionProfit.value);
        CVxStructOrder* order = ApplyOrder(Order(exchange, id, 1, 0, 3, 1, 3000));
        // One lot at the order's own price 3000 freezes 1 + 3000 = 3001 margin, and 3 commission.
        EXPECT_DOUBLE_EQ(1 + 10 * 3000 * 0.1, order->FrozenMargin.value);
        EXPECT_DOUBLE_EQ(10 * 3000 * 0.0001, order->FrozenCommission.value);
    }
}

}  // namespace
}  // namespace CoreTest
