// The stop-loss and take-profit builders: the effective setting with trailing folded
// in, the orders made for a volume at a basis price (local and at the broker), the
// replacement of a position's stop orders, and the lot-by-lot reconciliation.
#include <gtest/gtest.h>

#include "FakeParkedHost.h"
#include "views/logic/StopOrderBuilder.h"

using namespace VxDataType;
using namespace ViewsTest;

namespace {

class StopBuilder : public ::testing::Test {
protected:
    StopBuilder() : config(false), book(host, config), builder(book) {
        host.AddInstrument("rb2410", "rb", CVxEnumExchangeType::SHFE, 1);
        host.SetQuote("rb2410", 3500);
        config.m_StopLossOrderPrice = CVxDescriptorPrice();
        config.m_StopLossOrderPrice.kind = CVxDescriptorPrice::DescType::Opposite;
        config.m_StopLossOrderPrice.adjustment = 2;
    }
    // The rows (or, at the broker, the submitted orders) as "offset compare trigger volume".
    std::vector<std::string> Orders() const {
        std::vector<std::string> out;
        for (const CVxStructOrder& o : config.m_bStopLossToServer ? host.submitted : host.rows) {
            out.push_back(o.Offset.ToString() + " " + o.ConditionCompare.ToString() + o.ConditionPrice.ToString() + " " +
                          o.Volume.volume.ToString());
        }
        return out;
    }
    void Long(double close, double today, double basis) {
        CStopPositionSummary position;
        position.Direction = CVxEnumDirection::Buy;
        position.CloseVolume = CVxTypeVolume(close);
        position.CloseTodayVolume = CVxTypeVolume(today);
        position.BasisPrice = CVxTypePrice(basis);
        builder.UpdateStopOrders(position, "rb2410");
    }

