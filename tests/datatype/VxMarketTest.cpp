// Instruments, rate lookup, combination legs, quote values and the bank balance text.
#include "datatype/VxMarket.h"

#include <gtest/gtest.h>

#include <map>

using namespace VxDataType;

namespace {

// Hedge flags are passed as characters such as '1', not as the number 1. The ratios not set here
// keep their unset default.
CVxStructMarginRate MarginRate(const char* id, int hedge, int valid, double longByMoney) {
    CVxStructMarginRate rate;
    rate.InstrumentID = id;
    rate.HedgeFlag = hedge;
    rate.IsValid = valid;
    rate.LongMarginRatioByMoney = longByMoney;
    return rate;
}

CVxStructInstrument Instrument(const char* id, int exchange, double multiple) {
    CVxStructInstrument instrument;
    instrument.InstrumentID = id;
    instrument.ExchangeID = exchange;
    instrument.VolumeMultiple.value = multiple;
    // This has to come after the fields are set, because it derives NotSHFE from the exchange and
    // replaces a multiple of 0 or less by 1.
    instrument.Normalize();
    return instrument;
}

}  // namespace

// The expected count is the fewest decimals that write the tick exactly, capped at 4: 0.25 needs
// 2, 2.5 needs 1, and 0.00001 would need 5 but gets 4. A tick of 0 or below also gives 4, while an
// unset one gives 0.
TEST(Instrument, PriceDecimalsOfTheTick) {
    const std::pair<double, int> cases[] = {
        {0.2, 1}, {5, 0}, {1, 0}, {0.00001, 4}, {0.0001, 4}, {0.05, 2}, {0.01, 2}, {0.5, 1},
        {0.25, 2}, {2.5, 1}, {0.001, 3}, {0.0002, 4}, {0, 4}, {-1, 4}, {kNoValue, 0},
    };
    for (const auto& [tick, decimals] : cases) EXPECT_EQ(PriceDecimalsOfTick(tick), decimals) << tick;
}

// A price off its instrument's tick is refused in the words the price field uses.
TEST(Instrument, PricesOffTheTickAreRefusedInTheFieldsWords) {
    const struct {
        double tick, price;
        const char* refusal;
    } cases[] = {
        {1, 3700, ""},
        {1, 3700.5, "价格不能有小数 (最小变动价位 1)"},
        {5, 3705, ""},
        {5, 3702, "价格不是最小变动价位的整数倍 (最小变动价位 5)"},
        {0.2, 3516.2, ""},
        {0.2, 3516.3, "价格不是最小变动价位的整数倍 (最小变动价位 0.2)"},
        {0.2, 3516.25, "价格最多1位小数 (最小变动价位 0.2)"},
        {0.5, 2451.5, ""},
        {0.5, 2451.3, "价格不是最小变动价位的整数倍 (最小变动价位 0.5)"},
        {0.01, 478.42, ""},
        {0.01, 478.425, "价格最多2位小数 (最小变动价位 0.01)"},
        {0.05, -12.35, ""},
        {0.05, -12.32, "价格不是最小变动价位的整数倍 (最小变动价位 0.05)"},
        {0, 3516.3, ""},  // no tick to hold the price to
    };
    // Too many decimals are reported before a wrong multiple: 3516.25 at tick 0.2 fails both tests
    // but gets the decimals text, while 3516.3 has one decimal and fails only as 17581.5 ticks.
    // Prices such as 478.42 and ticks such as 0.01 have no exact binary form, so the multiple test
    // has to tolerate rounding. Negative prices follow the same rule: -12.35 is -247 ticks of
    // 0.05.
    for (const auto& c : cases) {
        CVxStructInstrument instrument;
        instrument.PriceTick.value = c.tick;
        instrument.Normalize();
        EXPECT_EQ(PriceTickRefusal(instrument, c.price), c.refusal) << c.tick << " " << c.price;
    }
}

