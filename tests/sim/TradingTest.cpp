// Orders against the broker's own quotes: resting and filling, market and immediate
// orders, cancels, every rejection with its error, SHFE close today and close
// yesterday, and the money each step moves.
#include "SimFaults.h"
#include "TradingHelpers.h"

using namespace SimTest;
using namespace TradeApi;

namespace {

constexpr double kEps = 1e-6;

}  // namespace

class TradingTest : public BrokerTest {
protected:
    void SetUp() override {
        Sim::BrokerOptions o = Options();
        o.core.universeSize = 1000;  // with option series
        StartBroker(o);
        ASSERT_TRUE(Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10));
        client = LoggedIn();
    }
    std::unique_ptr<TraderClient> client;
};

TEST_F(TradingTest, ALimitOrderRestsThenFillsWhenTheMarketCrossesIt) {
    TraderClient& c = *client;
    std::string ref = Send(c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3790, 2});
    ASSERT_TRUE(WaitStatus(c, ref, OrderStatus::NoTradeQueueing));
    auto returns = OrderReturns(c, ref);
    ASSERT_EQ(returns.size(), 2u);
    EXPECT_EQ(returns[0].OrderStatus, OrderStatus::Unknown);
    EXPECT_EQ(returns[0].OrderSubmitStatus, OrderSubmitStatus::InsertSubmitted);
    EXPECT_STREQ(returns[0].OrderSysID, "");
    EXPECT_STRNE(returns[0].OrderLocalID, "");  // the exchange key exists from the first return
    EXPECT_STRNE(returns[0].TraderID, "");
    EXPECT_EQ(returns[1].OrderSubmitStatus, OrderSubmitStatus::Accepted);
    EXPECT_STRNE(returns[1].OrderSysID, "");
    EXPECT_STREQ(returns[1].OrderLocalID, returns[0].OrderLocalID);
    EXPECT_STREQ(returns[1].UserProductInfo, "Vx v8120");
    EXPECT_EQ(returns[1].RequestID, std::stoi(ref));
    EXPECT_EQ(Platform::GbkToUtf8(returns[1].StatusMsg), "未成交");
    EXPECT_TRUE(TradeReturns(c, ref).empty());

    // While it rests it freezes margin and commission at its price.
    auto f = Funds(c);
    EXPECT_NEAR(f.FrozenMargin, 3790 * 2 * 10 * 0.10, kEps);
    EXPECT_NEAR(f.FrozenCommission, 3790 * 2 * 10 * 0.0001, kEps);
    EXPECT_NEAR(f.Available, 1000000 - 7580 - 7.58, kEps);

    // One lot offered at its price: it trades that lot at its own price.
    Sim::Testing::SetQuote(*broker, "rb2405", 3790, 3789, 5, 3790, 1);
    ASSERT_TRUE(WaitStatus(c, ref, OrderStatus::PartTradedQueueing, 1));
    // The rest when the market falls below it, still at its own price.
    Sim::Testing::SetQuote(*broker, "rb2405", 3785, 3784, 5, 3785, 5);
    ASSERT_TRUE(WaitStatus(c, ref, OrderStatus::AllTraded, 2));
    ASSERT_TRUE(WaitTrades(c, ref, 2));
    auto trades = TradeReturns(c, ref);
    EXPECT_EQ(trades[0].Volume, 1);
    EXPECT_DOUBLE_EQ(trades[0].Price, 3790);
    EXPECT_DOUBLE_EQ(trades[1].Price, 3790);
    EXPECT_STRNE(trades[0].TradeID, trades[1].TradeID);
    EXPECT_STREQ(trades[0].OrderSysID, returns[1].OrderSysID);
    EXPECT_EQ(trades[0].OffsetFlag, OffsetFlag::Open);

    // Every order return comes before its trade.
    std::vector<std::string> names;
    for (const Event& e : c.rec.Everything())
        if (e.name == "OnRtnOrder" || e.name == "OnRtnTrade") names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"OnRtnOrder", "OnRtnOrder", "OnRtnOrder", "OnRtnTrade", "OnRtnOrder",
                                               "OnRtnTrade"}));

    f = Funds(c);
    EXPECT_NEAR(f.FrozenMargin, 0, kEps);
    EXPECT_NEAR(f.FrozenCommission, 0, kEps);
    EXPECT_NEAR(f.CurrMargin, 7580, kEps);
    EXPECT_NEAR(f.Commission, 7.58, kEps);
    // Valued at the last price, which is the order's own trade at 3790 (the market's ask
    // came down to 3785 and met the bid at its price).
    EXPECT_NEAR(f.PositionProfit, 0, kEps);
    EXPECT_NEAR(f.Balance, 1000000 - 7.58, kEps);
    EXPECT_NEAR(f.Available, f.Balance - 7580, kEps);

    auto positions = Positions(c);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_STREQ(positions[0].InstrumentID, "rb2405");
    EXPECT_EQ(positions[0].PosiDirection, PosiDirection::Long);
    EXPECT_EQ(positions[0].PositionDate, PositionDate::Today);
    EXPECT_EQ(positions[0].Position, 2);
    EXPECT_EQ(positions[0].TodayPosition, 2);
    EXPECT_EQ(positions[0].YdPosition, 0);
    EXPECT_NEAR(positions[0].UseMargin, 7580, kEps);

    // One detail per opening trade, dated today; the start-of-day details stay empty.
    auto details = Fields<CThostFtdcInvestorPositionDetailField>(c.Ask("OnRspQryInvestorPositionDetail", [&](int id) {
        CThostFtdcQryInvestorPositionDetailField q{};
        return c.api->ReqQryInvestorPositionDetail(&q, id);
    }));
    ASSERT_EQ(details.size(), 2u);
    EXPECT_STREQ(details[0].OpenDate, "20240102");
    EXPECT_STREQ(details[0].TradeID, trades[0].TradeID);
    auto start = c.Ask("OnRspQueryInvestorOpenPosition", [&](int id) {
        CThostFtdcQryInvestorOpenPositionField q{};
        return c.api->ReqQueryInvestorOpenPosition(&q, id);
    });
    ASSERT_EQ(start.size(), 1u);
    EXPECT_TRUE(start[0].field.empty());

    // The order and trade queries answer what the returns said.
    auto orders = Fields<CThostFtdcOrderField>(c.Ask("OnRspQryOrder", [&](int id) {
        CThostFtdcQryOrderField q{};
        return c.api->ReqQryOrder(&q, id);
    }));
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].OrderStatus, OrderStatus::AllTraded);
    EXPECT_EQ(Fields<CThostFtdcTradeField>(c.Ask("OnRspQryTrade", [&](int id) {
                  CThostFtdcQryTradeField q{};
                  return c.api->ReqQryTrade(&q, id);
              })).size(),
              2u);
}

