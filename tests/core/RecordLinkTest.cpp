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

// A detail of an earlier day comes with the price the broker settled it at (its
// statement's); a quote whose 昨结算 says another price does not move it, and the
// difference is logged once. A detail without a settlement of its own takes the quote's.
TEST_F(RecordLink, ADetailKeepsTheSettlementOfItsStatement) {
    AddInstrument("cu2705", 1, 5);
    struct Case {
        const char* name;
        double own, quoted;
        double settlement;
        std::size_t logged;
    };
    const Case cases[] = {
        {"the quote says another price: the statement's holds", 69730, 68820, 69730, 1},
        {"both agree", 69730, 69730, 69730, 0},
        {"no settlement of its own: the quote's", kNoValue, 68820, 68820, 0},
        {"none given by the broker (0): the quote's", 0, 68820, 68820, 0},
        {"no quote yet: its own", 69730, kNoValue, 69730, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        SetQuote("cu2705", 69000, c.quoted, 0);
        CVxStructPositionDetail detail = Detail("cu2705", 1, 3, 70000, Yesterday(), "T1");
        detail.PreSettlementPrice.value = c.own;
        LinkRecord(storage, detail);
        LinkRecord(storage, detail);
        EXPECT_DOUBLE_EQ(c.settlement, detail.PreSettlementPrice.value);
        EXPECT_DOUBLE_EQ(c.settlement, detail.PositionPrice.value);
        ASSERT_EQ(c.logged, log.lines.size());
        for (const std::string& line : log.lines)
            EXPECT_EQ(line, "cu2705 行情的昨结算 68820 与结算单的昨结算 69730 不同: 持仓按结算单的 69730 计算");
    }
}

// Closing lots of an earlier day takes the close profit from the statement's
// settlement, whatever the quote's 昨结算.
TEST_F(RecordLink, YesterdaysLotsCloseAgainstTheStatementsSettlement) {
    AddInstrument("cu2705", 1, 5);
    SetQuote("cu2705", 68700, 68820, 0);
    CVxStructPositionDetail detail = Detail("cu2705", 1, 3, 70000, Yesterday(), "T1");
    detail.PreSettlementPrice.value = 69730;
    ApplyDetail(detail);
    ApplyTrade(Trade("cu2705", "C1", 2, CVxEnumOffsetFlag::Close, 2, 68700));
    ASSERT_EQ(1u, storage.CloseDetails().size());
    EXPECT_DOUBLE_EQ(69730, storage.CloseDetails().front().PreSettlementPrice.value);
    EXPECT_DOUBLE_EQ((68700 - 69730) * 2 * 5.0, storage.GetAccount().CloseProfit.value);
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
