// One book per instrument: the market's own lots and every client's resting orders meet
// by price, then time; a trade is at the resting side's price; an order never trades with
// its own investor's; the published quote and the conditions on the last price see every
// trade; FAK with a minimum volume fills its minimum at once or nothing.
#include "TradingHelpers.h"

using namespace SimTest;
using namespace TradeApi;

namespace {

// The order sent by another investor than the demo one.
std::string SendAs(TraderClient& c, const std::string& investor, const OrderTicket& s) {
    const int id = c.NextId() + 100;
    const std::string ref = std::to_string(id);
    CThostFtdcInputOrderField f = InputOrder(s, ref);
    Put(f.InvestorID, investor);
    EXPECT_EQ(c.api->ReqOrderInsert(&f, id), 0);
    return ref;
}

}  // namespace

class OneBookTest : public BrokerTest {
protected:
    void SetUp() override {
        Sim::BrokerOptions o = Options();
        Sim::InvestorConfig other;
        other.id = "000003";
        other.name = "第三户";
        other.password = other.fundPassword = "123456";
        other.initialDeposit = 10000000;
        o.config.investors.push_back(other);
        StartBroker(o);
        ASSERT_TRUE(Sim::Testing::SetQuote(*broker, "m2405", 3300, 3299, 10, 3301, 10));
        first = LoggedIn();
        third = std::make_unique<TraderClient>(broker->TradeFront(), kResumeRestart, TempFlowPath());
        ASSERT_TRUE(third->WaitConnected());
        ASSERT_EQ(third->Login("000003").ErrorId(), 0);
        Confirm(*third);
    }
    std::unique_ptr<TraderClient> first, third;
};

// Of two resting bids the better trades first when the market comes down to them, and a
// bid the market no longer reaches once the better one took its lots does not trade.
TEST_F(OneBookTest, OfTwoRestingBidsTheBetterFillsFirst) {
    const std::string lower = Send(*first, {"m2405", Direction::Buy, OffsetFlag::Open, 3296, 20});
    ASSERT_TRUE(WaitStatus(*first, lower, OrderStatus::NoTradeQueueing));
    const std::string better = SendAs(*third, "000003", {"m2405", Direction::Buy, OffsetFlag::Open, 3297, 500});
    ASSERT_TRUE(WaitStatus(*third, better, OrderStatus::NoTradeQueueing));
    // The market's ask comes down to the lower bid: 5 lots at 3296, more behind.
    ASSERT_TRUE(Sim::Testing::SetQuote(*broker, "m2405", 3296, 3295, 10, 3296, 5));
    ASSERT_TRUE(WaitTrades(*third, better, 1));
    const auto trades = TradeReturns(*third, better);
    EXPECT_DOUBLE_EQ(trades[0].Price, 3297) << "a resting order reached trades at its own price";
    EXPECT_GT(trades[0].Volume, 5) << "the lots at 3296 and those at 3297";
    // The lower bid is not reached any more: the ask stands above it.
    const auto quote = QuoteOf(*first, "m2405");
    EXPECT_GT(quote.AskPrice1, 3297);
    EXPECT_TRUE(TradeReturns(*first, lower).empty()) << "the worse bid traded while a better one waited";
    EXPECT_EQ(OrderReturns(*first, lower).back().OrderStatus, OrderStatus::NoTradeQueueing);
}

// A sell through another client's resting bid trades with it at the bid's price, before
// the market's lower bids; both sides carry one trade number. What the sell leaves rests
// as the best ask, never under a bid.
TEST_F(OneBookTest, ASellThroughAnotherClientsRestingBidTradesWithItAtItsPrice) {
    const std::string bid = Send(*first, {"m2405", Direction::Buy, OffsetFlag::Open, 3300, 100});
    ASSERT_TRUE(WaitStatus(*first, bid, OrderStatus::NoTradeQueueing));
    const std::string sell = SendAs(*third, "000003", {"m2405", Direction::Sell, OffsetFlag::Open, 3297, 400});
    ASSERT_TRUE(WaitStatus(*first, bid, OrderStatus::AllTraded));
    ASSERT_TRUE(WaitTrades(*first, bid, 1));
    ASSERT_TRUE(WaitStatus(*third, sell, OrderStatus::PartTradedQueueing));
    // Answered after every return the sell sent on the same connection.
    const auto quote = QuoteOf(*third, "m2405");
    const auto bought = TradeReturns(*first, bid);
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_DOUBLE_EQ(bought[0].Price, 3300);
    EXPECT_EQ(bought[0].Volume, 100);
    const auto sold = TradeReturns(*third, sell);
    ASSERT_GE(sold.size(), 2u);
    EXPECT_DOUBLE_EQ(sold[0].Price, 3300) << "the seller passed over a better bid";
    EXPECT_EQ(sold[0].Volume, 100);
    EXPECT_STREQ(sold[0].TradeID, bought[0].TradeID);
    EXPECT_DOUBLE_EQ(sold[1].Price, 3299) << "then the market's bid";
    int lots = 0;
    for (const auto& t : sold) {
        EXPECT_GE(t.Price, 3297);
        lots += t.Volume;
    }
    ASSERT_LT(lots, 400) << "the market's bids down to 3297 hold at most 410 lots: this seed leaves a rest";
    EXPECT_DOUBLE_EQ(quote.AskPrice1, 3297);
    EXPECT_EQ(quote.AskVolume1, 400 - lots);
    EXPECT_LT(quote.BidPrice1, quote.AskPrice1);
    EXPECT_DOUBLE_EQ(quote.LastPrice, sold.back().Price);
}