namespace {

// The trades of an order take the book from its touch outward: the first at the touch
// (`touch` lots at `touchPrice`), each next one a tick further out (`step`: +1 up the
// asks, -1 down the bids), none past `limit`; "" when they do, else what is wrong.
std::string TookTheBookOutward(const std::vector<CThostFtdcTradeField>& trades, double touchPrice, int touch,
                               int step, double limit, double tick) {
    if (trades.empty()) return "no trade";
    if (trades[0].Price != touchPrice || trades[0].Volume != touch)
        return "the first trade is " + std::to_string(trades[0].Volume) + " at " + std::to_string(trades[0].Price);
    for (std::size_t i = 1; i < trades.size(); ++i) {
        if (std::fabs(trades[i].Price - (trades[i - 1].Price + step * tick)) > 1e-9)
            return "trade " + std::to_string(i) + " at " + std::to_string(trades[i].Price) + " after " +
                   std::to_string(trades[i - 1].Price);
        if (trades[i].Volume < 1 || trades[i].Volume > 200)
            return "trade " + std::to_string(i) + " of " + std::to_string(trades[i].Volume) + " lots";
        if ((trades[i].Price - limit) * step > 1e-9) return "a trade past the limit";
    }
    return "";
}

int Lots(const std::vector<CThostFtdcTradeField>& trades) {
    int lots = 0;
    for (const auto& t : trades) lots += t.Volume;
    return lots;
}

// Waits until the order's trades come to `lots`.
bool WaitLots(TraderClient& c, const std::string& ref, int lots) {
    return c.rec.WaitFor([&](const std::vector<Event>& ev) {
        int n = 0;
        for (const Event& e : ev)
            if (e.name == "OnRtnTrade" && ref == e.As<CThostFtdcTradeField>().OrderRef)
                n += e.As<CThostFtdcTradeField>().Volume;
        return n >= lots;
    });
}

}  // namespace

