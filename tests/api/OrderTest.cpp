// The order path and order returns: what an insertion and a cancel send, which asker
// hears of every later event of the order, requests that cannot be issued, and the ids
// given to orders of other terminals and earlier runs.
#include "GatewayFixture.h"
#include <chrono>
#include <string>

#include "api/OrderPace.h"

using namespace TradeApi;
using namespace VxDataType;

namespace ApiTest {
namespace {

class Orders : public GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        Connect();
        Login(7, 3);
    }
    // The core's request topic as its order service passes it on.
    static CTopic Asker(int tid) {
        return Dispatcher::set_of(Item("CORE_TRADING", "ReqOrderAction", static_cast<int>(0x80000000)),
                                  Item("TID", "", tid), Item("_AgentName", "Strategy"));
    }
    CVxStructOrder Request(std::uint32_t id, int action = CVxEnumOrderAction::Insert) {
        CVxStructOrder order;
        order.UniqueID = id;
        order.SessionID = gateway->m_SessionID;
        order.Action = action;
        order.ParkedStatus = CVxEnumParkedStatus::Sent;
        order.InstrumentID = "rb1205";
        order.PriceType = CVxEnumOrderPriceType::LimitPrice;
        order.Price = CVxDescriptorPrice(CVxTypePrice(4000));
        order.Volume = CVxDescriptorVolume(CVxTypeVolume(2));
        return order;
    }
    static CThostFtdcOrderField Field(const char* ref, int session, const char* localId, const char* productInfo = "") {
        CThostFtdcOrderField f{};
        std::strcpy(f.InstrumentID, "rb1205");
        std::strcpy(f.ExchangeID, "SHFE");
        std::strcpy(f.OrderRef, ref);
        std::strcpy(f.OrderLocalID, localId);
        std::strcpy(f.TraderID, localId[0] ? "T1" : "");
        std::strcpy(f.UserProductInfo, productInfo);
        f.SessionID = session;
        f.FrontID = 3;
        f.OrderStatus = '3';
        f.OrderSubmitStatus = '3';
        f.VolumeTotalOriginal = 2;
        return f;
    }
    void Return(const CThostFtdcOrderField& f) {
        Trader([f](auto& spi) {
            CThostFtdcOrderField copy = f;
            spi.OnRtnOrder(&copy);
        });
        Settle();
    }
    std::uint32_t LastId() const { return core.orders.back().order.UniqueID.value; }
};

TEST_F(Orders, AnInsertCarriesItsNumberAndEveryReturnReachesItsAsker) {
    gateway->ReqOrderInsertOrAction(Asker(5), Request(16385));
    const ApiCall sent = TraderJournal().Last("ReqOrderInsert");
    EXPECT_EQ(sent.requestId, 16385);
    const auto field = sent.As<CThostFtdcInputOrderField>();
    EXPECT_EQ(field.RequestID, 16385);
    EXPECT_STREQ(field.OrderRef, "16385");
    EXPECT_STREQ(field.BrokerID, "9999");
    EXPECT_STREQ(field.InvestorID, "00001");

    Return(Field("16385", 7, "  1"));
    Return(Field("16385", 7, "  1"));
    ASSERT_EQ(core.orders.size(), 2u);
    for (const auto& handed : core.orders) {
        EXPECT_TRUE(handed.topic.items().count(Item("TID", "", 5)));
        EXPECT_TRUE(handed.topic.items().count(Item("CThostApiGateway", "OnRtnOrder")));
        EXPECT_FALSE(handed.topic.HasKey("CORE_TRADING"));
        EXPECT_FALSE(handed.topic.HasKey("_AgentName"));
        EXPECT_EQ(handed.order.UniqueID.value, 16385u);
        EXPECT_EQ(handed.order.Action.code, CVxEnumOrderAction::Insert);  // kept from the request
        EXPECT_EQ(handed.order.ParkedStatus.code, CVxEnumParkedStatus::Sent);
    }
}

