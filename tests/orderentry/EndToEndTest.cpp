// Orders end to end: the shipped login graph logs the real trading core and gateway in
// to the simulated broker in-process; panel orders then go through the order service,
// their channels, the core and the gateway to the broker, and their returns and trades
// come back: an open, then an automatic close-today with the rest opened on the other
// side as a second leg sent once the first was accepted.
#include <boost/tuple/tuple.hpp>

#include "SimControl.h"
#include "SimFaults.h"
#include "SimTerminal.h"

namespace OrderTest {
namespace {

using EndToEnd = SimTerminal;

TEST_F(EndToEnd, PanelOrdersReachTheBrokerAndTheirTradesComeBack) {
    LogIn();
    ConfirmRecorder confirm;
    confirm.answer = 1;
    service = std::make_unique<ServiceUserOrderAction>();
    CVxDescriptorPrice opposite;
    opposite.kind = CVxDescriptorPrice::DescType::Opposite;

    // Buy 2 at the opposite price: one open.
    service->MakeOrderByPanel("rb2405", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Auto, opposite,
                              CVxDescriptorVolume(CVxTypeVolume(2.0)), '1');
    ASSERT_EQ(1u, confirm.asked.size());
    EXPECT_EQ("开仓2手", Summary(confirm.asked[0].pack));
    ASSERT_TRUE(Wait([&] { return Held(CVxEnumDirection::Buy) == 2 && ChannelsDone(); }));

    // Sell 3 automatically: close today's 2, then open 1 short once the close was accepted.
    service->MakeOrderByPanel("rb2405", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Auto, opposite,
                              CVxDescriptorVolume(CVxTypeVolume(3.0)), '1');
    ASSERT_EQ(2u, confirm.asked.size());
    EXPECT_EQ("平今2手,开仓1手", Summary(confirm.asked[1].pack));
    ASSERT_TRUE(Wait([&] { return Held(CVxEnumDirection::Sell) == 1 && ChannelsDone(); }));
    EXPECT_DOUBLE_EQ(0, Held(CVxEnumDirection::Buy));
    EXPECT_EQ(3u, Core().Trades().size());
    // The day's counters saw two opening orders of 3 lots.
    EXPECT_DOUBLE_EQ(3, Core().StatAll().m_OpenVolume.value);
    EXPECT_EQ(2, Core().StatAll().m_OpenCount);

    // A refused order never leaves the terminal.
    Recorder boxes;
    service->MakeOrderByPanel("rb2405", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, opposite,
                              CVxDescriptorVolume(CVxTypeVolume(0.0)), '1');
    Platform::PumpMessages();
    EXPECT_EQ((std::vector<std::string>{"错误:下单手数不能为0!"}), boxes.boxes);
    EXPECT_EQ(2u, confirm.asked.size());
}

// The trading front drops with two inserts in flight: the broker took the first (its
// answer lost with the connection) and never read the second. Once logged in again each
// ends as the broker has it, and nothing is ordered twice.
TEST_F(EndToEnd, InsertsInFlightWhenTheTradingFrontDropsEndAsTheBrokerHasThem) {
    LogIn();
    Listen("GUI_Message", "TradeLoginSuccess");
    ConfirmRecorder confirm;
    confirm.answer = 1;
    service = std::make_unique<ServiceUserOrderAction>();
    const CVxDescriptorVolume one(CVxTypeVolume(1.0));
    auto ownOrder = [](double price) -> const CVxStructOrder* {
        for (const auto& entry : Core().Orders())
            if (entry.second.Action == CVxEnumOrderAction::Insert && entry.second.Price.price.value == price)
                return &entry.second;
        return nullptr;
    };
    // The broker takes the first insert and drops the connection before answering; what
    // the client sent after it is never read.
    Sim::Testing::BrokerFaults faults(*broker);
    Sim::Testing::RequestFault lost;
    lost.kind = Sim::Testing::RequestFault::Kind::LostAfter;
    faults.InjectRequestFault(TradeApi::Wire::Msg::ReqOrderInsert, lost);
    service->MakeOrderByPanel("rb2405", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open,
                              CVxDescriptorPrice(CVxTypePrice(3791.0)), one, '1');
    service->MakeOrderByPanel("rb2405", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open,
                              CVxDescriptorPrice(CVxTypePrice(3790.0)), one, '1');
    ASSERT_EQ(2u, confirm.asked.size());
    ASSERT_TRUE(Wait([&] { return Heard("TradeLoginSuccess") == 1; }));
    ASSERT_TRUE(Wait([&] {
        return ownOrder(3791) && ownOrder(3791)->OrderStatus == CVxEnumOrderStatus::NoTrade && ownOrder(3790) &&
               ownOrder(3790)->IsFailed() && ChannelsDone();
    }));
    EXPECT_EQ("下单成功", ownOrder(3791)->GetResultText());
    // Failed with why: lost with the connection, or refused at once when the client saw
    // the connection gone before sending it.
    EXPECT_FALSE(ownOrder(3790)->StatusMsg.text.empty());
    EXPECT_EQ("下单失败", ownOrder(3790)->GetResultText());

    // The broker holds one order: the one it took, once.
    std::vector<double> held;
    broker->Run([&](Sim::BrokerCore& core) {
        for (const auto& entry : core.FindAccount("000001")->Orders()) held.push_back(entry.field.LimitPrice);
    });
    EXPECT_EQ(std::vector<double>{3791}, held);
}

// A stop sent to the broker (止损单发往服务器): it waits there as a server conditional
// order and closes the position once the last price falls to its trigger price.
TEST_F(EndToEnd, AServerStopWaitsAtTheBrokerAndClosesWhenTheMarketMeetsIt) {
    LogIn();
    ConfirmRecorder confirm;
    confirm.answer = 1;
    service = std::make_unique<ServiceUserOrderAction>();
    ASSERT_TRUE(Sim::Testing::SetQuote(*broker, "m2405", 3300, 3299, 50, 3301, 50));
    service->MakeOrderByPanel("m2405", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open,
                              CVxDescriptorPrice(CVxTypePrice(3301.0)), CVxDescriptorVolume(CVxTypeVolume(1.0)), '1');
    auto held = [] {
        const CVxStructPosition* p =
            Core().FindPosition(CVxStructPosition::Key("m2405", CVxEnumDirection::Buy, '1', CVxEnumExchangeType::DCE));
        return p ? p->Position.value : 0.0;
    };
    ASSERT_TRUE(Wait([&] { return held() == 1 && ChannelsDone(); }));

    // As the stop-loss builder makes it: sell to close at bid 1 when the last price is at
    // or below 3280.
    CVxStructOrder stop;
    stop.InstrumentID = "m2405";
    stop.ExchangeID = CVxEnumExchangeType::DCE;
    stop.Direction = CVxEnumDirection::Sell;
    stop.Offset = CVxEnumOffsetFlag::Close;
    stop.HedgeFlag = CVxEnumHedgeFlag::Speculation;
    stop.Volume = CVxDescriptorVolume(CVxTypeVolume(1.0));
    stop.OrderKind = CVxEnumOrderKind::ServerCondition;
    stop.Price.kind = CVxDescriptorPrice::DescType::Bid1;
    stop.PriceType = 'C';
    stop.TimeCondition = CVxEnumOrderTimeConditionType::Today;
    stop.ConditionPriceSource = COptionEnumPriceSelector::Last;
    stop.ConditionCompare = CVxEnumCompareType::LessEqual;
    stop.ConditionPrice = CVxTypePrice(3280.0);
    CVxStructOrder* created = Core().CreateOrder(stop, nullptr);
    ASSERT_NE(nullptr, created);
    const CVxOrderUniqueID id = created->UniqueID;
    Core().ReqOrderAction(CTopic(), created, CVxEnumOrderAction::Insert);
    auto order = [&] { return Core().FindOrder(id); };
    ASSERT_TRUE(Wait([&] { return order() && order()->OrderStatus == CVxEnumOrderStatus::NotTouched; }));
    EXPECT_EQ(CVxEnumOrderKind::ServerCondition, order()->OrderKind.code);
    EXPECT_EQ(1.0, held());

    ASSERT_TRUE(Sim::Testing::SetQuote(*broker, "m2405", 3280, 3279, 50, 3281, 50));
    ASSERT_TRUE(Wait([&] { return held() == 0; })) << "the stop did not close the position";
    EXPECT_EQ(CVxEnumOrderStatus::AllTraded, order()->OrderStatus.code);
    double soldAt = 0;
    for (const auto& [key, trade] : Core().Trades())
        if (trade.Direction == CVxEnumDirection::Sell) soldAt = trade.Price.value;
    EXPECT_DOUBLE_EQ(3279, soldAt);  // bid 1 when it was triggered
}

}  // namespace
}  // namespace OrderTest