// A market order and an immediate one trade what the book holds up to their reach (the
// touch, then the levels behind it, each at its own price) and never rest; an
// all-or-nothing one trades only when the book holds it all within its limit.
TEST_F(TradingTest, MarketAndImmediateOrdersTradeWhatIsThereAndNeverRest) {
    TraderClient& c = *client;
    struct Case {
        const char* what;
        OrderTicket order;
        int traded;
        double firstPrice;  // the touch
        int firstLots;
        const char* status;
        int askLots = 10;  // at the touch
    } cases[] = {
        {"market order larger than the touch: the levels behind it",
         {"rb2405", Direction::Buy, OffsetFlag::Open, 0, 15, OrderPriceType::AnyPrice, TimeCondition::IOC}, 15, 3801, 10,
         "全部成交"},
        {"market order on a side that holds nothing",
         {"rb2405", Direction::Buy, OffsetFlag::Open, 0, 15, OrderPriceType::AnyPrice, TimeCondition::IOC}, 0, 0, 0,
         "已撤单", 0},
        {"FAK limit order crossing, larger than the book holds to its limit",
         {"rb2405", Direction::Sell, OffsetFlag::Open, 3799, 12, OrderPriceType::LimitPrice, TimeCondition::IOC}, 10,
         3799, 10, "部分成交已撤单"},
        {"FAK limit order reaching behind the touch",
         {"rb2405", Direction::Sell, OffsetFlag::Open, 3790, 12, OrderPriceType::LimitPrice, TimeCondition::IOC}, 12,
         3799, 10, "全部成交"},
        {"FAK limit order not crossing", {"rb2405", Direction::Buy, OffsetFlag::Open, 3795, 1, OrderPriceType::LimitPrice, TimeCondition::IOC},
         0, 0, 0, "已撤单"},
        {"FOK larger than the book holds to its limit",
         {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 11, OrderPriceType::LimitPrice, TimeCondition::IOC, VolumeCondition::Complete},
         0, 0, 0, "已撤单"},
        {"FOK within the offer",
         {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 10, OrderPriceType::LimitPrice, TimeCondition::IOC, VolumeCondition::Complete},
         10, 3801, 10, "全部成交"},
    };
    for (const Case& k : cases) {
        Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, k.askLots);
        std::string ref = Send(c, k.order);
        char final = k.traded == k.order.volume ? OrderStatus::AllTraded : OrderStatus::Canceled;
        ASSERT_TRUE(WaitStatus(c, ref, final)) << k.what;
        auto last = OrderReturns(c, ref).back();
        EXPECT_EQ(last.VolumeTraded, k.traded) << k.what;
        EXPECT_EQ(Platform::GbkToUtf8(last.StatusMsg), k.status) << k.what;
        if (k.traded > 0) {
            ASSERT_TRUE(WaitLots(c, ref, k.traded)) << k.what;  // a trade follows its order's return
        }
        auto trades = TradeReturns(c, ref);
        EXPECT_EQ(Lots(trades), k.traded) << k.what;
        if (k.traded > 0) {
            const bool buy = k.order.direction == Direction::Buy;
            const double limit = k.order.priceType == OrderPriceType::AnyPrice ? (buy ? 1e9 : 0) : k.order.price;
            EXPECT_EQ(TookTheBookOutward(trades, k.firstPrice, k.firstLots, buy ? 1 : -1, limit, 1), "") << k.what;
        }
    }
    auto f = Funds(c);
    EXPECT_NEAR(f.FrozenMargin, 0, kEps) << "nothing rests";
}

