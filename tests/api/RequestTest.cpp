// The request side: request ids and askers, the error report, connecting the two API
// objects, the login, query and password requests with the fields they fill, queries
// that wait for the API's query slot, and ids that wrap below the order numbers.
#include "GatewayFixture.h"

#include "platform/TextCodec.h"

using namespace TradeApi;
using namespace VxDataType;

namespace ApiTest {
namespace {

using Fronts = boost::tuple<std::vector<std::string>, std::vector<std::string>>;

// Two kinds of failure share one report here: a call made with no API object gives code 10002, an
// argument the gateway will not pass on gives 10001. The topic carries the asker's ReqID, 30005
// and then 30006, which is how the report finds the one who asked. Listeners are set before the
// requests, and Settle runs before the recorder is read.
TEST_F(GatewayTest, ErrorsReachTheAskerWithItsItems) {
    ListenError("ReqUserLogin");
    ListenError("ReqQueryMaxOrderVolume");
    Request("ReqUserLogin", CVxParam(), 30005);  // no API object yet
    Settle();
    auto errors = recorder.With("CThostApiGatewayError", "ReqUserLogin");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].topic.items().count(Item("ReqID", "", 30005)));
    EXPECT_TRUE(errors[0].topic.items().count(Item("_AgentName", "CThostApiGateway")));
    // Failures have a key of their own, CThostApiGatewayError. If the topic carried the plain key
    // as well, a listener for answers would receive failures too.
    EXPECT_FALSE(errors[0].topic.HasKey("CThostApiGateway"));
    EXPECT_EQ(MessageOf(errors[0]).text, "调用API出错");
    EXPECT_EQ(MessageOf(errors[0]).code, 10002);
    EXPECT_TRUE(MessageOf(errors[0]).title.empty());

    Connect();
    // Offset flag 5 is what gets this refused: the same instrument, direction and hedge flag go
    // through with offset flag 3 in QueriesFillTheirFields.
    Request("ReqQueryMaxOrderVolume",
            CVxParam(boost::make_tuple(CVxTypeInstrumentID("rb1205"), CVxEnumDirection(2), CVxEnumOffsetFlag(5),
                                       CVxEnumHedgeFlag('1'))),
            30006);
    Settle();
    errors = recorder.With("CThostApiGatewayError", "ReqQueryMaxOrderVolume");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(MessageOf(errors[0]).code, 10001);
    EXPECT_EQ(MessageOf(errors[0]).text, "非法参数类型");
    EXPECT_TRUE(errors[0].topic.items().count(Item("ReqID", "", 30006)));
    // The refusal comes before the API is called. A refusal by the API itself would leave an entry
    // in the journal.
    EXPECT_EQ(TraderJournal().Count("ReqQueryMaxOrderVolume"), 0);

    // The first id went to the failed login, the second to the refusal: a refused
    // request still takes one.
    Request("ReqQryInvestor");
    // Ids start at 10, so the login took 10, the refused volume query 11, and this one gets 12.
    // The count is the gateway's own and runs on from before the API object was made.
    EXPECT_EQ(TraderJournal().Last("ReqQryInvestor").requestId, 12);
}

// The settlement query is sent elsewhere with a CVxTypeDate, so a std::string holding a date does
// not match it. Such a request is dropped silently: no call and no error, unlike a payload of the
// right type with a bad value, which is answered with code 10001.
TEST_F(GatewayTest, APayloadOfAnotherTypeReachesNoHandler) {
    Connect();
    ListenError("ReqQrySettlementInfo");
    Request("ReqQrySettlementInfo", CVxParam(std::string("20240105")));
    Request("ReqQryInvestor", CVxParam(42));  // any payload will do here
    Request("ReqQryTradingAccount");          // and so will none
    Settle();
    EXPECT_EQ(TraderJournal().Count("ReqQrySettlementInfo"), 0);
    EXPECT_TRUE(recorder.got.empty());
    EXPECT_EQ(TraderJournal().Count("ReqQryInvestor"), 1);
    EXPECT_EQ(TraderJournal().Count("ReqQryTradingAccount"), 1);
}

