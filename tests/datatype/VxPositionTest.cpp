// Trade and position keys, closable volumes, position values and position details.
#include "datatype/VxPosition.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace VxDataType;

namespace {

CVxStructPosition Position(int exchange, int direction) {
    CVxStructPosition p;
    p.InstrumentID = "rb2410";
    p.ExchangeID = exchange;
    p.Direction = direction;
    return p;
}

}  // namespace

TEST(Position, ClosableVolumes) {
    struct Case {
        int exchange;
        double closableToday, closableOlder, pendingToday, pending;
        double todayNow, now, olderNow;
    };
    const Case cases[] = {
        {1, 5, 7, 2, 3, 3, 7, 4},
        {1, 5, 7, 8, 0, 0, 4, 4},  // more close-today pending than closable: never below 0
        {1, 0, 0, 0, 0, 0, 0, 0},
        {2, 5, 7, 2, 3, 0, 7, 7},  // only SHFE separates today's volume
        {3, 0, 10, 0, 4, 0, 6, 6},
        {4, 3, 0, 0, 0, 0, 3, 3},
    };
    for (const Case& c : cases) {
        CVxStructPosition p = Position(c.exchange, 1);
        p.ClosableToday.value = c.closableToday;
        p.ClosableOlder.value = c.closableOlder;
        p.PendingCloseToday.value = c.pendingToday;
        p.PendingClose.value = c.pending;
        SCOPED_TRACE(testing::Message() << "exchange " << c.exchange << " today " << c.closableToday << " older "
                                        << c.closableOlder << " pending " << c.pendingToday << '/' << c.pending);
        EXPECT_EQ(p.GetClosableTodayNow().value, c.todayNow);
        EXPECT_EQ(p.GetClosableNow().value, c.now);
        EXPECT_EQ(p.GetClosableOlderNow().value, c.olderNow);
        EXPECT_EQ(p.GetCloseTodayAvailable().value, c.todayNow);
        EXPECT_EQ(p.GetTotalCloseAvailable().value, c.now);
        EXPECT_EQ(p.GetCloseAvailable().value, c.olderNow);
    }
}

TEST(Position, ValuesBySide) {
    CVxStructPosition longPos = Position(1, 1);
    longPos.Position.value = 5;
    longPos.TodayVolume.value = 2;
    longPos.OpenPrice = CVxTypePrice(3500, 3);
    CVxStructPosition shortPos = longPos;
    shortPos.Direction = CVxEnumDirection::Sell;
    EXPECT_EQ(longPos.GetTotalLong().ToString(), "5");
    EXPECT_EQ(longPos.GetTotalShort().ToString(), "-");
    EXPECT_EQ(shortPos.GetTotalLong().ToString(), "-");
    EXPECT_EQ(shortPos.GetTotalShort().ToString(), "5");
    EXPECT_EQ(longPos.GetTodayLong().ToString(), "2");
    EXPECT_EQ(longPos.GetTodayShort().ToString(), "-");
    EXPECT_EQ(shortPos.GetTodayShortVolume().ToString(), "2");
    EXPECT_EQ(longPos.GetLongOpenPrice().ToString(), "3500.000");
    EXPECT_EQ(longPos.GetShortOpenPrice().ToString(), "-");
    EXPECT_EQ(longPos.GetShortOpenPrice().decimals, 2);
    EXPECT_EQ(shortPos.GetShortOpenPrice().ToString(), "3500.000");
}

TEST(Position, ProfitsAndPriceDifference) {
    CVxStructPosition p = Position(1, 1);
    p.PositionProfit.value = 1200;
    p.CloseProfit.value = -200.5;
    EXPECT_EQ(p.GetTotalProfit().ToString(), "999.50");

    p.LastPrice = CVxTypePrice(3512, 3);
    p.PositionPrice = CVxTypePrice(3500.5, 3);
    EXPECT_EQ(p.GetPriceDiff().ToString(), "11.500");  // no instrument: the price's own decimals
    CVxStructInstrument instrument;
    instrument.PriceTick.value = 1;
    instrument.Normalize();
    p.Instrument = &instrument;
    EXPECT_EQ(p.GetPriceDiff().ToString(), "12");
    EXPECT_EQ(p.GetLastPriceSpread().ToString(), "12");
    p.LastPrice.value = kNoValue;
    EXPECT_EQ(p.GetPriceDiff().ToString(), "-");
    p.LastPrice.value = 3512;
    p.PositionPrice.value = kNoValue;
    EXPECT_EQ(p.GetPriceDiff().ToString(), "-");
}