// An order larger than the touch at a far limit (a 市价反手 sent, as SHFE takes no market
// order, at the day's limit price) trades at the market's prices: the touch, then each
// level behind it, never at its limit while the book stood better.
TEST_F(TradingTest, AnOrderLargerThanTheTouchAtAFarLimitTradesAtTheMarketsPrices) {
    TraderClient& c = *client;
    const auto quote = QuoteOf(c, "rb2405");
    const double upper = quote.UpperLimitPrice, lower = quote.LowerLimitPrice;
    ASSERT_GT(upper, 3801);
    ASSERT_LT(lower, 3799);
    struct Case {
        const char* what;
        char direction;
        double limit;
        int volume;
        double touch;
        int touchLots;
    } cases[] = {
        {"a buy at the upper limit, 10 lots more than the ask shows", Direction::Buy, upper, 13, 3801, 3},
        {"a sell at the lower limit, four times what the bid shows", Direction::Sell, lower, 200, 3799, 48},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, k.direction == Direction::Sell ? k.touchLots : 10,
                                           3801, k.direction == Direction::Buy ? k.touchLots : 10));
        const std::string ref = Send(c, {"rb2405", k.direction, OffsetFlag::Open, k.limit, k.volume});
        ASSERT_TRUE(WaitStatus(c, ref, OrderStatus::AllTraded)) << k.what;
        ASSERT_TRUE(WaitLots(c, ref, k.volume)) << k.what;
        const auto trades = TradeReturns(c, ref);
        const int step = k.direction == Direction::Buy ? 1 : -1;
        EXPECT_EQ(TookTheBookOutward(trades, k.touch, k.touchLots, step, k.limit, 1), "") << k.what;
        // Each level behind the touch holds at least a lot: the order goes no further out
        // than its volume in ticks.
        EXPECT_LE(std::fabs(trades.back().Price - k.touch), k.volume - k.touchLots) << k.what;
        EXPECT_NE(trades.back().Price, k.limit) << k.what;
    }
}

// The rest of an order that took the book when it came in, left when the book held less
// than it up to its limit, rests at its limit as the best bid, the market's asks above it;
// when the market's asks come down to it they trade at its price, as any resting order's
// do, however far the market went.
TEST_F(TradingTest, TheRestOfASweepRestsAtItsLimitAndTheMarketMeetsItThere) {
    TraderClient& c = *client;
    ASSERT_TRUE(Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 3));
    // More than the touch and the level at its limit can hold (at most 200 lots).
    const std::string took = Send(c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3802, 208});
    ASSERT_TRUE(WaitStatus(c, took, OrderStatus::PartTradedQueueing));
    const std::string passive = Send(c, {"rb2405", Direction::Sell, OffsetFlag::Open, 3810, 4});
    ASSERT_TRUE(WaitStatus(c, passive, OrderStatus::NoTradeQueueing));
    const auto first = TradeReturns(c, took);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(TookTheBookOutward(first, 3801, 3, 1, 3802, 1), "");
    const int rest = 208 - Lots(first);
    ASSERT_GT(rest, 0);
    const auto resting = QuoteOf(c, "rb2405");
    EXPECT_DOUBLE_EQ(resting.BidPrice1, 3802);
    EXPECT_EQ(resting.BidVolume1, rest);
    EXPECT_GT(resting.AskPrice1, 3802) << "a crossed book";

    // The market falls below its limit and rises above the passive one's.
    ASSERT_TRUE(Sim::Testing::SetQuote(*broker, "rb2405", 3796, 3795, 10, 3796, 300));
    ASSERT_TRUE(WaitStatus(c, took, OrderStatus::AllTraded));
    ASSERT_TRUE(Sim::Testing::SetQuote(*broker, "rb2405", 3816, 3815, 10, 3817, 10));
    ASSERT_TRUE(WaitStatus(c, passive, OrderStatus::AllTraded));
    ASSERT_TRUE(WaitTrades(c, took, 3));
    ASSERT_TRUE(WaitTrades(c, passive, 1));
    const auto later = TradeReturns(c, took);
    ASSERT_EQ(later.size(), 3u);
    EXPECT_EQ(later[2].Volume, rest);
    EXPECT_DOUBLE_EQ(later[2].Price, 3802) << "the market's asks meet a resting bid at the bid's price";
    const auto reached = TradeReturns(c, passive);
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_DOUBLE_EQ(reached[0].Price, 3810) << "a resting order reached trades at its own price";
}

