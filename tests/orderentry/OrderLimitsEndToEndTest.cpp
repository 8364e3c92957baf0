// The exchanges' limits on the lots of one order, per exchange, through the broker and
// the terminal together: the broker's instrument answer carries them, the panels' largest
// volume (an account rich enough for any of them) is no more than them at a limit price
// and at the market, the terminal refuses a typed order of one lot more, naming the
// largest, and the broker takes the limit itself.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SimControl.h"
#include "SimTerminal.h"

namespace OrderTest {
namespace {

struct LimitCase {
    const char* instrument;
    const char* exchange;
    double price, tick;
    int limit, market;  // the most lots at a limit price and at the market
};

const LimitCase kCases[] = {
    {"rb2405", "SHFE", 3800, 1, 500, 60},    {"c2405", "DCE", 2400, 1, 1000, 1000},
    {"jd2405", "DCE", 4000, 1, 300, 300},    {"SR405", "CZCE", 6400, 1, 1000, 500},
    {"MA405", "CZCE", 2500, 1, 1000, 200},   {"IF2401", "CFFEX", 3500, 0.2, 20, 10},
    {"T2403", "CFFEX", 103, 0.005, 50, 30},
};

class OrderLimits : public SimTerminal {
protected:
    OrderLimits() { firstDeposit = 1e10; }

    // Sends an order of the instrument through the service and waits until the broker
    // ended it (refused, traded, or traded what it could and cancelled the rest).
    const CVxStructOrder* Order(const LimitCase& c, const CVxDescriptorPrice& price, int volume) {
        std::set<const CVxStructOrder*> before;
        for (const auto& [key, order] : Core().Orders()) before.insert(&order);
        service->MakeOrderByPanel(c.instrument, CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, price,
                                  CVxDescriptorVolume(CVxTypeVolume(volume)), '1');
        const CVxStructOrder* ended = nullptr;
        Wait([&] {
            if (!ChannelsDone()) return false;
            for (const auto& [key, order] : Core().Orders())
                if (!before.count(&order) && order.InstrumentID == c.instrument &&
                    (order.OrderStatus == CVxEnumOrderStatus::Canceled ||
                     order.OrderStatus == CVxEnumOrderStatus::AllTraded))
                    ended = &order;
            return ended != nullptr;
        });
        return ended;
    }
};

TEST_F(OrderLimits, EachExchangesLimitsInTheAnswerThePanelsAndTheRefusals) {
    ConfirmRecorder confirm;
    confirm.answer = 1;
    LogIn();
    service = std::make_unique<ServiceUserOrderAction>();
    CVxDescriptorPrice market;
    market.kind = CVxDescriptorPrice::DescType::Market;
    for (const LimitCase& c : kCases) {
        SCOPED_TRACE(c.instrument);
        ASSERT_TRUE(Sim::Testing::SetQuote(*broker, c.instrument, c.price, c.price - c.tick, 50, c.price + c.tick, 50));
        // The broker's answer as the core keeps it.
        const CVxStructInstrument* instrument = Core().FindInstrument(c.instrument);
        ASSERT_NE(nullptr, instrument);
        EXPECT_DOUBLE_EQ(c.limit, instrument->MaxLimitOrderVolume.value);
        EXPECT_DOUBLE_EQ(c.market, instrument->MaxMarketOrderVolume.value);

        // The panels' largest volume, once the margin rate is in.
        Dispatcher::CDispatcherAgentWindow asker("OrderLimitsAsker");
        asker.Send(CTopic(Item("CThostApiGateway", "ReqQryInstrumentMarginRate")),
                   CVxParam(boost::tuple<CVxTypeInstrumentID, CVxEnumHedgeFlag>(c.instrument,
                                                                                CVxEnumHedgeFlag::Speculation)));
        ASSERT_TRUE(Wait([&] { return Core().FindMarginRate(c.instrument, CVxEnumHedgeFlag::Speculation); }));
        CVxTypeVolume most;
        ASSERT_TRUE(Core().GetMaxOrderVolume(c.instrument, CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, '1',
                                             CVxTypePrice(c.price + c.tick), false, most));
        EXPECT_DOUBLE_EQ(c.limit, most.value);
        ASSERT_TRUE(Core().GetMaxOrderVolume(c.instrument, CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, '1',
                                             CVxTypePrice(), true, most));
        EXPECT_DOUBLE_EQ(c.market, most.value);

        // One lot more, typed, is refused by the terminal, at a price and at the market,
        // naming the largest, and nothing reaches the broker (its own refusal is the
        // broker's tests'); the market's largest itself trades whole (the touch's 50 lots, then the
        // levels behind it).
        Recorder recorder;
        for (const auto& [price, lots] : {std::pair{CVxDescriptorPrice(CVxTypePrice(c.price + c.tick)), c.limit + 1},
                                          std::pair{market, c.market + 1}}) {
            service->MakeOrderByPanel(c.instrument, CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, price,
                                      CVxDescriptorVolume(CVxTypeVolume(lots)), '1');
        }
        ASSERT_TRUE(Wait([&] { return recorder.boxes.size() == 2; })) << recorder.boxes.size();
        EXPECT_EQ((std::vector<std::string>{"错误:下单手数超过交易所限价单最大下单量" + std::to_string(c.limit) + "手!",
                                            "错误:下单手数超过交易所市价单最大下单量" + std::to_string(c.market) + "手!"}),
                  recorder.boxes);
        EXPECT_TRUE(recorder.sent.empty());
        const CVxStructOrder* order = Order(c, market, c.market);
        ASSERT_NE(nullptr, order);
        EXPECT_TRUE(Wait([&] { return order->VolumeTraded.value == c.market; })) << order->StatusMsg.text;
    }
}

}  // namespace
}  // namespace OrderTest