TEST_F(Orders, AnInsertThatCannotBeIssuedComesBackRejected) {
    ListenError("ReqOrderInsert");
    TraderJournal().results["ReqOrderInsert"] = -1;
    gateway->ReqOrderInsertOrAction(Asker(5), Request(16385));
    Settle();
    auto errors = recorder.With("CThostApiGatewayError", "ReqOrderInsert");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(MessageOf(errors[0]).code, 10002);
    ASSERT_EQ(core.orders.size(), 1u);
    const auto& handed = core.orders[0];
    EXPECT_TRUE(handed.topic.items().count(Item("TID", "", 5)));
    EXPECT_EQ(handed.order.SubmitStatus.code, CVxEnumOrderSubmitStatus::InsertRejected);
    EXPECT_EQ(handed.order.StatusMsg.code, 10002);
    EXPECT_EQ(handed.order.StatusMsg.text, "调用API出错");
    EXPECT_TRUE(handed.order.IsFailed());
}

// The API's flow control refuses at the call: the order or cancel comes back refused,
// saying why it was not sent.
TEST_F(Orders, AnOrderOrACancelTheFlowControlRefusesComesBackNamingTheCause) {
    struct Case {
        int result;
        const char* order;
        const char* cancel;
    } cases[] = {
        {TradeApi::kTooManyPending, "未处理请求超过许可数, 报单未发出", "未处理请求超过许可数, 撤单未发出"},
        {TradeApi::kTooManyPerSecond, "发送请求过快, 报单未发出", "发送请求过快, 撤单未发出"},
    };
    unsigned next = 16390;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.result);
        TraderJournal().results["ReqOrderInsert"] = k.result;
        TraderJournal().results["ReqOrderAction"] = k.result;
        core.orders.clear();
        gateway->ReqOrderInsertOrAction(Asker(5), Request(next));
        gateway->ReqOrderInsertOrAction(Asker(6), Request(next - 5, CVxEnumOrderAction::Cancel));
        next += 1;
        Settle();
        ASSERT_EQ(core.orders.size(), 2u);
        for (const auto& handed : core.orders) EXPECT_TRUE(handed.order.IsFailed()) << handed.order.StatusMsg.text;
        EXPECT_EQ(core.orders[0].order.StatusMsg.text, k.order);
        EXPECT_EQ(core.orders[1].order.StatusMsg.text, k.cancel);
    }
}

// What the terminal sends on its own waits for its turn where the flow control refuses it
// for the pace, and goes out in the order it was asked for once the API takes it again;
// nothing of it is refused. The order the trader types meanwhile goes out at once, and
// its refusal for the pace is told.
TEST_F(Orders, RequestsSentInTurnWaitForThePaceAndGoOutInOrderWhileATypedOrderIsToldOfIt) {
    TraderJournal().results["ReqOrderAction"] = TradeApi::kTooManyPerSecond;
    TraderJournal().results["ReqOrderInsert"] = TradeApi::kTooManyPending;
    gateway->ReqOrderInsertOrAction(Asker(5), Request(16301, CVxEnumOrderAction::Cancel), true);
    gateway->ReqOrderInsertOrAction(Asker(5), Request(16302, CVxEnumOrderAction::Cancel), true);
    gateway->ReqOrderInsertOrAction(Asker(6), Request(16390), true);
    gateway->ReqOrderInsertOrAction(Asker(5), Request(16303, CVxEnumOrderAction::Cancel), true);
    Settle();
    EXPECT_TRUE(core.orders.empty()) << core.orders.front().order.StatusMsg.text;
    EXPECT_EQ(gateway->PacedRequestCount(), 4u);

    gateway->ReqOrderInsertOrAction(Asker(7), Request(16391));
    Settle();
    ASSERT_EQ(core.orders.size(), 1u);
    EXPECT_TRUE(core.orders[0].topic.items().count(Item("TID", "", 7)));
    EXPECT_EQ(core.orders[0].order.StatusMsg.text, "未处理请求超过许可数, 报单未发出");

    // The API takes requests again: the waiting ones go out, in turn.
    const std::size_t before = TraderJournal().Calls().size();
    TraderJournal().results.clear();
    Platform::PumpUntil([&] { return gateway->PacedRequestCount() == 0; }, std::chrono::seconds(5));
    Settle();
    EXPECT_EQ(core.orders.size(), 1u) << "a request that waited was refused";
    std::vector<std::string> sent;
    const std::vector<ApiCall> calls = TraderJournal().Calls();
    for (std::size_t i = before; i < calls.size(); ++i) {
        sent.push_back(calls[i].name == "ReqOrderInsert"
                           ? std::string("insert ") + calls[i].As<CThostFtdcInputOrderField>().OrderRef
                           : std::string("cancel ") + calls[i].As<CThostFtdcInputOrderActionField>().OrderRef);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"cancel 16301", "cancel 16302", "insert 16390", "cancel 16303"}));
}