TEST_F(GatewayTest, TheApisRefusalIsReportedAsCallFailed) {
    // The refusal is set on the factory ahead of Connect, as there is no trader journal yet to set
    // it on. Tests that change a result later set it on the journal.
    factory.results["ReqQryOrder"] = -1;
    Connect();
    ListenError("ReqQryOrder");
    Request("ReqQryOrder", CVxParam(boost::make_tuple(CVxTypeInstrumentID(), CVxTypeOrderSysID())));
    Settle();
    auto errors = recorder.With("CThostApiGatewayError", "ReqQryOrder");
    ASSERT_EQ(errors.size(), 1u);
    // The asker gets the same code 10002 as when there is no API object; the -1 itself does not
    // appear as the code.
    EXPECT_EQ(MessageOf(errors[0]).code, 10002);
}

TEST_F(GatewayTest, ConnectStartsBothApis) {
    // The list of trading fronts is empty, so the trader journal has no RegisterFront, yet the
    // object is still made, subscribed and started. In both journals Init comes last, after the
    // topics or fronts have been set.
    Request("ReqConnect", CVxParam(Fronts({}, {"tcp://a:1", "udp://b:2"})));
    EXPECT_EQ(TraderJournal().Names(),
              (std::vector<std::string>{"SubscribePrivateTopic", "SubscribePublicTopic", "Init"}));
    EXPECT_EQ(TraderJournal().Last("SubscribePrivateTopic").requestId, 0);  // restart
    EXPECT_EQ(MdJournal().Names(), (std::vector<std::string>{"RegisterFront", "RegisterFront", "Init"}));
    // The udp front is the second of the two, so looking at the first front alone would not be
    // enough to set this.
    EXPECT_TRUE(MdJournal().udp);
    EXPECT_TRUE(gateway->IsTraderInited());
    EXPECT_TRUE(gateway->IsMdInited());
}

// The choice is made once from the first trading front and applied to both objects. The
// market-data front is never localhost in these cases, so its own address cannot be what sets the
// flag there.
TEST_F(GatewayTest, AFirstTradingFrontAtLocalhostAsksBothApisOfTheAlternativeLibrary) {
    struct Case {
        std::vector<std::string> tradeFronts;
        bool useLibrary;
    };
    // The third and fifth rows hold the same two addresses in opposite order and expect opposite
    // results, which pins the choice to the first place in the list. The empty list checks that a
    // missing first front counts as no.
    const Case cases[] = {
        {{"tcp://localhost:41205"}, true},
        {{"tcp://LOCALHOST:41205"}, false},                      // letter case counts
        {{"tcp://127.0.0.1:41205", "tcp://localhost:41205"}, false},  // only the first front counts
        {{}, false},
        {{"tcp://localhost:41205", "tcp://127.0.0.1:41205"}, true},
    };
    int port = 1;
    for (const Case& c : cases) {
        // Other fronts each time, so that both objects are made anew.
        Request("ReqConnect", CVxParam(Fronts(c.tradeFronts, {"tcp://md:" + std::to_string(port++)})));
        EXPECT_EQ(TraderJournal().useLibrary, c.useLibrary) << c.tradeFronts.size();
        EXPECT_EQ(MdJournal().useLibrary, c.useLibrary) << c.tradeFronts.size();
    }
}

