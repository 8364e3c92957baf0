// Conditional orders held at the broker: they wait without freezing money or volume,
// go out as ordinary orders when the market meets their condition, are cancelled while
// they wait, fail the counter's checks at their trigger with a conditional-order error,
// and wait again after a restart.
#include "TradingHelpers.h"

using namespace SimTest;
using namespace TradeApi;

namespace {

// A stop of `volume` lots on the long m2405 position: sell to close when `condition`
// holds against the stop price, at the price `priceType` takes then.
CThostFtdcInputOrderField Stop(const std::string& ref, char condition, double stop, int volume,
                               char priceType = 'C' /* bid 1 */) {
    CThostFtdcInputOrderField f = InputOrder({"m2405", Direction::Sell, OffsetFlag::Close, 0, volume, priceType}, ref);
    f.ContingentCondition = condition;
    f.StopPrice = stop;
    return f;
}

std::string Place(TraderClient& c, const CThostFtdcInputOrderField& order) {
    CThostFtdcInputOrderField f = order;
    int id = c.NextId() + 100;
    Put(f.OrderRef, std::to_string(id));
    c.api->ReqOrderInsert(&f, id);
    return std::to_string(id);
}

class ConditionalOrderTest : public DaysTest {
protected:
    void SetUp() override {
        StartBroker(Day(2, data.Path()));
        Sim::Testing::SetQuote(*broker, "m2405", 3300, 3299, 50, 3301, 50);
        client = LoggedIn();
        std::string open = Send(*client, {"m2405", Direction::Buy, OffsetFlag::Open, 3301, 2});
        ASSERT_TRUE(WaitTrades(*client, open, 1));
    }
    std::unique_ptr<TraderClient> client;
};

TEST_F(ConditionalOrderTest, AStopWaitsAtTheBrokerAndClosesWhenTheLastPriceFallsToIt) {
    TraderClient& c = *client;
    // 8: the last price at or below the stop price.
    std::string stop = Place(c, Stop("", '8', 3280, 1));
    ASSERT_TRUE(WaitStatus(c, stop, OrderStatus::NotTouched));
    const auto waiting = OrderReturns(c, stop).back();
    EXPECT_EQ(std::string(waiting.OrderSysID).substr(0, 5), "TJBD_");
    EXPECT_EQ(waiting.OrderSubmitStatus, OrderSubmitStatus::Accepted);
    EXPECT_EQ(Platform::GbkToUtf8(waiting.StatusMsg), "尚未触发");
    EXPECT_DOUBLE_EQ(Funds(c).FrozenCommission, 0);
    // The volume it would close is not held meanwhile: an ordinary close of both lots is
    // taken (and withdrawn again).
    std::string both = Send(c, {"m2405", Direction::Sell, OffsetFlag::Close, 3400, 2});
    ASSERT_TRUE(WaitStatus(c, both, OrderStatus::NoTradeQueueing));
    CThostFtdcInputOrderActionField cancel{};
    Put(cancel.OrderRef, both);
    cancel.FrontID = OrderReturns(c, both).back().FrontID;
    cancel.SessionID = OrderReturns(c, both).back().SessionID;
    cancel.ActionFlag = ActionFlag::Delete;
    c.api->ReqOrderAction(&cancel, c.NextId());
    ASSERT_TRUE(WaitStatus(c, both, OrderStatus::Canceled));

    Sim::Testing::SetQuote(*broker, "m2405", 3290, 3289, 50, 3291, 50);
    Sim::Testing::SetQuote(*broker, "m2405", 3280, 3279, 50, 3281, 50);
    ASSERT_TRUE(WaitTrades(c, stop, 1));
    const auto returns = OrderReturns(c, stop);
    std::string statuses;
    for (const auto& o : returns) statuses += o.OrderStatus;
    // Waiting, triggered, then at the exchange as an ordinary order that trades.
    EXPECT_EQ(statuses, "bca30");
    EXPECT_EQ(returns.back().ContingentCondition, ContingentCondition::Immediately);
    EXPECT_STRNE(returns.back().OrderSysID, waiting.OrderSysID);
    const auto trade = TradeReturns(c, stop).at(0);
    EXPECT_DOUBLE_EQ(trade.Price, 3279);  // the bid when it was triggered
    EXPECT_EQ(trade.OffsetFlag, OffsetFlag::Close);
    for (const auto& p : Positions(c)) EXPECT_EQ(p.Position, 1);
}

TEST_F(ConditionalOrderTest, WaitingOrdersAreCancelledAndThoseThatCannotCloseAreRefusedAtTheTrigger) {
    TraderClient& c = *client;
    std::string kept = Place(c, Stop("", '8', 3250, 1));
    std::string tooMany = Place(c, Stop("", '6', 3310, 5));  // last at or above 3310, 5 lots of 2
    ASSERT_TRUE(WaitStatus(c, kept, OrderStatus::NotTouched));
    ASSERT_TRUE(WaitStatus(c, tooMany, OrderStatus::NotTouched));

    CThostFtdcInputOrderActionField cancel{};
    Put(cancel.ExchangeID, "DCE");
    Put(cancel.OrderSysID, OrderReturns(c, kept).back().OrderSysID);
    cancel.ActionFlag = ActionFlag::Delete;
    c.api->ReqOrderAction(&cancel, c.NextId());
    ASSERT_TRUE(WaitStatus(c, kept, OrderStatus::Canceled));

    Sim::Testing::SetQuote(*broker, "m2405", 3310, 3309, 50, 3311, 50);
    ASSERT_TRUE(c.rec.WaitCount("OnRtnErrorConditionalOrder", 1));
    const auto error = c.rec.All("OnRtnErrorConditionalOrder")[0].As<CThostFtdcErrorConditionalOrderField>();
    EXPECT_EQ(error.ErrorID, 30);
    EXPECT_EQ(Platform::GbkToUtf8(error.ErrorMsg), "CTP:平仓量超过持仓量");
    EXPECT_STREQ(error.OrderRef, tooMany.c_str());
    ASSERT_TRUE(WaitStatus(c, tooMany, OrderStatus::Canceled));
    EXPECT_EQ(OrderReturns(c, tooMany).back().OrderSubmitStatus, OrderSubmitStatus::InsertRejected);
    EXPECT_TRUE(TradeReturns(c, tooMany).empty());

    // Neither reaches the market any more.
    Sim::Testing::SetQuote(*broker, "m2405", 3240, 3239, 50, 3241, 50);
    for (const auto& p : Positions(c)) EXPECT_EQ(p.Position, 2);
}

TEST_F(ConditionalOrderTest, AWaitingOrderWaitsAgainAfterARestart) {
    std::string stop = Place(*client, Stop("", '8', 3280, 2, 'C'));
    ASSERT_TRUE(WaitStatus(*client, stop, OrderStatus::NotTouched));
    client->Release();
    Restart(Day(2, data.Path()));
    client = LoggedIn();
    ASSERT_TRUE(WaitStatus(*client, stop, OrderStatus::NotTouched));
    Sim::Testing::SetQuote(*broker, "m2405", 3275, 3274, 50, 3276, 50);
    ASSERT_TRUE(WaitTrades(*client, stop, 1));
    for (const auto& p : Positions(*client)) EXPECT_EQ(p.Position, 0);
    // The broker's numbers of conditional orders go on after the restart.
    std::string next = Place(*client, Stop("", '8', 3200, 1));
    ASSERT_TRUE(WaitStatus(*client, next, OrderStatus::NotTouched));
    EXPECT_STRNE(OrderReturns(*client, next).back().OrderSysID, OrderReturns(*client, stop).front().OrderSysID);
}

}  // namespace