// A request refused for the count of the last second is due again the moment the oldest
// request the API took within that second is a second old, to the millisecond and never
// before; a refusal for the orders in flight, or one the door cannot explain, is looked
// at again after a short pause.
TEST(OrderPace, TheNextTryIsDueTheMomentTheOldestRequestOfTheLastSecondCountsNoMore) {
    using Clock = Api::COrderPace::Clock;
    using std::chrono::microseconds;
    using std::chrono::milliseconds;
    const Clock::time_point start = Clock::time_point() + std::chrono::hours(1);
    Api::COrderPace pace;
    for (int ms : {0, 100, 200, 300, 400, 500}) pace.Taken(start + milliseconds(ms));
    const struct {
        int refusal;
        microseconds at;  // after the first request
        int wait;         // milliseconds
    } cases[] = {
        {TradeApi::kTooManyPerSecond, milliseconds(600), 400},
        {TradeApi::kTooManyPerSecond, microseconds(999'600), 1},    // rounded up, not down to 0
        {TradeApi::kTooManyPerSecond, milliseconds(1000), 100},     // the first counts no more
        {TradeApi::kTooManyPerSecond, microseconds(1'450'500), 50},
        {TradeApi::kTooManyPerSecond, milliseconds(1500), Api::COrderPace::kRetryMilliseconds},  // none counts
        {TradeApi::kTooManyPending, milliseconds(600), Api::COrderPace::kRetryMilliseconds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.count()) + " us, refusal " + std::to_string(c.refusal));
        EXPECT_EQ(pace.MillisecondsToNextTry(c.refusal, start + c.at), c.wait);
    }
    // Requests older than a second are forgotten as new ones are taken.
    pace.Taken(start + milliseconds(1350));
    EXPECT_EQ(pace.MillisecondsToNextTry(TradeApi::kTooManyPerSecond, start + milliseconds(1360)), 40);
}

// An insert held for the pace whose price the program took from the quote by a rule goes
// out at the price the quote gives when it leaves; one with a typed price goes out as typed.
TEST_F(Orders, AnInsertHeldForThePaceTakesItsRulesPriceFromTheQuoteWhenItLeaves) {
    TraderJournal().results["ReqOrderInsert"] = TradeApi::kTooManyPerSecond;
    CVxStructOrder ruled = Request(16390);
    ruled.Price.kind = CVxDescriptorPrice::DescType::Opposite;
    ruled.Price.adjustment = 2;
    gateway->ReqOrderInsertOrAction(Asker(5), ruled, true);
    gateway->ReqOrderInsertOrAction(Asker(5), Request(16391), true);
    Settle();
    ASSERT_EQ(gateway->PacedRequestCount(), 2u);

    // The market moved while they waited.
    core.quotedPrice = 3987;
    const std::size_t before = TraderJournal().Calls().size();
    TraderJournal().results.clear();
    Platform::PumpUntil([&] { return gateway->PacedRequestCount() == 0; }, std::chrono::seconds(5));
    const std::vector<ApiCall> calls = TraderJournal().Calls();
    std::vector<std::pair<std::string, double>> sent;
    for (std::size_t i = before; i < calls.size(); ++i) {
        const auto field = calls[i].As<CThostFtdcInputOrderField>();
        sent.emplace_back(field.OrderRef, field.LimitPrice);
    }
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, double>>{{"16390", 3987}, {"16391", 4000}}));
}