// Asking again for fronts already in use must not disturb the running objects: the asker gets two
// notices, trading first, then market data. Changing one side's fronts rebuilds that side alone
// and leaves the other connected.
TEST_F(GatewayTest, ConnectingAgainOnlyReportsConnectedFronts) {
    recorder.Listen(CTopic(Item("CThostApiGateway", "FrontAlreadyConnected")));
    recorder.Listen(CTopic(Item("CThostApiGateway", "MdFrontAlreadyConnected")));
    Connect();
    // The call counts are taken after Connect, so that any further call on either object, even a
    // second Init, would show up in the comparison below.
    const auto traderCalls = TraderJournal().Calls().size();
    const auto mdCalls = MdJournal().Calls().size();
    Request("ReqConnect", CVxParam(Fronts({"tcp://127.0.0.1:41205"}, {"tcp://127.0.0.1:41213"})), 30009);
    Settle();
    ASSERT_EQ(recorder.got.size(), 2u);
    EXPECT_EQ(recorder.got[0].topic.GetValue("CThostApiGateway"), "FrontAlreadyConnected");
    EXPECT_EQ(recorder.got[1].topic.GetValue("CThostApiGateway"), "MdFrontAlreadyConnected");
    EXPECT_TRUE(recorder.got[0].topic.items().count(Item("ReqID", "", 30009)));
    EXPECT_EQ(TraderJournal().Calls().size(), traderCalls);
    EXPECT_EQ(MdJournal().Calls().size(), mdCalls);

    // Other market-data fronts replace only the market-data object.
    Request("ReqConnect", CVxParam(Fronts({"tcp://127.0.0.1:41205"}, {"tcp://127.0.0.1:51213"})));
    Settle();
    // The factory holds one journal for each object made, so one trader journal and two
    // market-data journals mean that just the market-data object was replaced.
    EXPECT_EQ(factory.traderJournals.size(), 1u);
    EXPECT_EQ(factory.mdJournals.size(), 2u);
    EXPECT_EQ(MdJournal().Last("RegisterFront").field, "tcp://127.0.0.1:51213");
    // The new object has not reported a connection yet, so the flag left by the old one must not
    // survive the replacement.
    EXPECT_FALSE(gateway->IsMdConnected());
    EXPECT_TRUE(gateway->IsTraderConnected());
}

// Both logins are filled from the same SetLoginInfo call, but not with the same fields: the
// one-time password goes to trading alone, the product info to market data alone.
TEST_F(GatewayTest, LoginFieldsAreCutToTheirSize) {
    Connect();
    gateway->SetLoginInfo("9999", "12345678901234567890", "pass", "otp123");
    Request("ReqUserLogin");
    Request("ReqMdUserLogin");
    const auto trader = TraderJournal().Last("ReqUserLogin").As<CThostFtdcReqUserLoginField>();
    // The user id of 20 characters is cut to 15, which leaves room for the terminating zero in the
    // field. An uncut copy would run into the fields behind it.
    EXPECT_STREQ(trader.UserID, "123456789012345");
    EXPECT_STREQ(trader.BrokerID, "9999");
    EXPECT_STREQ(trader.Password, "pass");
    EXPECT_STREQ(trader.OneTimePassword, "otp123");
    EXPECT_STREQ(trader.UserProductInfo, "");
    const auto md = MdJournal().Last("ReqUserLogin").As<CThostFtdcReqUserLoginField>();
    EXPECT_STREQ(md.UserProductInfo, "Vx v8120");
    EXPECT_STREQ(md.OneTimePassword, "");
    EXPECT_STREQ(md.Password, "pass");
}