TEST(Instrument, NormalizeDerivesFromTheContractData) {
    CVxStructInstrument instrument;
    // A new instrument is usable before Normalize runs: its tick is 0.01 and its multiple 1.
    EXPECT_EQ(instrument.PriceTick.ToString(), "0.01");
    EXPECT_EQ(instrument.VolumeMultiple.value, 1.0);
    instrument.ExchangeID = CVxEnumExchangeType::DCE;
    instrument.PriceTick.value = 0.5;
    // A multiple of 0 must not survive, since the average price of a quote is divided by it.
    instrument.VolumeMultiple.value = 0;
    instrument.Normalize();
    EXPECT_EQ(instrument.NotSHFE, 1);
    EXPECT_EQ(instrument.PriceDecimals, 1);
    // The tick takes over the derived decimals for its own text as well, hence "0.5" and not
    // "0.50".
    EXPECT_EQ(instrument.PriceTick.ToString(), "0.5");
    EXPECT_EQ(instrument.VolumeMultiple.value, 1.0);  // never 0 or negative
    instrument.ExchangeID = CVxEnumExchangeType::SHFE;
    instrument.VolumeMultiple.value = -10;
    instrument.Normalize();
    EXPECT_EQ(instrument.NotSHFE, 0);
    EXPECT_EQ(instrument.VolumeMultiple.value, 1.0);
}

TEST(Instrument, MarginRateLookupUsesSpeculationOnly) {
    CVxMarginRateList rates;
    // One entry for each outcome: usable, stored under another hedge flag, and stored but not
    // valid. "zz" below has no entry at all.
    rates.Set(MarginRate("rb2410", '1', 1, 0.1));
    rates.Set(MarginRate("cu2410", '3', 1, 0.2));  // hedge only
    rates.Set(MarginRate("au2412", '1', 0, 0.3));  // cached, not yet valid
    struct Case {
        const char* id;
        double longByMoney;
        bool missing;
    };
    const Case cases[] = {{"rb2410", 0.1, false}, {"cu2410", kNoValue, true}, {"au2412", 0.3, true}, {"zz", kNoValue, true}};
    for (const Case& c : cases) {
        CVxStructInstrument instrument;
        instrument.InstrumentID = c.id;
        instrument.MarginRates = &rates;
        CVxStructMarginRate rate;
        // The flag and the value are separate answers. For au2412 the stored 0.3 is copied out and
        // the rate is still flagged missing, so a caller must test MarginRateMissing and not
        // whether a ratio arrived.
        instrument.GetMarginRate(rate);
        EXPECT_EQ(rate.LongMarginRatioByMoney.value, c.longByMoney) << c.id;
        EXPECT_EQ(instrument.MarginRateMissing, c.missing) << c.id;
    }
    CVxStructInstrument unattached;
    // Without a list attached the lookup changes neither the rate nor the flag. Both are given
    // values other than their defaults first, so that any write would show.
    unattached.MarginRateMissing = true;
    CVxStructMarginRate rate = MarginRate("x", '1', 1, 0.5);
    unattached.GetMarginRate(rate);
    EXPECT_EQ(rate.LongMarginRatioByMoney.value, 0.5);  // untouched
    EXPECT_TRUE(unattached.MarginRateMissing);
    EXPECT_EQ(CVxStructMarginRate().LongMarginRatioByMoney.ToString(), "-");
}

TEST(Instrument, CommissionRateLookup) {
    CVxCommissionRateList rates;
    CVxStructCommissionRate stored;
    stored.InstrumentID = "IF2412";
    stored.IsValid = 1;
    stored.CloseTodayRatioByMoney = 0.000345;
    rates.Set(stored);
    CVxStructInstrument instrument;
    instrument.InstrumentID = "IF2412";
    instrument.CommissionRates = &rates;
    // Set beforehand to prove that a successful lookup clears the flag.
    instrument.CommissionRateMissing = true;
    CVxStructCommissionRate rate;
    instrument.GetCommissionRate(rate);
    EXPECT_FALSE(instrument.CommissionRateMissing);
    // The ratio is stored as a fraction and shown times 100: 0.000345 reads "0.0345%".
    EXPECT_EQ(rate.CloseTodayRatioByMoney.ToString(), "0.0345%");
    instrument.InstrumentID = "IF2501";
    CVxStructCommissionRate none;
    // The same instrument object is asked again under another id, so the flag has to go back to
    // true: it describes the latest lookup only.
    instrument.GetCommissionRate(none);
    EXPECT_TRUE(instrument.CommissionRateMissing);
    EXPECT_EQ(none.OpenRatioByVolume.ToString(), "-");
}