// Requests still waiting for their turn when the trading front is lost come back refused,
// saying so, and none goes out on the next connection.
TEST_F(Orders, RequestsWaitingForTheirTurnWhenTheFrontIsLostComeBackRefused) {
    TraderJournal().results["ReqOrderAction"] = TradeApi::kTooManyPerSecond;
    gateway->ReqOrderInsertOrAction(Asker(5), Request(16301, CVxEnumOrderAction::Cancel), true);
    gateway->ReqOrderInsertOrAction(Asker(6), Request(16390), true);
    Settle();
    ASSERT_EQ(gateway->PacedRequestCount(), 2u);
    Trader([](auto& spi) { spi.OnFrontDisconnected(0x1001); });
    Settle();
    EXPECT_EQ(gateway->PacedRequestCount(), 0u);
    ASSERT_EQ(core.orders.size(), 2u);
    EXPECT_TRUE(core.orders[0].topic.items().count(Item("TID", "", 5)));
    EXPECT_EQ(core.orders[0].order.StatusMsg.text, "交易服务器连接中断, 撤单未发出");
    EXPECT_TRUE(core.orders[1].topic.items().count(Item("TID", "", 6)));
    EXPECT_EQ(core.orders[1].order.StatusMsg.text, "交易服务器连接中断, 报单未发出");
    for (const auto& handed : core.orders) EXPECT_TRUE(handed.order.IsFailed());
    EXPECT_EQ(TraderJournal().Count("ReqOrderInsert"), 0);
}

TEST_F(Orders, WhileTheTradingFrontIsDownAnOrderAndACancelComeBackSayingSo) {
    gateway->ReqOrderInsertOrAction(Asker(5), Request(16385));
    Trader([](auto& spi) { spi.OnFrontDisconnected(0x1001); });
    Settle();
    const int inserts = TraderJournal().Count("ReqOrderInsert");
    const int cancels = TraderJournal().Count("ReqOrderAction");
    core.orders.clear();
    gateway->ReqOrderInsertOrAction(Asker(6), Request(16386));
    gateway->ReqOrderInsertOrAction(Asker(5), Request(16385, CVxEnumOrderAction::Cancel));
    Settle();
    EXPECT_EQ(TraderJournal().Count("ReqOrderInsert"), inserts);
    EXPECT_EQ(TraderJournal().Count("ReqOrderAction"), cancels);
    ASSERT_EQ(core.orders.size(), 2u);
    for (const auto& handed : core.orders) EXPECT_TRUE(handed.order.IsFailed()) << handed.order.StatusMsg.text;
    EXPECT_EQ(core.orders[0].order.StatusMsg.text, "交易服务器连接中断, 报单未发出");
    EXPECT_EQ(core.orders[1].order.StatusMsg.text, "交易服务器连接中断, 撤单未发出");
}

TEST_F(Orders, ARefusedInsertKeepsTheTimeItWasRefusedAt) {
    // The system clock, as the stamp takes it: time() reads a coarser clock that can
    // still be on the second before.
    auto now = [] {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    };
    const auto before = now();
    CVxStructOrder untestable = Request(16388);
    untestable.OrderKind = CVxEnumOrderKind::ServerCondition;  // refused here: no trigger price
    gateway->ReqOrderInsertOrAction(Asker(7), untestable);
    Settle();
    ASSERT_EQ(core.orders.size(), 1u);
    const CVxStructOrder& refused = core.orders[0].order;
    EXPECT_TRUE(refused.IsFailed());
    EXPECT_GE(refused.InsertTime.time, before);
    EXPECT_LE(refused.InsertTime.time, now());
}