TEST_F(TradingTest, ACancelReleasesWhatTheOrderFroze) {
    TraderClient& c = *client;
    std::string ref = Send(c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 3});
    ASSERT_TRUE(WaitStatus(c, ref, OrderStatus::NoTradeQueueing));
    auto accepted = OrderReturns(c, ref).back();
    EXPECT_GT(Funds(c).FrozenMargin, 0);

    auto cancel = [&](const std::function<void(CThostFtdcInputOrderActionField&)>& name) {
        CThostFtdcInputOrderActionField a{};
        Put(a.BrokerID, "9999");
        Put(a.InvestorID, "000001");
        a.ActionFlag = ActionFlag::Delete;
        name(a);
        int id = c.NextId();
        EXPECT_EQ(c.api->ReqOrderAction(&a, id), 0);
        return id;
    };
    // By the exchange's keys.
    cancel([&](CThostFtdcInputOrderActionField& a) {
        Put(a.ExchangeID, "SHFE");
        Put(a.OrderSysID, accepted.OrderSysID);
    });
    ASSERT_TRUE(WaitStatus(c, ref, OrderStatus::Canceled));
    auto returns = OrderReturns(c, ref);
    ASSERT_EQ(returns.size(), 4u);
    EXPECT_EQ(returns[2].OrderSubmitStatus, OrderSubmitStatus::CancelSubmitted);
    EXPECT_EQ(returns[2].OrderStatus, OrderStatus::NoTradeQueueing);
    EXPECT_EQ(Platform::GbkToUtf8(returns[3].StatusMsg), "已撤单");
    EXPECT_STRNE(returns[3].CancelTime, "");
    auto f = Funds(c);
    EXPECT_NEAR(f.FrozenMargin, 0, kEps);
    EXPECT_NEAR(f.FrozenCommission, 0, kEps);
    EXPECT_NEAR(f.Available, 1000000, kEps);

    // A second cancel of the same order, and one of an order that does not exist.
    int again = cancel([&](CThostFtdcInputOrderActionField& a) {
        Put(a.ExchangeID, "SHFE");
        Put(a.OrderSysID, accepted.OrderSysID);
    });
    auto rsp = c.rec.Answer("OnRspOrderAction", again);
    ASSERT_EQ(rsp.size(), 1u);
    EXPECT_EQ(rsp[0].ErrorId(), 26);
    EXPECT_EQ(rsp[0].ErrorText(), "CTP:报单已全成交或已撤销，不能再撤");
    int unknown = cancel([&](CThostFtdcInputOrderActionField& a) {
        Put(a.ExchangeID, "SHFE");
        Put(a.OrderSysID, "999999");
    });
    rsp = c.rec.Answer("OnRspOrderAction", unknown);
    ASSERT_EQ(rsp.size(), 1u);
    EXPECT_EQ(rsp[0].ErrorId(), 25);
    ASSERT_TRUE(c.rec.WaitCount("OnErrRtnOrderAction", 2));
    auto err = c.rec.All("OnErrRtnOrderAction")[0];
    EXPECT_EQ(err.As<CThostFtdcOrderActionField>().OrderActionStatus, OrderActionStatus::Rejected);
    EXPECT_STREQ(err.As<CThostFtdcOrderActionField>().OrderLocalID, accepted.OrderLocalID);

    // By the session's keys (FrontID, SessionID, OrderRef), as a terminal sends a cancel
    // before it has the exchange's keys.
    std::string second = Send(c, {"rb2405", Direction::Sell, OffsetFlag::Open, 3900, 1});
    ASSERT_TRUE(WaitStatus(c, second, OrderStatus::NoTradeQueueing));
    auto mine = OrderReturns(c, second).back();
    cancel([&](CThostFtdcInputOrderActionField& a) {
        Put(a.OrderRef, second);
        a.FrontID = mine.FrontID;
        a.SessionID = mine.SessionID;
    });
    ASSERT_TRUE(WaitStatus(c, second, OrderStatus::Canceled));
}