// An order that would trade with a resting order of its own investor is refused whole;
// another investor's takes the same resting order.
TEST_F(OneBookTest, AnOrderThatWouldTradeWithItsOwnInvestorsRestingOrderIsRefused) {
    const std::string bid = Send(*first, {"m2405", Direction::Buy, OffsetFlag::Open, 3300, 3});
    ASSERT_TRUE(WaitStatus(*first, bid, OrderStatus::NoTradeQueueing));
    const std::string own = Send(*first, {"m2405", Direction::Sell, OffsetFlag::Open, 3295, 5});
    ASSERT_TRUE(WaitStatus(*first, own, OrderStatus::Canceled));
    const auto refused = OrderReturns(*first, own).back();
    EXPECT_EQ(refused.OrderSubmitStatus, OrderSubmitStatus::InsertRejected);
    EXPECT_NE(Platform::GbkToUtf8(refused.StatusMsg).find("自成交"), std::string::npos)
        << Platform::GbkToUtf8(refused.StatusMsg);
    EXPECT_TRUE(TradeReturns(*first, own).empty());
    // Not reaching its own bid, it trades.
    const std::string above = Send(*first, {"m2405", Direction::Sell, OffsetFlag::Open, 3301, 1});
    ASSERT_TRUE(WaitStatus(*first, above, OrderStatus::NoTradeQueueing));
    const std::string other = SendAs(*third, "000003", {"m2405", Direction::Sell, OffsetFlag::Open, 3300, 3});
    ASSERT_TRUE(WaitStatus(*third, other, OrderStatus::AllTraded));
    ASSERT_TRUE(WaitStatus(*first, bid, OrderStatus::AllTraded));
}

// A sweep's trades are the market's: the last price, the high, the volume and the open
// interest count them at once, and a stop on the last price fires on them.
TEST_F(OneBookTest, ASweepsTradesReachTheLastPriceAndAStopOnIt) {
    const auto before = QuoteOf(*first, "m2405");
    // Sell to open when the last price is above 3303 (condition 5: last > stop).
    CThostFtdcInputOrderField stop = InputOrder({"m2405", Direction::Sell, OffsetFlag::Open, 3303, 1}, "");
    const int id = first->NextId() + 100;
    Put(stop.OrderRef, std::to_string(id));
    stop.ContingentCondition = '5';
    stop.StopPrice = 3303;
    ASSERT_EQ(first->api->ReqOrderInsert(&stop, id), 0);
    const std::string stopRef = std::to_string(id);
    ASSERT_TRUE(WaitStatus(*first, stopRef, OrderStatus::NotTouched));

    const std::string sweep = SendAs(*third, "000003",
                                     {"m2405", Direction::Buy, OffsetFlag::Open, 3330, 600, OrderPriceType::LimitPrice,
                                      TimeCondition::IOC});
    ASSERT_TRUE(WaitStatus(*third, sweep, OrderStatus::AllTraded));
    ASSERT_TRUE(third->rec.WaitFor([&](const std::vector<Event>& ev) {
        int lots = 0;
        for (const Event& e : ev)
            if (e.name == "OnRtnTrade" && sweep == e.As<CThostFtdcTradeField>().OrderRef)
                lots += e.As<CThostFtdcTradeField>().Volume;
        return lots == 600;
    }));
    const auto trades = TradeReturns(*third, sweep);
    double high = 0, turnover = 0;
    for (const auto& t : trades) {
        high = std::max(high, t.Price);
        turnover += t.Price * t.Volume * 10;
    }
    ASSERT_GT(high, 3303) << "3301 to 3303 hold at most 410 lots";
    const auto after = QuoteOf(*first, "m2405");
    EXPECT_DOUBLE_EQ(after.LastPrice, trades.back().Price);
    EXPECT_DOUBLE_EQ(after.HighestPrice, std::max(high, before.HighestPrice));
    EXPECT_LE(after.LowestPrice, trades.front().Price);
    EXPECT_EQ(after.Volume, before.Volume + 600);
    EXPECT_NEAR(after.Turnover, before.Turnover + turnover, 1e-3);
    EXPECT_DOUBLE_EQ(after.OpenInterest, before.OpenInterest + 600) << "an opening trade with the market";
    // The stop fired on the sweep's trades, with no step of the market since.
    ASSERT_TRUE(WaitStatus(*first, stopRef, OrderStatus::Touched));
}