TEST_F(Orders, AServerConditionalOrderGoesToTheBrokerWithItsConditionAndAnUnusableOneIsRefused) {
    ListenError("ReqOrderInsert");
    CVxStructOrder conditional = Request(16386);
    conditional.OrderKind = CVxEnumOrderKind::ServerCondition;
    conditional.ConditionPriceSource = COptionEnumPriceSelector::Last;
    conditional.ConditionCompare = CVxEnumCompareType::GreaterEqual;
    conditional.ConditionPrice = CVxTypePrice(4010.0);
    gateway->ReqOrderInsertOrAction(Asker(6), conditional);
    Settle();
    ASSERT_EQ(TraderJournal().Count("ReqOrderInsert"), 1);
    const auto sent = TraderJournal().Last("ReqOrderInsert").As<CThostFtdcInputOrderField>();
    EXPECT_EQ(sent.ContingentCondition, '6');  // the last price at or above
    EXPECT_DOUBLE_EQ(sent.StopPrice, 4010);
    EXPECT_TRUE(recorder.With("CThostApiGatewayError", "ReqOrderInsert").empty());

    // Without a trigger price the condition could never be tested: refused here.
    CVxStructOrder untestable = Request(16387);
    untestable.OrderKind = CVxEnumOrderKind::ServerCondition;
    gateway->ReqOrderInsertOrAction(Asker(7), untestable);
    Settle();
    EXPECT_EQ(TraderJournal().Count("ReqOrderInsert"), 1);
    auto errors = recorder.With("CThostApiGatewayError", "ReqOrderInsert");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(MessageOf(errors[0]).code, 10001);
    EXPECT_TRUE(errors[0].topic.items().count(Item("TID", "", 7)));
    ASSERT_EQ(core.orders.size(), 1u);
    EXPECT_EQ(core.orders[0].order.SubmitStatus.code, CVxEnumOrderSubmitStatus::InsertRejected);
    EXPECT_EQ(core.orders[0].order.StatusMsg.code, 10001);
    EXPECT_EQ(core.orders[0].order.StatusMsg.text, "非法参数类型");
}

TEST_F(Orders, ACancelBeforeTheFirstReturnNamesTheOrderByItsNumber) {
    gateway->ReqOrderInsertOrAction(Asker(5), Request(16385));
    gateway->ReqOrderInsertOrAction(Asker(8), Request(16385, CVxEnumOrderAction::Cancel));
    const ApiCall sent = TraderJournal().Last("ReqOrderAction");
    const auto action = sent.As<CThostFtdcInputOrderActionField>();
    EXPECT_STREQ(action.OrderRef, "16385");
    EXPECT_EQ(action.FrontID, 3);
    EXPECT_EQ(action.SessionID, 7);
    EXPECT_STREQ(action.ExchangeID, "SHFE");
    EXPECT_EQ(action.ActionFlag, '0');

    // Rejected: the order comes back to the canceller, cancelable again.
    Trader([id = sent.requestId](auto& spi) {
        CThostFtdcRspInfoField info = RspInfo(26, "not found");
        spi.OnRspOrderAction(nullptr, &info, id, true);
    });
    Settle();
    ASSERT_EQ(core.orders.size(), 1u);
    EXPECT_TRUE(core.orders[0].topic.items().count(Item("TID", "", 8)));
    EXPECT_EQ(core.orders[0].order.SubmitStatus.code, CVxEnumOrderSubmitStatus::CancelRejected);
    EXPECT_EQ(core.orders[0].order.StatusMsg.code, 26);
    EXPECT_EQ(core.orders[0].order.UniqueID.value, 16385u);
}