TEST(Instrument, CombinationLegs) {
    struct Case {
        const char* id;
        int productClass;
        bool ok;
        const char* leg1;
        const char* leg2;
    };
    // The first leg is the text between the blank and the "&", the second is what follows the "&",
    // so the length of the prefix does not matter ("SP", "SPD"). The last row shows that success
    // does not promise legs with text in them.
    const Case cases[] = {
        {"SP a1101&a1105", 3, true, "a1101", "a1105"},
        {"SP a&b", 3, true, "a", "b"},
        {"SPD m1709&m1801", 3, true, "m1709", "m1801"},
        {"SP a1101&a1105", 1, false, "", ""},  // not a combination instrument
        {"a1101&a1105", 3, false, "", ""},     // no blank
        {" a1101&a1105", 3, false, "", ""},    // blank at the start
        {"SP a1101", 3, false, "", ""},        // no "&"
        {"a&b c", 3, false, "", ""},           // "&" before the blank
        {"SP &", 3, true, "", ""},
    };
    for (const Case& c : cases) {
        CVxStructInstrument instrument;
        instrument.InstrumentID = c.id;
        instrument.ProductClass = c.productClass;
        // The start texts show that a refused id leaves both legs as they were, not cleared.
        CVxTypeInstrumentID leg1("unchanged"), leg2("unchanged");
        EXPECT_EQ(ParseCombinationLegs(instrument, leg1, leg2), c.ok) << c.id;
        EXPECT_EQ(leg1.ToString(), c.ok ? c.leg1 : "unchanged") << c.id;
        EXPECT_EQ(leg2.ToString(), c.ok ? c.leg2 : "unchanged") << c.id;
    }
}

TEST(Quote, ChangeAndChangeRatio) {
    struct Case {
        double last;
        double preSettlement;
        const char* change;
        const char* ratio;
    };
    // The change is last minus previous settlement, and the ratio divides that by the settlement:
    // 50 / 3500 = 0.01428..., shown as "1.43%". The ratio needs a settlement above 0, but the
    // change does not: with -10 it is still 3510.
    const Case cases[] = {
        {3550, 3500, "50.0", "1.43%"},
        {3450, 3500, "-50.0", "-1.43%"},
        {3500, kNoValue, "-", "-%"},  // no previous settlement: no value, not -100.00%
        {kNoValue, 3500, "-", "-%"},  // no last price
        {3500, 0, "3500.0", "-%"},   // a settlement of 0 gives no ratio, never inf
        {3500, -10, "3510.0", "-%"},
    };
    for (const Case& c : cases) {
        CVxStructQuote quote;
        quote.LastPrice = CVxTypePrice(c.last, 1);
        quote.PreSettlementPrice.value = c.preSettlement;
        EXPECT_EQ(quote.GetChange().ToString(), c.change) << c.last << ' ' << c.preSettlement;
        // The change takes its decimals from the last price, here 1, even in the rows where it has
        // no value.
        EXPECT_EQ(quote.GetChange().decimals, 1);
        EXPECT_EQ(quote.GetChangeRatio().ToString(), c.ratio) << c.last << ' ' << c.preSettlement;
    }
}

TEST(Quote, OpenInterestChangeAndName) {
    CVxStructQuote quote;
    EXPECT_EQ(quote.GetOpenInterestChange().ToString(), "-");
    quote.OpenInterest.value = 1200;
    quote.PreOpenInterest.value = 1500;
    EXPECT_EQ(quote.GetOpenInterestChange().ToString(), "-300");
    EXPECT_EQ(quote.GetInstrumentName().ToString(), "");
    CVxStructInstrument instrument;
    instrument.InstrumentName = "螺纹钢2410";
    // The quote holds a pointer, so the edits to the instrument below show in the name without
    // attaching it again.
    quote.Instrument = &instrument;
    EXPECT_EQ(quote.GetInstrumentName().ToString(), "螺纹钢2410");
    // Listed by the broker as trading, then not (or no longer listed: the core clears the
    // flag): the name says the contract expired. A record without the list's expiry date
    // (made for an unknown id, or read from the cache) says nothing of it.
    instrument.ExpireDate = "20241015";
    instrument.IsTrading = 1;
    EXPECT_EQ(quote.GetInstrumentName().ToString(), "螺纹钢2410");
    instrument.IsTrading = 0;
    EXPECT_EQ(quote.GetInstrumentName().ToString(), "螺纹钢2410(已到期)");
}