TEST_F(TradingTest, EveryRefusalCarriesItsErrorIdAndText) {
    TraderClient& c = *client;
    std::string used = Send(c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 1});
    ASSERT_TRUE(WaitStatus(c, used, OrderStatus::NoTradeQueueing));
    struct Case {
        const char* what;
        OrderTicket order;
        int id;
        const char* text;
    } counter[] = {
        {"unknown instrument", {"zz9999", Direction::Buy, OffsetFlag::Open, 100, 1}, 16, "CTP:找不到合约"},
        {"no volume", {"rb2405", Direction::Buy, OffsetFlag::Open, 3800, 0}, 15, "CTP:报单字段有误"},
        {"not enough money", {"IF2401", Direction::Buy, OffsetFlag::Open, 3500, 30}, 31, "CTP:资金不足"},
        {"no position to close (DCE)", {"m2405", Direction::Sell, OffsetFlag::Close, 3300, 1}, 30, "CTP:平仓量超过持仓量"},
        {"no yesterday position (SHFE)", {"rb2405", Direction::Sell, OffsetFlag::Close, 3800, 1}, 51, "CTP:平昨仓位不足"},
        {"no today position (SHFE)", {"rb2405", Direction::Sell, OffsetFlag::CloseToday, 3800, 1}, 50, "CTP:平今仓位不足"},
        {"OrderRef used before", {"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 1, OrderPriceType::LimitPrice,
                                  TimeCondition::GFD, VolumeCondition::Any, used},
         22, "CTP:报单错误：不允许重复报单"},
        {"option order (options only quote here)", {"cu2401C68000", Direction::Buy, OffsetFlag::Open, 1360, 1}, 27, "CTP:不支持的功能"},
    };
    for (const Case& k : counter) {
        std::size_t before = c.rec.Count("OnErrRtnOrderInsert");
        int id = c.NextId() + 100;
        std::string ref = k.order.ref.empty() ? std::to_string(id) : k.order.ref;
        CThostFtdcInputOrderField f = InputOrder(k.order, ref);
        ASSERT_EQ(c.api->ReqOrderInsert(&f, id), 0) << k.what;
        auto rsp = c.rec.Answer("OnRspOrderInsert", id);
        ASSERT_EQ(rsp.size(), 1u) << k.what;
        EXPECT_EQ(rsp[0].ErrorId(), k.id) << k.what;
        EXPECT_EQ(rsp[0].ErrorText(), k.text) << k.what;
        EXPECT_STREQ(rsp[0].As<CThostFtdcInputOrderField>().OrderRef, ref.c_str()) << k.what;
        ASSERT_TRUE(c.rec.WaitCount("OnErrRtnOrderInsert", before + 1)) << k.what;
        EXPECT_EQ(c.rec.All("OnErrRtnOrderInsert").back().ErrorId(), k.id) << k.what;
        if (k.order.ref.empty()) {
            EXPECT_TRUE(OrderReturns(c, ref).empty()) << k.what << ": no order was made";
        }
    }

    // The exchange refuses orders at prices it does not take, and any order while closed.
    struct Exchange {
        const char* what;
        OrderTicket order;
        const char* status;
    } exchange[] = {
        {"price off the tick", {"rb2405", Direction::Buy, OffsetFlag::Open, 3800.5, 1}, "已撤单报单被拒绝SHFE:价格不是最小变动价位的整数倍"},
        {"price above the limit", {"rb2405", Direction::Buy, OffsetFlag::Open, 9000, 1}, "已撤单报单被拒绝SHFE:价格超出涨停板"},
        {"price of zero", {"IF2401", Direction::Buy, OffsetFlag::Open, 0, 1}, "已撤单报单被拒绝CFFEX:价格跌破跌停板"},
        // More lots than the exchange takes in one order (money for them is there).
        {"too many lots", {"TS2403", Direction::Buy, OffsetFlag::Open, 101, 51}, "已撤单报单被拒绝CFFEX:报单数量超过限价单最大下单量"},
        {"too many lots at the market", {"rb2405", Direction::Buy, OffsetFlag::Open, 0, 61, OrderPriceType::AnyPrice},
         "已撤单报单被拒绝SHFE:报单数量超过市价单最大下单量"},
    };
    for (const Exchange& k : exchange) {
        std::string ref = Send(c, k.order);
        ASSERT_TRUE(WaitStatus(c, ref, OrderStatus::Canceled)) << k.what;
        auto returns = OrderReturns(c, ref);
        ASSERT_EQ(returns.size(), 2u) << k.what;
        EXPECT_EQ(returns[0].OrderStatus, OrderStatus::Unknown) << k.what;
        EXPECT_EQ(returns[1].OrderSubmitStatus, OrderSubmitStatus::InsertRejected) << k.what;
        EXPECT_EQ(Platform::GbkToUtf8(returns[1].StatusMsg), k.status) << k.what;
    }
    broker->SetExchangeStatus("SHFE", InstrumentStatus::NoTrading);
    ASSERT_TRUE(c.rec.WaitFor([](const std::vector<Event>& ev) {
        for (const Event& e : ev)
            if (e.name == "OnRtnInstrumentStatus" && e.As<CThostFtdcInstrumentStatusField>().InstrumentStatus == InstrumentStatus::NoTrading)
                return true;
        return false;
    }));
    std::string closed = Send(c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3800, 1});
    ASSERT_TRUE(WaitStatus(c, closed, OrderStatus::Canceled));
    // Its hours off, the broker does not know when the exchange opens again.
    EXPECT_EQ(Platform::GbkToUtf8(OrderReturns(c, closed).back().StatusMsg), "已撤单报单被拒绝SHFE:rb 当前不在交易时段");
    // Only money of the one resting order stays frozen.
    EXPECT_NEAR(Funds(c).FrozenMargin, 3700 * 10 * 0.10, kEps);
}