// Each request is read back from the journal as the struct the API received. The expected investor
// 00001 and broker 9999 come from Login, so it has to run before the queries.
TEST_F(GatewayTest, QueriesFillTheirFields) {
    Connect();
    Login();
    Request("ReqQryOrder", CVxParam(boost::make_tuple(CVxTypeInstrumentID("x"), CVxTypeOrderSysID("1"))));
    const auto order = TraderJournal().Last("ReqQryOrder").As<CThostFtdcQryOrderField>();
    EXPECT_STREQ(order.InvestorID, "00001");
    // The order query leaves the broker empty although it is known after Login; the
    // trading-parameter query below does send it.
    EXPECT_STREQ(order.BrokerID, "");

    Request("ReqQryBrokerTradingParams");
    EXPECT_STREQ(TraderJournal().Last("ReqQryBrokerTradingParams").As<CThostFtdcQryBrokerTradingParamsField>().BrokerID,
                 "9999");

    // An empty date is a valid argument and goes out as an empty TradingDay, whereas a payload of
    // another type would not be sent at all.
    Request("ReqQrySettlementInfo", CVxParam(CVxTypeDate()));
    EXPECT_STREQ(TraderJournal().Last("ReqQrySettlementInfo").As<CThostFtdcQrySettlementInfoField>().TradingDay, "");
    Request("ReqQrySettlementInfo", CVxParam(CVxTypeDate("20240104")));
    EXPECT_STREQ(TraderJournal().Last("ReqQrySettlementInfo").As<CThostFtdcQrySettlementInfoField>().TradingDay,
                 "20240104");

    // The instrument is accepted but not passed on, so the answer is not narrowed to rb1205. A
    // caller who wants one instrument has to pick it out of the list.
    Request("ReqQryInvestorPosition", CVxParam(CVxTypeInstrumentID("rb1205")));
    EXPECT_STREQ(TraderJournal().Last("ReqQryInvestorPosition").As<CThostFtdcQryInvestorPositionField>().InstrumentID,
                 "");
    Request("ReqQryInvestorPositionDetail", CVxParam(CVxTypeInstrumentID("rb1205")));
    // Here the request topic and the API call have different names. The journal knows the call, so
    // counting the topic's name would give 0.
    EXPECT_EQ(TraderJournal().Count("ReqQueryInvestorOpenPosition"), 1);
    Request("ReqQryInvestorPositionCombineDetail", CVxParam(CVxTypeInstrumentID()));
    EXPECT_EQ(TraderJournal().Count("ReqQueryInvestorOpenCombinePosition"), 1);

    // A hedge flag of '3' goes through as it is, while 0, the unset value, is sent as '3'. Both
    // rounds therefore expect the same field.
    for (int hedge : {int('3'), 0}) {
        Request("ReqQryInstrumentMarginRate",
                CVxParam(boost::make_tuple(CVxTypeInstrumentID("rb1205"), CVxEnumHedgeFlag(hedge))));
        const auto rate = TraderJournal().Last("ReqQryInstrumentMarginRate").As<CThostFtdcQryInstrumentMarginRateField>();
        EXPECT_EQ(rate.HedgeFlag, '3');
        EXPECT_STREQ(rate.InstrumentID, "rb1205");
    }

    Request("ReqQueryMaxOrderVolume",
            CVxParam(boost::make_tuple(CVxTypeInstrumentID("rb1205"), CVxEnumDirection(2), CVxEnumOffsetFlag(3),
                                       CVxEnumHedgeFlag('1'))));
    const auto max = TraderJournal().Last("ReqQueryMaxOrderVolume").As<CThostFtdcQueryMaxOrderVolumeField>();
    // Direction 2 is sent as '1', but offset flag 3 as '3' and hedge flag '1' unchanged. The three
    // enums are translated separately, so one conversion cannot stand in for another.
    EXPECT_EQ(max.Direction, '1');
    EXPECT_EQ(max.OffsetFlag, '3');
    EXPECT_EQ(max.HedgeFlag, '1');
}

// The user password is changed under the login's user id, the account password under the investor
// id. The two ids and the password pairs differ, so a value put into the wrong struct is noticed.
TEST_F(GatewayTest, PasswordsGoToTheirOwnFields) {
    Connect();
    gateway->SetLoginInfo("9999", "user0001", "old", "");
    // The investor id is set by hand because this test does not log in. With Login it would not be
    // inv0001.
    gateway->m_InvestorID = "inv0001";
    Request("ReqUserPasswordUpdate", CVxParam(boost::make_tuple(CVxTypePassword("old"), CVxTypePassword("new"))));
    Request("ReqTradingAccountPasswordUpdate",
            CVxParam(boost::make_tuple(CVxTypePassword("fund1"), CVxTypePassword("fund2"))));
    const auto user = TraderJournal().Last("ReqUserPasswordUpdate").As<CThostFtdcUserPasswordUpdateField>();
    EXPECT_STREQ(user.UserID, "user0001");
    EXPECT_STREQ(user.NewPassword, "new");
    const auto account =
        TraderJournal().Last("ReqTradingAccountPasswordUpdate").As<CThostFtdcTradingAccountPasswordUpdateField>();
    EXPECT_STREQ(account.AccountID, "inv0001");
    EXPECT_STREQ(account.OldPassword, "fund1");
}

