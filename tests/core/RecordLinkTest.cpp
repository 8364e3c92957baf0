// Record links: references to the stored instrument and quote, the exchange and price
// decimals taken from the instrument, and the prices a detail's profit is computed from.
#include "CoreFixture.h"

#include "core/RecordLink.h"

namespace CoreTest {
namespace {

class RecordLink : public CoreFixture {};

TEST_F(RecordLink, UnknownInstrumentGetsDefaultRecords) {
    CVxStructOrder order = Order(1, "zz9999", 1, 0, 3, 1, 100);
    order.ExchangeID = 3;
    LinkRecord(storage, order);
    ASSERT_NE(nullptr, order.Instrument);
    ASSERT_NE(nullptr, order.Quote);
    EXPECT_EQ(order.Instrument, storage.FindInstrument("zz9999"));
    EXPECT_EQ(order.Quote, storage.GetQuote("zz9999"));
    EXPECT_EQ(order.Instrument, order.Quote->Instrument);
    EXPECT_EQ(1, order.ExchangeID.code);
}

TEST_F(RecordLink, ProfitReferenceAndLastPriceOfDetails) {
    AddInstrument("rb2410", 1);
    struct Case {
        const char* name;
        bool today;
        double preSettlement, last, volume;
        int todayFlag;
        double lastPrice, reference;
    };
    const Case cases[] = {
        {"older detail: previous settlement", false, 3500, 3510, 10, 0, 3510, 3500},
        {"older detail without settlement: open price", false, kNoValue, 3510, 10, 0, 3510, 3400},
        {"today's detail: open price", true, 3500, 3510, 10, 1, 3510, 3400},
        {"nothing traded yet: previous settlement as last", true, 3500, 3510, 0, 1, 3500, 3400},
        {"unset volume counts as traded", false, 3500, 3510, kNoValue, 0, 3510, 3500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetQuote("rb2410", c.last, c.preSettlement, c.volume);
        CVxStructPositionDetail detail = Detail("rb2410", 1, 1, 3400, c.today ? Today() : Yesterday(), "T1");
        LinkRecord(storage, detail);
        EXPECT_EQ(c.todayFlag, detail.PositionDate.code);
        EXPECT_DOUBLE_EQ(c.lastPrice, detail.LastPrice.value);
        EXPECT_DOUBLE_EQ(c.preSettlement, detail.PreSettlementPrice.value);
        EXPECT_DOUBLE_EQ(c.reference, detail.PositionPrice.value);
        EXPECT_EQ(storage.GetQuote("rb2410"), detail.Quote);
    }
}

TEST_F(RecordLink, TodayFlagFollowsTheChinaDayOfTheTradingDay) {
    AddInstrument("rb2410", 1);
    // 23:30 China time on the 2nd is still the 2nd in China, the 2nd 15:30 in UTC.
    CVxStructPositionDetail detail = Detail("rb2410", 1, 1, 3400, CVxTypeDateTime("20240602", "23:30:00", 6), "T1");
    LinkRecord(storage, detail);
    EXPECT_EQ(0, detail.PositionDate.code);
    detail.OpenDateTime = CVxTypeDateTime("20240603", "00:10:00", 6);
    LinkRecord(storage, detail);
    EXPECT_EQ(1, detail.PositionDate.code);
}

TEST_F(RecordLink, PriceDecimalsFromTheInstrument) {
    CVxStructInstrument* instrument = AddInstrument("IF2406", 4);  // tick 1: no decimals
    ASSERT_EQ(0, instrument->PriceDecimals);

    CVxStructOrder order = Order(1, "IF2406", 1, 0, 3, 1, 3500);
    LinkRecord(storage, order);
    EXPECT_EQ(4, order.ExchangeID.code);
    for (const CVxTypePrice* price : {&order.Price.price, &order.ConditionPrice, &order.AveragePrice}) {
        EXPECT_EQ(0, price->decimals);
        EXPECT_FALSE(price->grouping);
    }

    CVxStructTrade trade;
    trade.InstrumentID = "IF2406";
    LinkRecord(storage, trade);
    EXPECT_EQ(instrument, trade.Instrument);
    EXPECT_EQ(0, trade.Price.decimals);

    CVxStructQuote quote;
    quote.InstrumentID = "IF2406";
    LinkRecord(storage, quote);
    for (const CVxTypePrice* price : {&quote.LastPrice, &quote.PreSettlementPrice, &quote.PreClosePrice,
                                      &quote.OpenPrice, &quote.HighestPrice, &quote.LowestPrice,
                                      &quote.UpperLimitPrice, &quote.LowerLimitPrice, &quote.BidPrice1,
                                      &quote.AskPrice1}) {
        EXPECT_EQ(0, price->decimals);
    }
    for (const CVxTypePrice* price : {&quote.ClosePrice, &quote.SettlementPrice, &quote.CombBidPrice,
                                      &quote.CombAskPrice}) {
        EXPECT_EQ(2, price->decimals);
    }
    EXPECT_EQ(0, quote.Turnover.decimals);
    EXPECT_TRUE(quote.Turnover.grouping);

    CVxStructPosition position;
    position.InstrumentID = "IF2406";
    LinkRecord(storage, position);
    EXPECT_EQ(4, position.ExchangeID.code);
    EXPECT_EQ(storage.GetQuote("IF2406"), position.Quote);
    EXPECT_EQ(3, position.OpenPrice.decimals);
    EXPECT_EQ(3, position.PositionPrice.decimals);

    CVxStructPositionDetail detail = Detail("IF2406", 1, 1, 3500, Today(), "T1");
    LinkRecord(storage, detail);
    EXPECT_EQ(0, detail.OpenPrice.decimals);
    EXPECT_EQ(4, detail.ExchangeID.code);
}

TEST_F(RecordLink, PrepareInstrument) {
    CVxStructInstrument spread;
    spread.InstrumentID = "SPD a2409&a2501";
    spread.ProductClass = CVxEnumProductClass::Combination;
    spread.PriceTick = CVxTypePrice(0.5, 2, true);
    spread.Normalize();
    PrepareInstrument(spread);
    EXPECT_EQ("a2409", spread.Leg1InstrumentID.ToString());
    EXPECT_EQ("a2501", spread.Leg2InstrumentID.ToString());
    EXPECT_EQ(1, spread.PriceTick.decimals);
    EXPECT_FALSE(spread.PriceTick.grouping);

    CVxStructInstrument future;
    future.InstrumentID = "a2409";
    future.Leg1InstrumentID = "kept";
    PrepareInstrument(future);
    EXPECT_EQ("kept", future.Leg1InstrumentID.ToString());
    EXPECT_TRUE(future.Leg2InstrumentID.IsEmpty());
}

TEST_F(RecordLink, LinksAreSafeToRepeat) {
    AddInstrument("rb2410", 1);
    SetQuote("rb2410", 3510, 3500);
    CVxStructPositionDetail detail = Detail("rb2410", 2, 1, 3400, Yesterday(), "T1");
    LinkRecord(storage, detail);
    const CVxStructPositionDetail once = detail;
    LinkRecord(storage, detail);
    EXPECT_EQ(once.GetKey(), detail.GetKey());
    EXPECT_DOUBLE_EQ(once.PositionPrice.value, detail.PositionPrice.value);
    EXPECT_EQ(once.Quote, detail.Quote);
}

}  // namespace
}  // namespace CoreTest