TEST_F(TradingTest, ClosingHoldsThePositionUntilTheCloseOrderEnds) {
    TraderClient& c = *client;
    Sim::Testing::SetQuote(*broker, "m2405", 3300, 3299, 50, 3301, 50);
    std::string open = Send(c, {"m2405", Direction::Buy, OffsetFlag::Open, 3301, 3});
    ASSERT_TRUE(WaitStatus(c, open, OrderStatus::AllTraded));
    // A close of 2 rests; only 1 more lot can be closed meanwhile.
    std::string close = Send(c, {"m2405", Direction::Sell, OffsetFlag::Close, 3400, 2});
    ASSERT_TRUE(WaitStatus(c, close, OrderStatus::NoTradeQueueing));
    int id = c.NextId() + 100;
    auto f = InputOrder({"m2405", Direction::Sell, OffsetFlag::Close, 3400, 2}, std::to_string(id));
    c.api->ReqOrderInsert(&f, id);
    auto rsp = c.rec.Answer("OnRspOrderInsert", id);
    ASSERT_EQ(rsp.size(), 1u);
    EXPECT_EQ(rsp[0].ErrorId(), 30);
    // DCE closes at the close rate and books the close profit against the open price.
    Sim::Testing::SetQuote(*broker, "m2405", 3400, 3400, 50, 3401, 50);
    ASSERT_TRUE(WaitStatus(c, close, OrderStatus::AllTraded));
    auto funds = Funds(c);
    EXPECT_NEAR(funds.CloseProfit, (3400 - 3301) * 2 * 10, kEps);
    EXPECT_NEAR(funds.Commission, 3 * 1.5 + 2 * 1.5, kEps);
    auto positions = Positions(c);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].Position, 1);
    EXPECT_EQ(positions[0].CloseVolume, 2);
}