    FakeParkedHost host;
    CConfig config;
    CParkedOrderBook book;
    CStopOrderBuilder builder;
};

TEST_F(StopBuilder, EffectiveSettingFoldsTheTrailingDistanceIn) {
    struct Case {
        int stopLoss, stopProfit, trace;
        bool server;
        std::vector<std::string> orders;
    } cases[] = {
        {0, 0, 5, false, {"平仓 ≤3495 1"}},
        {0, 0, 5, true, {}},
        {0, 8, 5, true, {"平仓 ≤3495 1", "平仓 ≥3508 1"}},
        {12, 0, 5, false, {"平仓 ≤3495 1"}},
        {3, 0, 5, false, {"平仓 ≤3497 1"}},
        {0, 0, 0, false, {}},
        {10, 20, 0, false, {"平仓 ≤3490 1", "平仓 ≥3520 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stopLoss << "/" << c.stopProfit << "/" << c.trace << " server " << c.server);
        host.rows.clear();
        host.submitted.clear();
        config.m_StopLossConfig.clear();
        config.m_bStopLossToServer = c.server;
        SetStop(config, "RB", c.stopLoss, c.stopProfit, c.trace);  // keyed in lower case
        Long(1, 0, 3500);
        EXPECT_EQ(Orders(), c.orders);
    }
}

TEST_F(StopBuilder, TriggersSitOnTheTickGridAroundTheBasis) {
    CVxStructAutoStopLoss setting;
    setting.StopLoss = 10;
    setting.StopProfit = 20;
    const CVxStructInstrument& rb = host.instruments["rb2410"];
    builder.AddStopOrders(3500.4, "rb2410", CVxTypeVolume(2), setting, rb, CVxEnumDirection::Sell,
                          CVxEnumOffsetFlag::Close, CVxEnumHedgeFlag::Speculation);
    builder.AddStopOrders(3500.6, "rb2410", CVxTypeVolume(1), setting, rb, CVxEnumDirection::Buy,
                          CVxEnumOffsetFlag::CloseToday, CVxEnumHedgeFlag::Hedge);
    ASSERT_EQ(Orders(), (std::vector<std::string>{"平仓 ≤3490 2", "平仓 ≥3520 2", "平今 ≥3511 1", "平今 ≤3481 1"}));

    const CVxStructOrder& stop = host.rows[0];
    EXPECT_EQ(stop.OrderKind, CVxEnumOrderKind::LocalCondition);
    EXPECT_EQ(stop.ParkedStatus, CVxEnumParkedStatus::NotSent);
    EXPECT_EQ(stop.ConditionPriceSource, COptionEnumPriceSelector::Last);
    EXPECT_EQ(stop.Quote, host.FindQuote("rb2410"));
    EXPECT_EQ(stop.InsertTime, host.Now());
    // 对手价 becomes the closing side's best price, keeping its adjustment.
    EXPECT_EQ(stop.Price.kind, CVxDescriptorPrice::DescType::Bid1);
    EXPECT_EQ(stop.Price.adjustment.value, 2);
    EXPECT_FALSE(stop.Price.fixed);
    EXPECT_EQ(host.rows[1].ConditionPriceSource, COptionEnumPriceSelector::Bid);
    EXPECT_EQ(host.rows[2].Price.kind, CVxDescriptorPrice::DescType::Ask1);
    EXPECT_EQ(host.rows[3].ConditionPriceSource, COptionEnumPriceSelector::Ask);
    EXPECT_EQ(host.rows[3].HedgeFlag, CVxEnumHedgeFlag::Hedge);
    std::set<std::uint32_t> ids;
    for (const CVxStructOrder& row : host.rows) ids.insert(row.UniqueID.value);
    EXPECT_EQ(ids.size(), 4u);  // each its own order group

    // No usable basis price or tick: nothing (a division by a zero tick would be garbage).
    host.rows.clear();
    builder.AddStopOrders(kNoValue, "rb2410", CVxTypeVolume(1), setting, rb, CVxEnumDirection::Sell,
                          CVxEnumOffsetFlag::Close, CVxEnumHedgeFlag::Speculation);
    CVxStructInstrument noTick = rb;
    noTick.PriceTick = CVxTypePrice(0);
    builder.AddStopOrders(3500, "rb2410", CVxTypeVolume(1), setting, noTick, CVxEnumDirection::Sell,
                          CVxEnumOffsetFlag::Close, CVxEnumHedgeFlag::Speculation);
    EXPECT_TRUE(host.rows.empty());
}

TEST_F(StopBuilder, ServerStopOrdersCarryTheBrokersPriceType) {
    config.m_bStopLossToServer = true;
    struct Case {
        int kind, adjustment, direction;
        char priceType;
    } cases[] = {
        {CVxDescriptorPrice::DescType::Last, 0, CVxEnumDirection::Sell, '4'},
        {CVxDescriptorPrice::DescType::Last, 2, CVxEnumDirection::Buy, '6'},
        {CVxDescriptorPrice::DescType::Last, 5, CVxEnumDirection::Buy, '7'},
        {CVxDescriptorPrice::DescType::Opposite, 1, CVxEnumDirection::Buy, '9'},
        {CVxDescriptorPrice::DescType::Opposite, 3, CVxEnumDirection::Buy, 'B'},
        {CVxDescriptorPrice::DescType::Bid1, 0, CVxEnumDirection::Sell, 'C'},
        {CVxDescriptorPrice::DescType::Limit, 2, CVxEnumDirection::Sell, 'E'},
        {CVxDescriptorPrice::DescType::Market, 0, CVxEnumDirection::Sell, '1'},
    };
    CVxStructAutoStopLoss setting;
    setting.StopLoss = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.adjustment);
        host.submitted.clear();
        config.m_StopLossOrderPrice.kind = c.kind;
        config.m_StopLossOrderPrice.adjustment = c.adjustment;
        builder.AddStopOrders(3500, "rb2410", CVxTypeVolume(1), setting, host.instruments["rb2410"], c.direction,
                              CVxEnumOffsetFlag::Close, CVxEnumHedgeFlag::Speculation);
        ASSERT_EQ(host.submitted.size(), 1u);
        const CVxStructOrder& order = host.submitted[0];
        EXPECT_EQ(order.PriceType.code, c.priceType);
        EXPECT_EQ(order.OrderKind, CVxEnumOrderKind::ServerCondition);
        EXPECT_EQ(order.ParkedStatus, CVxEnumParkedStatus::UnknownState);
        EXPECT_TRUE(order.Price.fixed);
        EXPECT_EQ(order.Price.price.value, 0);
    }
    EXPECT_EQ(host.submitted[0].TimeCondition, CVxEnumOrderTimeConditionType::Immediate);  // market prepared by the core
    EXPECT_TRUE(host.rows.empty());
}

TEST_F(StopBuilder, RefusedServerStopsAreNotMadeAgainOnEveryChangeOfThePosition) {
    config.m_bStopLossToServer = true;
    SetStop(config, "rb", 10, 0, 0);
    Long(2, 0, 3500);
    ASSERT_EQ(host.submitted.size(), 1u);
    // The core numbers it, the gateway refuses it; its row stays as 已废弃.
    CVxStructOrder refused = host.submitted[0];
    refused.UniqueID = CVxOrderUniqueID(0x4001);
    refused.Action = CVxEnumOrderAction::Insert;
    refused.SubmitStatus = CVxEnumOrderSubmitStatus::InsertRejected;
    refused.StatusMsg = CVxTypeMsg("经纪公司不接受服务器条件单", 10001);
    book.OnRefreshOrder({&refused});
    Long(3, 0, 3500);
    Long(1, 0, 3500);
    EXPECT_EQ(host.submitted.size(), 1u);  // one refusal, announced once
    // With local stops the position is protected again; the refused row stays until deleted.
    config.m_bStopLossToServer = false;
    Long(1, 0, 3500);
    EXPECT_EQ(Orders(), (std::vector<std::string>{"平仓 ≤3490 2", "平仓 ≤3490 1"}));
    EXPECT_EQ(host.rows[0].GetParkedStateText(), "已废弃");
}

TEST_F(StopBuilder, PositionBuilderReplacesThePositionsStopOrders) {
    SetStop(config, "rb2410", 10, 20, 0);
    Long(3, 2, 3500);
    EXPECT_EQ(Orders(), (std::vector<std::string>{"平仓 ≤3490 3", "平仓 ≥3520 3", "平今 ≤3490 2", "平今 ≥3520 2"}));
    // Another position's stops and orders that only open are not touched.
    CVxStructOrder other = ConditionRow(900, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3000,
                                        COptionEnumPriceSelector::Last, CVxEnumOffsetFlag::Open);
    host.rows.push_back(other);
    host.rows.back().ConditionPrice = CVxTypePrice(3000, 0);
    Long(4, 0, 3510);
    EXPECT_EQ(Orders(), (std::vector<std::string>{"开仓 ≤3000 1", "平仓 ≤3500 4", "平仓 ≥3530 4"}));
    Long(0, 0, 3510);  // flat: the stops go
    EXPECT_EQ(Orders(), (std::vector<std::string>{"开仓 ≤3000 1"}));
}

TEST_F(StopBuilder, LotBuilderProtectsNewLotsAtTheirOpenPrices) {
    SetStop(config, "rb", 10, 0, 0);
    // One new lot of 2 at 3500, one lot closable today and one before: close-today first.
    builder.UpdateStopOrdersByOpenPrice({{3500.0, CVxTypeVolume(2)}}, "rb2410", CVxEnumDirection::Buy,
                                        CVxEnumHedgeFlag::Speculation, CVxTypeVolume(1), CVxTypeVolume(1));
    EXPECT_EQ(Orders(), (std::vector<std::string>{"平今 ≤3490 1", "平仓 ≤3490 1"}));

    // A new lot at the open price of an existing stop: one order for the combined volume.
    host.rows.clear();
    builder.UpdateStopOrdersByOpenPrice({{3500.0, CVxTypeVolume(1)}}, "rb2410", CVxEnumDirection::Buy,
                                        CVxEnumHedgeFlag::Speculation, CVxTypeVolume(1), CVxTypeVolume(0));
    builder.UpdateStopOrdersByOpenPrice({{3500.0, CVxTypeVolume(1)}}, "rb2410", CVxEnumDirection::Buy,
                                        CVxEnumHedgeFlag::Speculation, CVxTypeVolume(2), CVxTypeVolume(0));
    EXPECT_EQ(Orders(), (std::vector<std::string>{"平仓 ≤3490 2"}));

    // Part closed (no new lots): the stop covering more than is left gives way.
    builder.UpdateStopOrdersByOpenPrice({}, "rb2410", CVxEnumDirection::Buy, CVxEnumHedgeFlag::Speculation,
                                        CVxTypeVolume(1), CVxTypeVolume(0));
    EXPECT_EQ(Orders(), (std::vector<std::string>{"平仓 ≤3490 1"}));

    // A short position's lots: buy stops above.
    host.rows.clear();
    builder.UpdateStopOrdersByOpenPrice({{3500.0, CVxTypeVolume(1)}, {3505.0, CVxTypeVolume(1)}}, "rb2410",
                                        CVxEnumDirection::Sell, CVxEnumHedgeFlag::Speculation, CVxTypeVolume(2),
                                        CVxTypeVolume(0));
    EXPECT_EQ(Orders(), (std::vector<std::string>{"平仓 ≥3510 1", "平仓 ≥3515 1"}));
}

}  // namespace