TEST_F(Orders, ACancelAfterReturnsUsesTheApisOrderRefAndItsReturnsReachTheCanceller) {
    Return(Field("12", 99, "  7"));  // another terminal's order
    const std::uint32_t id = LastId();
    CVxStructOrder cancel = core.orders.back().order;
    cancel.Action = CVxEnumOrderAction::Cancel;
    gateway->ReqOrderInsertOrAction(Asker(9), cancel);
    const auto action = TraderJournal().Last("ReqOrderAction").As<CThostFtdcInputOrderActionField>();
    EXPECT_STREQ(action.OrderRef, "12");
    EXPECT_EQ(action.SessionID, 99);
    EXPECT_EQ(action.FrontID, 3);

    CThostFtdcOrderField cancelled = Field("12", 99, "  7");
    cancelled.OrderStatus = '5';
    Return(cancelled);
    EXPECT_EQ(LastId(), id);
    EXPECT_TRUE(core.orders.back().topic.items().count(Item("TID", "", 9)));
    EXPECT_EQ(core.orders.back().order.OrderStatus.code, CVxEnumOrderStatus::Canceled);
}

TEST_F(Orders, UnmatchedAnswersAreDropped) {
    Trader([](auto& spi) {
        CThostFtdcRspInfoField info = RspInfo(26, "x");
        spi.OnRspOrderAction(nullptr, &info, 77, true);
        spi.OnRspOrderInsert(nullptr, &info, 40000, true);
        CThostFtdcRspInfoField none{};
        spi.OnRspOrderInsert(nullptr, &none, 16385, true);  // accepted: nothing to say
        CThostFtdcOrderActionField pending{};
        pending.OrderActionStatus = 'a';
        spi.OnErrRtnOrderAction(&pending, &info);
    });
    Settle();
    EXPECT_TRUE(core.orders.empty());

    gateway->ReqOrderInsertOrAction(Asker(5), Request(16385, 3));  // a modify is not sent
    EXPECT_EQ(TraderJournal().Count("ReqOrderAction"), 0);
    EXPECT_EQ(TraderJournal().Count("ReqOrderInsert"), 0);
}

TEST_F(Orders, OrdersOfOtherTerminalsGetIdsOfTheirOwn) {
    Return(Field("16390", 99, "  1"));
    EXPECT_EQ(LastId(), 16385u);  // a new group's first id
    Return(Field("16391", 99, "  2"));
    EXPECT_EQ(LastId(), 16387u);  // the same group of that terminal: the same new group
    Return(Field("5", 99, "  3"));
    EXPECT_EQ(LastId(), 32769u);  // a number below one group: a group of its own
    Return(Field("16392", 99, "  4", "Vx v8120"));
    EXPECT_EQ(LastId(), 49153u);  // one of this program's: a group of its own
    Return(Field("16390", 99, "  1"));
    EXPECT_EQ(LastId(), 16385u);  // the same order again
    for (const auto& handed : core.orders) EXPECT_FALSE(handed.topic.HasKey("TID"));
}

// Exchanges number orders afresh each trading day: after a re-login on the next day an
// order whose exchange key, session and reference repeat the old day's is a new order.
TEST_F(Orders, OnTheNextTradingDayRepeatedKeysNameNewOrders) {
    Return(Field("16390", 99, "  1"));
    const std::uint32_t oldDay = LastId();
    Return(Field("16390", 99, "  1"));
    EXPECT_EQ(LastId(), oldDay);
    Login(8, 3, "20240108");
    Return(Field("16390", 99, "  1"));
    EXPECT_NE(LastId(), oldDay);
}

TEST_F(Orders, AnOrderFirstSeenInAQueryKeepsItsId) {
    Listen("OnRspQryOrder");
    GatewayTest::Request("ReqQryOrder", CVxParam(boost::make_tuple(CVxTypeInstrumentID(), CVxTypeOrderSysID())));
    const int id = TraderJournal().Last("ReqQryOrder").requestId;
    Trader([=](auto& spi) {
        CThostFtdcOrderField f = Field("20", 99, "  5");
        spi.OnRspQryOrder(&f, nullptr, id, true);
    });
    Settle();
    auto answers = recorder.With("CThostApiGateway", "OnRspQryOrder");
    ASSERT_EQ(answers.size(), 1u);
    const auto& listed = *answers[0].param.get<std::vector<CVxStructOrder>>();
    ASSERT_EQ(listed.size(), 1u);
    Return(Field("20", 99, "  5"));
    EXPECT_EQ(LastId(), listed[0].UniqueID.value);
}