// Three states of one query: before the login it is refused, after the login but without an
// instrument it is refused with code 10001, and with both it is sent. The journal count stays 0
// until the last step.
TEST_F(GatewayTest, RateQueriesBeforeTheLoginAreRefusedToTheAsker) {
    Connect();
    ListenError("ReqQryInstrumentCommissionRate");
    Request("ReqQryInstrumentCommissionRate", CVxParam(CVxTypeInstrumentID("rb1205")), 30011);
    Settle();
    EXPECT_EQ(TraderJournal().Count("ReqQryInstrumentCommissionRate"), 0);
    auto errors = recorder.With("CThostApiGatewayError", "ReqQryInstrumentCommissionRate");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].topic.items().count(Item("ReqID", "", 30011)));

    Login();
    Request("ReqQryInstrumentCommissionRate", CVxParam(CVxTypeInstrumentID()), 30012);  // no instrument
    Settle();
    errors = recorder.With("CThostApiGatewayError", "ReqQryInstrumentCommissionRate");
    // The recorder is not cleared in between, so the first refusal is still there and the new one
    // is at index 1.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(MessageOf(errors[1]).code, 10001);
    EXPECT_EQ(TraderJournal().Count("ReqQryInstrumentCommissionRate"), 0);
    Request("ReqQryInstrumentCommissionRate", CVxParam(CVxTypeInstrumentID("rb1205")));
    EXPECT_EQ(TraderJournal().Count("ReqQryInstrumentCommissionRate"), 1);
}

// The statement confirmed while the trading front is not logged in (lost, or logging in
// again): nothing is sent, and the asker hears that the line is down and that the
// statement is still to be confirmed, not only that the call failed.
TEST_F(GatewayTest, AConfirmationWhileTheTradingFrontIsDownSaysTheStatementIsStillUnconfirmed) {
    // Connect without Login gives the state wanted here: an API object exists, but the trading
    // front is not logged in.
    Connect();
    ListenError("ReqSettlementInfoConfirm");
    Request("ReqSettlementInfoConfirm", CVxParam(), 30021);
    Settle();
    EXPECT_EQ(TraderJournal().Count("ReqSettlementInfoConfirm"), 0);
    auto errors = recorder.With("CThostApiGatewayError", "ReqSettlementInfoConfirm");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].topic.items().count(Item("ReqID", "", 30021)));
    EXPECT_EQ(MessageOf(errors[0]).text,
              "交易服务器连接中断, 结算单确认未发出, 结算单仍未确认: 连接恢复后将再次显示结算单, 请再确认");

    Login();
    Request("ReqSettlementInfoConfirm", CVxParam(), 30022);
    Settle();
    EXPECT_EQ(TraderJournal().Count("ReqSettlementInfoConfirm"), 1);
    // Still the one error from before the login: the second confirmation was sent and added none.
    EXPECT_EQ(recorder.With("CThostApiGatewayError", "ReqSettlementInfoConfirm").size(), 1u);
}