TEST(Position, Defaults) {
    CVxStructPosition p;
    EXPECT_EQ(p.Position.ToString(), "0");
    EXPECT_EQ(p.YdPosition.ToString(), "-");
    EXPECT_EQ(p.OpenPrice.ToString(), "-");
    EXPECT_EQ(p.Margin.ToString(), "0.00");
    EXPECT_EQ(p.HedgeFlag, '1');
}

TEST(Position, KeysOrderPositionsAndTrades) {
    CVxStructPosition a = Position(1, 1), b = Position(1, 2), c = Position(2, 1);
    c.InstrumentID = "a2409";
    std::map<CVxStructPosition::Key, char> byKey = {{a.GetKey(), 'a'}, {b.GetKey(), 'b'}, {c.GetKey(), 'c'}};
    std::string order;
    for (const auto& e : byKey) order += e.second;
    EXPECT_EQ(order, "cab");
    EXPECT_EQ(MakePositionKey(b), b.GetKey());

    CVxStructTrade t1, t2;
    t1.InstrumentID = t2.InstrumentID = "rb2410";
    t1.TradeID = "      99";
    t2.TradeID = "     100";
    EXPECT_TRUE(t1.GetKey() < t2.GetKey());
    t2.Offset = CVxEnumOffsetFlag::Close;
    EXPECT_TRUE(t1.GetKeyStat() < t2.GetKeyStat());
    EXPECT_EQ(t1.GetKeyStat(), CVxStructTrade::StatKey(CVxTypeInstrumentID("rb2410"), 1, 0, '1'));
}

TEST(PositionDetail, KeysOnDceIgnoreTheCombinationStateInTheirThirdElement) {
    CVxStructPositionDetail plain;
    plain.InstrumentID = "m2409";
    plain.TradeID = "1001";
    CVxStructPositionDetail leg = plain;
    leg.CombineType = CVxEnumPositionDetailCombineType::CombinationLeg;
    leg.CombTradeID = "";

    plain.ExchangeID = leg.ExchangeID = CVxEnumExchangeType::DCE;
    EXPECT_EQ(std::get<2>(plain.GetKey()), 1);
    EXPECT_EQ(std::get<2>(leg.GetKey()), 1);
    EXPECT_EQ(std::get<6>(plain.GetKey()), 1);
    EXPECT_EQ(std::get<6>(leg.GetKey()), 4);
    EXPECT_NE(plain.GetKey(), leg.GetKey());

    plain.ExchangeID = leg.ExchangeID = CVxEnumExchangeType::CZCE;
    EXPECT_EQ(std::get<2>(leg.GetKey()), 4);
    std::set<CVxStructPositionDetail::Key> keys = {plain.GetKey(), leg.GetKey()};
    EXPECT_EQ(keys.size(), 2u);
}

TEST(PositionDetail, OpenTimeAndPositionPrice) {
    CVxStructPositionDetail d;
    d.OpenDateTime = CVxTypeDateTime("20240301", "21:05:09", CVxTypeDateTime::KindDateTime);
    EXPECT_EQ(d.GetOpenTime().ToString(), "21:05:09");
    d.PositionDate = CVxEnumPositionDate::History;
    EXPECT_EQ(d.GetOpenTime().ToString(), "2024/03/01");
    EXPECT_EQ(d.OpenDateTime.kind, CVxTypeDateTime::KindDateTime);

    struct Case {
        int date;
        double open, preSettlement, held;
    };
    const Case cases[] = {
        {0, 3500, 3480, 3480},       // earlier day: the previous settlement
        {0, 3500, kNoValue, 3500},   // earlier day without a previous settlement: the open price
        {1, 3500, 3480, 3500},       // today: the open price
    };
    for (const Case& c : cases) {
        d.PositionDate = c.date;
        d.OpenPrice.value = c.open;
        d.PreSettlementPrice.value = c.preSettlement;
        d.UpdatePositionPrice();
        EXPECT_EQ(d.PositionPrice.value, c.held) << c.date << ' ' << c.preSettlement;
    }
}

TEST(PositionCombine, Key) {
    CVxStructPositionCombine c;
    c.InstrumentID = "SP m2409&m2501";
    c.Direction = CVxEnumDirection::Sell;
    EXPECT_EQ(c.GetKey(), CVxStructPositionCombine::Key(CVxTypeInstrumentID("SP m2409&m2501"), 2, '1'));
    EXPECT_EQ(c.Volume.ToString(), "-");
}