// The quote published at a step is the book after the step's matching: a resting bid the
// market's ask came down to took those lots, and the ask shown is what is left.
TEST_F(OneBookTest, ThePublishedTouchAfterARestingOrderTradedIsWhatIsLeft) {
    MdClient md(broker->MdFront());
    ASSERT_TRUE(md.rec.WaitCount("OnFrontConnected", 1));
    ASSERT_TRUE(md.Login());
    ASSERT_EQ(md.Subscribe({"m2405"}), 0);
    ASSERT_TRUE(md.rec.WaitCount("OnRtnDepthMarketData", 1));
    const std::string bid = Send(*first, {"m2405", Direction::Buy, OffsetFlag::Open, 3300, 100});
    ASSERT_TRUE(WaitStatus(*first, bid, OrderStatus::NoTradeQueueing));
    ASSERT_TRUE(Sim::Testing::SetQuote(*broker, "m2405", 3300, 3299, 10, 3300, 30));
    ASSERT_TRUE(md.rec.WaitCount("OnRtnDepthMarketData", 2));
    const auto shown = md.rec.All("OnRtnDepthMarketData").back().As<CThostFtdcDepthMarketDataField>();
    EXPECT_GT(shown.AskPrice1, 3300) << "the 30 lots at 3300 were taken by the resting bid";
    EXPECT_DOUBLE_EQ(shown.BidPrice1, 3300);
    EXPECT_EQ(shown.BidVolume1, 70) << "the bid's rest";
    EXPECT_DOUBLE_EQ(shown.LastPrice, 3300);
    ASSERT_TRUE(WaitStatus(*first, bid, OrderStatus::PartTradedQueueing, 30));
}

// FAK with a minimum volume: the minimum trades at once or the order is cancelled whole;
// a minimum volume on an order that may rest, or past the order's volume, is refused.
TEST_F(OneBookTest, AFakWithAMinimumVolumeFillsItsMinimumOrNothing) {
    struct Case {
        const char* what;
        int volume, minimum;
        char timeCondition;
        int traded;  // -1: refused
    } cases[] = {
        {"the ask's 10 lots within the limit, 11 wanted at least", 20, 11, TimeCondition::IOC, 0},
        {"the ask's 10 lots within the limit, 8 wanted at least", 20, 8, TimeCondition::IOC, 10},
        {"a minimum on a day order", 20, 8, TimeCondition::GFD, -1},
        {"a minimum above the volume", 5, 6, TimeCondition::IOC, -1},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(Sim::Testing::SetQuote(*broker, "m2405", 3300, 3299, 10, 3301, 10));
        const int id = first->NextId() + 100;
        CThostFtdcInputOrderField f = InputOrder({"m2405", Direction::Buy, OffsetFlag::Open, 3301, k.volume,
                                                  OrderPriceType::LimitPrice, k.timeCondition, VolumeCondition::Min},
                                                 std::to_string(id));
        f.MinVolume = k.minimum;
        ASSERT_EQ(first->api->ReqOrderInsert(&f, id), 0);
        const std::string ref = std::to_string(id);
        if (k.traded < 0) {
            auto answer = first->rec.Answer("OnRspOrderInsert", id);
            ASSERT_FALSE(answer.empty()) << k.what;
            EXPECT_NE(answer.back().ErrorId(), 0) << k.what;
            continue;
        }
        ASSERT_TRUE(WaitStatus(*first, ref, OrderStatus::Canceled)) << k.what;
        EXPECT_EQ(OrderReturns(*first, ref).back().VolumeTraded, k.traded) << k.what;
        int lots = 0;
        for (const auto& t : TradeReturns(*first, ref)) {
            EXPECT_DOUBLE_EQ(t.Price, 3301) << k.what;
            lots += t.Volume;
        }
        EXPECT_EQ(lots, k.traded) << k.what;
    }
}