// One ReqQryNotice request makes two API calls, ReqQryTradingNotice and then ReqQryNotice. The
// first takes the query slot, so the second has to be kept and sent again once the slot is free.
TEST_F(GatewayTest, TwoRequestTopicsWaitForTheQuerySlot) {
    // The front takes one query at a time: the second query of a topic waits for the
    // first one's answer instead of failing.
    Connect();
    ListenError("ReqQryNotice");
    Listen("OnRspQryNotice");
    // This result means "not now" and makes the gateway keep the query. A plain -1 would be
    // reported to the asker as a failed call.
    TraderJournal().results["ReqQryNotice"] = TradeApi::kTooManyPending;
    Request("ReqQryNotice");
    Settle();
    const int tradingId = TraderJournal().Last("ReqQryTradingNotice").requestId;
    EXPECT_EQ(TraderJournal().Count("ReqQryNotice"), 1);  // tried, refused for now
    // Each of the two calls takes an id of its own, in the order in which they are made.
    EXPECT_EQ(TraderJournal().Last("ReqQryNotice").requestId, tradingId + 1);
    EXPECT_TRUE(recorder.got.empty());

    // The API has to accept again before the answer below arrives, since that answer is what sets
    // off the second try.
    TraderJournal().results["ReqQryNotice"] = 0;
    // An answer without a record still frees the slot, because its last flag is true.
    Trader([=](auto& spi) { spi.OnRspQryTradingNotice(nullptr, nullptr, tradingId, true); });
    Settle();
    EXPECT_EQ(TraderJournal().Count("ReqQryNotice"), 2);
    // The id is read again after the second try, as the answer must carry the id of the call that
    // was accepted.
    const int noticeId = TraderJournal().Last("ReqQryNotice").requestId;
    Trader([=](auto& spi) {
        CThostFtdcNoticeField notice{};
        std::strcpy(notice.Content, "hello");
        spi.OnRspQryNotice(&notice, nullptr, noticeId, true);
    });
    Settle();
    auto answers = recorder.With("CThostApiGateway", "OnRspQryNotice");
    ASSERT_EQ(answers.size(), 1u);
    // 30001 is the asker that Request uses when the test names none. It has to survive the wait
    // and the second try.
    EXPECT_TRUE(answers[0].topic.items().count(Item("ReqID", "", 30001)));
    EXPECT_TRUE(recorder.With("CThostApiGatewayError", "ReqQryNotice").empty());
}

// The order query has been sent and awaits its answer; the trade query is held back for the slot.
// When the line drops neither can be answered, so each must be reported to its own asker instead
// of staying open for ever.
TEST_F(GatewayTest, WaitingQueriesFailWhenTheConnectionIsLost) {
    Connect();
    ListenError("ReqQryOrder");
    ListenError("ReqQryTrade");
    TraderJournal().results["ReqQryTrade"] = TradeApi::kTooManyPending;
    Request("ReqQryOrder", CVxParam(boost::make_tuple(CVxTypeInstrumentID(), CVxTypeOrderSysID())), 30021);
    Request("ReqQryAllTrade", CVxParam(), 30022);
    Trader([](auto& spi) { spi.OnFrontDisconnected(0x1001); });
    Settle();
    auto order = recorder.With("CThostApiGatewayError", "ReqQryOrder");
    // The error bears the name of the API call, ReqQryTrade, not of the topic ReqQryAllTrade that
    // was requested.
    auto trade = recorder.With("CThostApiGatewayError", "ReqQryTrade");
    ASSERT_EQ(order.size(), 1u);
    ASSERT_EQ(trade.size(), 1u);
    EXPECT_TRUE(order[0].topic.items().count(Item("ReqID", "", 30021)));
    EXPECT_TRUE(trade[0].topic.items().count(Item("ReqID", "", 30022)));
    EXPECT_EQ(MessageOf(order[0]).code, 10002);
}

// Request ids run from 10 to 0x3FFF and then start over. An id whose answer is still awaited must
// be passed over, or one answer would match two askers.
TEST_F(GatewayTest, RequestIdsWrapBelowTheOrderNumbersAndSkipPendingOnes) {
    Connect();
    Request("ReqQryInvestor");  // stays pending with id 10
    EXPECT_EQ(TraderJournal().Last("ReqQryInvestor").requestId, 10);
    TraderJournal().results["ReqQryInvestor"] = -1;  // refused: the id is free again
    // Ids 11 to 16383 are used up one by one, each freed at once by the refusal. A result of
    // kTooManyPending would not do, as it keeps requests waiting.
    for (int id = 11; id < 0x4000; ++id) Request("ReqQryInvestor");
    EXPECT_EQ(TraderJournal().Last("ReqQryInvestor").requestId, 0x3FFF);
    TraderJournal().results["ReqQryInvestor"] = 0;
    Request("ReqQryInvestor");
    // After 0x3FFF the count returns to 10, which the very first query still holds, so 11 is the
    // next free one.
    EXPECT_EQ(TraderJournal().Last("ReqQryInvestor").requestId, 11);
    Settle();
}

}  // namespace
}  // namespace ApiTest