TEST(Quote, AveragePrice) {
    CVxStructInstrument shfe = Instrument("rb2410", CVxEnumExchangeType::SHFE, 10);
    CVxStructInstrument czce = Instrument("SR409", CVxEnumExchangeType::CZCE, 10);
    struct Case {
        CVxStructInstrument* instrument;
        double volume;
        double turnover;
        const char* text;
    };
    // The first two rows reach the same price by different ways: 3500000 / 100 / 10 for SHFE, and
    // 350000 / 100 for CZCE, where the multiple of 10 is left out. Without an instrument neither
    // the exchange nor the multiple is known, so the last row falls back too.
    const Case cases[] = {
        {&shfe, 100, 3500000, "3500.00"},  // divided by the multiple
        {&czce, 100, 350000, "3500.00"},   // CZCE turnover is per contract already
        {&shfe, 0, 0, "3400.00"},          // nothing traded: the previous settlement
        {&shfe, kNoValue, 0, "3400.00"},   // unset volume counts as nothing traded
        {nullptr, 100, 3500000, "3400.00"},
    };
    for (const Case& c : cases) {
        CVxStructQuote quote;
        // Kept different from the traded average of 3500, so the result tells which way was taken.
        quote.PreSettlementPrice.value = 3400;
        quote.Instrument = c.instrument;
        quote.Volume.value = c.volume;
        quote.Turnover.value = c.turnover;
        EXPECT_EQ(quote.GetAveragePrice().ToString(), c.text) << c.volume << ' ' << c.turnover;
    }
}

TEST(Quote, BestPricesFallBackWhenTheSideIsEmpty) {
    struct Case {
        double price;
        double volume;
        double dayVolume;
        double expected;
    };
    // Pre-settlement 100, limits 110 / 90.
    const Case cases[] = {
        {101, 5, 10, 101},            // a real best price
        {kNoValue, kNoValue, 0, 100}, // empty side before the first trade: previous settlement
        {kNoValue, kNoValue, 10, 0},  // after trading: the limit price (checked below per side)
        {0, 0, kNoValue, 100},        // zero price and volume, unset day volume: no trade yet
        {0, 3, 10, 0},                // a zero price with volume is taken as it is
    };
    // Both sides get the same price and volume, so one row tests ask and bid together. A side
    // counts as empty when its price is unset, or when price and volume are both 0.
    for (const Case& c : cases) {
        CVxStructQuote quote;
        quote.PreSettlementPrice.value = 100;
        quote.UpperLimitPrice.value = 110;
        quote.LowerLimitPrice.value = 90;
        quote.Volume.value = c.dayVolume;
        quote.AskPrice1.value = quote.BidPrice1.value = c.price;
        quote.AskVolume1.value = quote.BidVolume1.value = c.volume;
        // True just for the row with an unset price after trading. There the ask must give the
        // upper limit 110 and the bid the lower limit 90, so the single expected column cannot
        // hold the answer and its 0 is ignored.
        bool limit = c.price >= kNoValue && c.dayVolume == 10;
        EXPECT_EQ(quote.GetAskPrice().value, limit ? 110 : c.expected) << c.price << ' ' << c.dayVolume;
        EXPECT_EQ(quote.GetBidPrice().value, limit ? 90 : c.expected) << c.price << ' ' << c.dayVolume;
    }
}

TEST(BankAccount, BalanceText) {
    CVxStructBankAccount account;
    account.BankAccount = "6222020000000001";
    account.UseAmount.value = 1234.5;
    account.FetchAmount.value = 1000000;
    account.CurrencyID = "CNY";
    // The whole string is compared, with its tabs, padding and closing blank. The amounts and the
    // currency are right-aligned to 15 characters ("1,234.50" has 8, so 7 blanks come first),
    // while the 16-digit account number is longer and is not cut.
    EXPECT_EQ(account.ToText(),
              "\r\n银行账号：          \t6222020000000001"
              "\r\n银行可用余额：      \t       1,234.50"
              "\r\n银行可取余额：        \t   1,000,000.00"
              "\r\n币种：      \t            CNY\r\n ");
}

// The times are equal here, so the serials decide. 2 must come before 10, which holds for numbers
// but not for texts, and at equal future serials the empty bank serial comes before "B1". The map
// is filled in reverse, so the order "123" can only come from the key.
TEST(TransferDetail, KeyOrdersByTimeSerialAndBankSerial) {
    CVxStructTransferDetail a, b, c;
    a.FutureSerial = 2;
    b.FutureSerial = 10;
    c.FutureSerial = 10;
    c.BankSerial = "B1";
    std::map<CVxStructTransferDetail::Key, int> byKey = {{c.GetKey(), 3}, {b.GetKey(), 2}, {a.GetKey(), 1}};
    std::string order;
    for (const auto& entry : byKey) order += std::to_string(entry.second);
    EXPECT_EQ(order, "123");
    EXPECT_EQ(a.TradeDateTime.ToString(), "2000/01/01 00:00:00");
}