// The test facility: chosen requests get a general error, a refusal in their own answer,
// or are lost with the connection before or after the broker took them.
TEST_F(TradingTest, ArmedFaultsMeetTheChosenRequestsOnly) {
    TraderClient& c = *client;
    Sim::Testing::BrokerFaults faults(*broker);
    Sim::Testing::RequestFault rspError;
    rspError.errorText = "CTP:查询未就绪,请稍后重试";
    faults.InjectRequestFault(Wire::Msg::ReqQryInvestor, rspError);
    CThostFtdcQryInvestorField investor{};
    ASSERT_EQ(c.api->ReqQryInvestor(&investor, 801), 0);
    auto answer = c.rec.Answer("OnRspError", 801);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].ErrorId(), 90);
    EXPECT_EQ(answer[0].ErrorText(), "CTP:查询未就绪,请稍后重试");
    EXPECT_EQ(c.rec.Count("OnRspQryInvestor"), 0u);
    // Armed once: the next one is served.
    EXPECT_EQ(c.Ask("OnRspQryInvestor", [&](int id) { return c.api->ReqQryInvestor(&investor, id); })[0].ErrorId(), 0);

    Sim::Testing::RequestFault refusal;
    refusal.kind = Sim::Testing::RequestFault::Kind::Refusal;
    refusal.errorId = 9;
    refusal.errorText = "CTP:无此权限";
    faults.InjectRequestFault(Wire::Msg::ReqQryTradingAccount, refusal, 2);
    for (int i = 0; i < 2; ++i) {
        CThostFtdcQryTradingAccountField account{};
        auto refused = c.Ask("OnRspQryTradingAccount", [&](int id) { return c.api->ReqQryTradingAccount(&account, id); });
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0].ErrorText(), "CTP:无此权限");
    }

    // Lost on the way: the broker never knew the order. Lost on the way back: the broker
    // has it, the client heard nothing before the connection dropped.
    Sim::Testing::RequestFault lost;
    lost.kind = Sim::Testing::RequestFault::Kind::LostBefore;
    faults.InjectRequestFault(Wire::Msg::ReqOrderInsert, lost);
    const std::string never = Send(c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3790, 1});
    ASSERT_TRUE(c.rec.WaitCount("OnFrontDisconnected", 1));
    ASSERT_TRUE(c.WaitConnected(2));
    ASSERT_EQ(c.Login().ErrorId(), 0);
    lost.kind = Sim::Testing::RequestFault::Kind::LostAfter;
    faults.InjectRequestFault(Wire::Msg::ReqOrderInsert, lost);
    const std::string taken = Send(c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3791, 1});
    ASSERT_TRUE(c.rec.WaitCount("OnFrontDisconnected", 2));
    EXPECT_TRUE(OrderReturns(c, never).empty());
    EXPECT_TRUE(OrderReturns(c, taken).empty());
    ASSERT_TRUE(c.WaitConnected(3));
    ASSERT_EQ(c.Login().ErrorId(), 0);
    CThostFtdcQryOrderField query{};
    const auto orders = c.Ask("OnRspQryOrder", [&](int id) { return c.api->ReqQryOrder(&query, id); });
    std::vector<std::string> known;
    for (const auto& o : Fields<CThostFtdcOrderField>(orders)) known.push_back(o.OrderRef);
    EXPECT_EQ(known, std::vector<std::string>{taken});
}
