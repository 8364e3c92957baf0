// The algorithm registry: the eight objects and their classes, the record keys, and
// records of unregistered keys skipped with a log entry instead of reaching a null
// algorithm.
#include "CoreFixture.h"

namespace CoreTest {
namespace {

class Registry : public CoreFixture {};

TEST_F(Registry, EightObjectsUnderTheirKeys) {
    EXPECT_NE(nullptr, dynamic_cast<CAlgorithmFutureSHFE*>(registry.Find(11)));
    EXPECT_NE(nullptr, dynamic_cast<CAlgorithmFutureDCE*>(registry.Find(12)));
    EXPECT_NE(nullptr, dynamic_cast<CAlgorithmFutureCZCE*>(registry.Find(13)));
    EXPECT_NE(nullptr, dynamic_cast<CAlgorithmFutureCFFEX*>(registry.Find(14)));
    CAlgorithm* shfe = registry.Find(31);
    CAlgorithm* cffex = registry.Find(34);
    EXPECT_EQ(typeid(CAlgorithmCombine), typeid(*shfe));
    EXPECT_NE(nullptr, dynamic_cast<CAlgorithmCombineDCE*>(registry.Find(32)));
    EXPECT_NE(nullptr, dynamic_cast<CAlgorithmCombineCZCE*>(registry.Find(33)));
    EXPECT_EQ(typeid(CAlgorithmCombine), typeid(*cffex));
    EXPECT_NE(shfe, cffex);
    for (unsigned key : {0u, 1u, 15u, 21u, 24u, 35u, 41u}) {
        EXPECT_EQ(nullptr, registry.Find(key)) << key;
        EXPECT_EQ(nullptr, registry.Find(key)) << key;  // looking up added nothing
    }
}

TEST_F(Registry, RecordKeys) {
    struct OrderCase {
        int productClass, exchange;
        unsigned key;
    };
    const OrderCase orders[] = {
        {1, 1, 11}, {1, 2, 12}, {1, 3, 13}, {1, 4, 14}, {3, 1, 31}, {3, 4, 34},
        {2, 1, 21},  // options: unregistered
        {1, 7, 17},  // futures of an unknown exchange: unregistered
        {2, 7, 11},  // neither rule applies: the default
    };
    for (const OrderCase& c : orders) {
        CVxStructInstrument instrument;
        instrument.ProductClass = c.productClass;
        CVxStructOrder order;
        order.Instrument = &instrument;
        order.ExchangeID = c.exchange;
        EXPECT_EQ(c.key, OrderAlgorithmKey(order)) << c.productClass << "/" << c.exchange;
        CVxStructPosition position;
        position.Instrument = &instrument;
        position.ExchangeID = c.exchange;
        EXPECT_EQ(c.key, PositionAlgorithmKey(position));
    }

    CVxStructTrade trade;
    trade.ExchangeID = 3;
    EXPECT_EQ(13u, TradeAlgorithmKey(trade));
    trade.TradeType = CVxEnumTradeType::CombinationDerived;
    EXPECT_EQ(33u, TradeAlgorithmKey(trade));

    CVxStructPositionDetail detail;
    detail.ExchangeID = 2;
    EXPECT_EQ(12u, DetailAlgorithmKey(detail));
    detail.CombineType = CVxEnumPositionDetailCombineType::CombinationLeg;
    EXPECT_EQ(32u, DetailAlgorithmKey(detail));
}

TEST_F(Registry, UnregisteredKeysSkipTheRecordWithOneLogEntry) {
    AddInstrument("rb2410C3000", 1, 10, CVxEnumProductClass::Options);
    LogCapture log;
    EXPECT_EQ(nullptr, ApplyOrder(Order(1, "rb2410C3000", 1, 0, 3, 1, 50)));
    EXPECT_EQ(nullptr, ApplyOrder(Order(2, "rb2410C3000", 1, 0, 3, 1, 50)));
    EXPECT_TRUE(storage.Orders().empty());
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_NE(std::string::npos, log.lines[0].find("21"));

    // A detail takes its exchange from its instrument.
    AddInstrument("x", 5, 10);
    CVxStructPositionDetail detail = Detail("x", 1, 1, 100, Today(), "1");
    EXPECT_EQ(nullptr, ApplyDetail(detail));
    EXPECT_TRUE(storage.Details().empty());
    EXPECT_TRUE(storage.Positions().empty());
    EXPECT_EQ(2u, log.lines.size());
}

TEST_F(Registry, OrdersAreLinkedBeforeTheirKeyIsTaken) {
    AddInstrument("IF2406", 4, 300);
    CVxStructOrder* order = ApplyOrder(Order(1, "IF2406", 1, 0, 3, 1, 3500));
    ASSERT_NE(nullptr, order);
    EXPECT_EQ(4, order->ExchangeID.code);
    EXPECT_EQ(14u, OrderAlgorithmKey(*order));
}

}  // namespace
}  // namespace CoreTest