TEST_F(Orders, OrdersWithoutAnExchangeKeyAreNotMerged) {
    Return(Field("30", 99, ""));
    const std::uint32_t first = LastId();
    Return(Field("31", 99, ""));
    EXPECT_NE(LastId(), first);
    Return(Field("30", 99, "  9"));  // accepted later: still the first order
    EXPECT_EQ(LastId(), first);
}

TEST_F(Orders, ErrorReturnsKeepTheOrderRejected) {
    gateway->ReqOrderInsertOrAction(Asker(5), Request(16385));
    Trader([](auto& spi) {
        CThostFtdcInputOrderField input{};
        std::strcpy(input.OrderRef, "16385");
        CThostFtdcRspInfoField info = RspInfo(31, "no money");
        spi.OnRspOrderInsert(&input, &info, 16385, true);
        spi.OnErrRtnOrderInsert(&input, &info);
    });
    Settle();
    ASSERT_EQ(core.orders.size(), 2u);
    EXPECT_EQ(core.orders[0].order.StatusMsg.code, 31);
    EXPECT_EQ(core.orders[1].order.StatusMsg.code, 102);
    EXPECT_EQ(core.orders[1].order.StatusMsg.text, "no money");
    for (const auto& handed : core.orders) {
        EXPECT_EQ(handed.order.SubmitStatus.code, CVxEnumOrderSubmitStatus::InsertRejected);
        EXPECT_TRUE(handed.topic.items().count(Item("TID", "", 5)));
    }

    gateway->ReqOrderInsertOrAction(Asker(6), Request(16386));
    Trader([](auto& spi) {
        CThostFtdcErrorConditionalOrderField f{};
        f.RequestID = 16386;
        std::strcpy(f.ErrorMsg, "cond");
        spi.OnRtnErrorConditionalOrder(&f);
    });
    Settle();
    ASSERT_EQ(core.orders.size(), 3u);
    EXPECT_EQ(core.orders[2].order.StatusMsg.code, 103);
    EXPECT_EQ(core.orders[2].order.SubmitStatus.code, CVxEnumOrderSubmitStatus::InsertRejected);
    EXPECT_TRUE(core.orders[2].topic.items().count(Item("TID", "", 6)));
}

TEST_F(Orders, ACancelErrorReturnReachesTheCanceller) {
    gateway->ReqOrderInsertOrAction(Asker(5), Request(16385));
    Return(Field("16385", 7, "  1"));
    gateway->ReqOrderInsertOrAction(Asker(8), Request(16385, CVxEnumOrderAction::Cancel));
    Trader([](auto& spi) {
        CThostFtdcOrderActionField f{};
        std::strcpy(f.OrderLocalID, "  1");
        std::strcpy(f.TraderID, "T1");
        f.OrderActionStatus = 'c';
        std::strcpy(f.StatusMsg, "traded");
        spi.OnErrRtnOrderAction(&f, nullptr);
    });
    Settle();
    ASSERT_EQ(core.orders.size(), 2u);
    const auto& rejected = core.orders.back();
    EXPECT_TRUE(rejected.topic.items().count(Item("TID", "", 8)));
    EXPECT_EQ(rejected.order.StatusMsg.code, 101);
    EXPECT_EQ(rejected.order.StatusMsg.text, "traded");
    EXPECT_EQ(rejected.order.SubmitStatus.code, CVxEnumOrderSubmitStatus::CancelRejected);
}

}  // namespace
}  // namespace ApiTest
