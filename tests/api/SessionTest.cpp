// State kept from answers: the trading login (trading day, sessions, exchange clocks,
// account identity), password and broker parameters, and the trader API re-created
// after a lost connection with a growing delay.
#include "GatewayFixture.h"

using namespace TradeApi;
using namespace VxDataType;

namespace ApiTest {
namespace {

// Each test starts with a connected but not logged-in gateway. The helpers play the front: they
// feed answers and disconnections into the gateway's trader callbacks and settle before returning,
// so a test can check state straight away. What the gateway did is then read from its own getters,
// from the fake core, and from the journals the factory keeps for trader objects.
class Session : public GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        Connect();
    }
    // A login answer with the given exchange times.
    void LoginAt(int session, const std::string& shfe, const std::string& dce, const std::string& user = "00001",
                 const char* tradingDay = "20240105") {
        // The request goes out for real so that its id can be read back from the journal. The
        // answer must carry that id to be matched to this login.
        gateway->SetLoginInfo("9999", user, "secret", "");
        Request("ReqUserLogin");
        const int id = TraderJournal().Last("ReqUserLogin").requestId;
        Trader([=](auto& spi) {
            CThostFtdcRspUserLoginField f{};
            std::strcpy(f.TradingDay, tradingDay);
            f.SessionID = session;
            // Eight characters are exactly HH:MM:SS. The copy adds no terminator, so it relies on
            // the record being zeroed above.
            std::strncpy(f.SHFETime, shfe.c_str(), 8);
            std::strncpy(f.DCETime, dce.c_str(), 8);
            std::strcpy(f.CZCETime, "--:--:--");
            std::strcpy(f.FFEXTime, "--:--:--");
            spi.OnRspUserLogin(&f, nullptr, id, true);
        });
        Settle();
    }
    void Disconnect(int reason) {
        Trader([=](auto& spi) { spi.OnFrontDisconnected(reason); });
        Settle();
    }
    // The count includes the object made by SetUp, so 2 means one re-creation. Pumping is needed
    // because the retry runs from a delay and not inside the disconnect callback.
    bool WaitForTraderObjects(std::size_t count) {
        return Platform::PumpUntil([&] { return factory.traderJournals.size() >= count; }, std::chrono::seconds(10));
    }
};

TEST_F(Session, LoginKeepsDaySessionAndClockOffsets) {
    Listen("OnRspUserLogin");
    CVxTypeDateTime ahead;
    ahead.SetNow();
    // Ten seconds ahead of the local clock, which must come back as the DCE offset of about 10.
    // SHFE gets dashes instead of a time and must end with offset 0.
    ahead.time += 10;
    LoginAt(7, "--:--:--", ahead.Format("%H:%M:%S"));
    EXPECT_TRUE(gateway->IsTradeLoggedIn());
    EXPECT_EQ(gateway->m_TradingDay, "20240105");
    EXPECT_EQ(core.tradingDay.Format("%Y%m%d"), "20240105");
    EXPECT_EQ(gateway->m_SessionID, 7);
    EXPECT_TRUE(gateway->IsOwnSession(7));
    EXPECT_EQ(core.offsets[CVxEnumExchangeType::SHFE], 0);
    EXPECT_NEAR(core.offsets[CVxEnumExchangeType::DCE], 10, 1);  // the clock may tick in between
    EXPECT_EQ(core.broker.ToString(), "9999");
    EXPECT_EQ(core.investor.ToString(), "00001");
    // The first login already counts as a new account, so the rates are cleared once here.
    EXPECT_EQ(core.rateClears, 1);
    EXPECT_EQ(recorder.With("CThostApiGateway", "OnRspUserLogin").size(), 1u);
}

TEST_F(Session, RatesAreDroppedOnlyForAnotherAccount) {
    LoginAt(7, "--:--:--", "--:--:--");
    LoginAt(8, "--:--:--", "--:--:--");
    EXPECT_EQ(core.rateClears, 1);
    EXPECT_EQ(gateway->m_SessionID, 8);
    EXPECT_TRUE(gateway->IsOwnSession(7));  // orders of the first session still count as own
    LoginAt(9, "--:--:--", "--:--:--", "00002");
    EXPECT_EQ(core.rateClears, 2);
}

// Counters change the trading day in the evening: a re-login on the next day, or one for
// another account, has the core load it as a first log-in does; the same day goes on.
TEST_F(Session, ALoginOnAnotherTradingDayOrAccountHasTheCoreLoadItAgain) {
    LoginAt(7, "--:--:--", "--:--:--");
    LoginAt(8, "--:--:--", "--:--:--");
    // Neither the first login nor a repeat on the same day and account is recorded as a reload.
    EXPECT_TRUE(core.reloads.empty());
    LoginAt(9, "--:--:--", "--:--:--", "00001", "20240108");
    EXPECT_EQ(core.reloads, std::vector<bool>{true});
    EXPECT_EQ(core.tradingDay.Format("%Y%m%d"), "20240108");
    LoginAt(10, "--:--:--", "--:--:--", "00002", "20240108");
    // The recorded flag is true for the new day with the same account, and false for the new
    // account on the same day.
    EXPECT_EQ(core.reloads, (std::vector<bool>{true, false}));
}

TEST_F(Session, AFailedLoginChangesNothing) {
    gateway->SetLoginInfo("9999", "00001", "secret", "");
    Request("ReqUserLogin");
    const int id = TraderJournal().Last("ReqUserLogin").requestId;
    Trader([=](auto& spi) {
        CThostFtdcRspUserLoginField f{};
        // A session number is filled in on purpose: it must not be kept when the answer carries an
        // error.
        f.SessionID = 5;
        CThostFtdcRspInfoField info = RspInfo(3, "bad");
        spi.OnRspUserLogin(&f, &info, id, true);
    });
    Settle();
    EXPECT_FALSE(gateway->IsTradeLoggedIn());
    EXPECT_TRUE(gateway->SessionIDs().empty());
}

TEST_F(Session, PasswordAndBrokerParameters) {
    Login();
    Request("ReqUserPasswordUpdate", CVxParam(boost::make_tuple(CVxTypePassword("secret"), CVxTypePassword("n3w"))));
    // Both ids are taken before any answer is given, so two requests are outstanding and each
    // answer has to find its own.
    const int id = TraderJournal().Last("ReqUserPasswordUpdate").requestId;
    Request("ReqQryBrokerTradingParams");
    const int paramsId = TraderJournal().Last("ReqQryBrokerTradingParams").requestId;
    Trader([=](auto& spi) {
        // A front that says the passwords back: they are wiped in the field it came in.
        CThostFtdcUserPasswordUpdateField f{};
        std::strcpy(f.OldPassword, "secret");
        std::strcpy(f.NewPassword, "n3w");
        spi.OnRspUserPasswordUpdate(&f, nullptr, id, true);
        EXPECT_STREQ(f.OldPassword, "");
        EXPECT_STREQ(f.NewPassword, "");
        CThostFtdcBrokerTradingParamsField p{};
        p.Algorithm = '3';
        p.MarginPriceType = '1';
        // The two characters above reach the core unchanged, while this one arrives as a bool: '2'
        // becomes false.
        p.AvailIncludeCloseProfit = '2';
        spi.OnRspQryBrokerTradingParams(&p, nullptr, paramsId, true);
    });
    Settle();
    // The new password is the request's.
    EXPECT_TRUE(gateway->m_Password.Equals("n3w"));
    EXPECT_EQ(core.floatProfit, '3');
    EXPECT_EQ(core.margin, '1');
    EXPECT_FALSE(core.closeProfitAvailable);
}

TEST_F(Session, ALostTradingFrontIsReconnectedAfterAGrowingDelay) {
    Login();
    Listen("OnFrontDisconnected");
    Disconnect(4097);
    EXPECT_FALSE(gateway->IsTraderConnected());
    EXPECT_FALSE(gateway->IsTradeLoggedIn());
    // The old object is gone as soon as the front is lost. Until the retry creates another,
    // callers get null here.
    EXPECT_EQ(gateway->TraderApi(), nullptr);
    EXPECT_TRUE(gateway->IsReconnectPending());
    // The delay starts at 1 and doubles with each loss: 2 here, 4 after the second, and 1 again
    // after a successful login.
    EXPECT_EQ(gateway->ReconnectDelay(), 2.0);
    ASSERT_EQ(recorder.With("CThostApiGateway", "OnFrontDisconnected").size(), 1u);
    ASSERT_TRUE(WaitForTraderObjects(2));
    // The newest object's complete call list. The topics come before Init because the API takes
    // the resume mode only up to then, and no login is sent by itself.
    EXPECT_EQ(TraderJournal().Names(), (std::vector<std::string>{"RegisterFront", "SubscribePrivateTopic",
                                                                 "SubscribePublicTopic", "Init"}));
    EXPECT_EQ(TraderJournal().Last("SubscribePrivateTopic").requestId, 1);  // resume
    EXPECT_EQ(TraderJournal().Last("RegisterFront").field, "tcp://127.0.0.1:41205");
    EXPECT_FALSE(TraderJournal().useLibrary);
    EXPECT_TRUE(gateway->IsTraderInited());

    Disconnect(4097);  // again at once: the next try waits longer
    EXPECT_EQ(gateway->ReconnectDelay(), 4.0);
    ASSERT_TRUE(WaitForTraderObjects(3));
    Trader([](auto& spi) { spi.OnFrontConnected(); });
    Settle();
    Login(8);
    EXPECT_EQ(gateway->ReconnectDelay(), 1.0);
}

// After an outage the market-data front is back first: the trading front is tried at once
// instead of after the rest of its back-off, which stays short anyway.
TEST_F(Session, TheTradingFrontIsTriedAgainAtOnceWhenTheMarketDataFrontComesBack) {
    Login();
    for (std::size_t i = 2; i <= 3; ++i) {
        // No connection succeeds between the losses, so the delay keeps growing: 2, then 4.
        Disconnect(4097);
        ASSERT_TRUE(WaitForTraderObjects(i));
    }
    Disconnect(4097);
    EXPECT_EQ(gateway->ReconnectDelay(), 4.0);  // not 8: the back-off stays short
    ASSERT_TRUE(gateway->IsReconnectPending());
    // Counted while the retry is still waiting. The object expected below therefore comes from the
    // market-data front's return, without waiting for the timer.
    const std::size_t objects = factory.traderJournals.size();
    Md([](auto& spi) { spi.OnFrontDisconnected(4097); });
    Md([](auto& spi) { spi.OnFrontConnected(); });
    Settle();
    EXPECT_FALSE(gateway->IsReconnectPending());
    EXPECT_EQ(factory.traderJournals.size(), objects + 1);
    EXPECT_EQ(TraderJournal().Names(), (std::vector<std::string>{"RegisterFront", "SubscribePrivateTopic",
                                                                 "SubscribePublicTopic", "Init"}));
    // The early retry also resets the delay, so a further loss starts again from the short wait.
    EXPECT_EQ(gateway->ReconnectDelay(), 1.0);
    EXPECT_TRUE(gateway->IsMdConnected());
}

TEST_F(Session, AReconnectionAsksTheLibraryTheFrontsChose) {
    Request("ReqConnect", CVxParam(boost::make_tuple(std::vector<std::string>{"tcp://localhost:41205"},
                                                      std::vector<std::string>{"tcp://127.0.0.1:41213"})));
    Trader([](auto& spi) { spi.OnFrontConnected(); });
    Settle();
    Disconnect(4097);
    // Three objects: SetUp's, the one from the request above, and the reconnection's, which must
    // repeat the library choice made for the localhost front.
    ASSERT_TRUE(WaitForTraderObjects(3));
    EXPECT_TRUE(TraderJournal().useLibrary);
}

TEST_F(Session, SomeDisconnectionsKeepTheApi) {
    // Unlike 4097 in the other tests, this reason leaves the trader object in place and schedules
    // nothing.
    Disconnect(0x2004);
    EXPECT_TRUE(gateway->IsTraderConnected());
    EXPECT_FALSE(gateway->IsReconnectPending());
    EXPECT_EQ(factory.traderJournals.size(), 1u);
}

TEST_F(Session, ConnectingByHandReplacesAWaitingReconnection) {
    Disconnect(4097);
    ASSERT_TRUE(gateway->IsReconnectPending());
    Request("ReqConnect", CVxParam(boost::make_tuple(std::vector<std::string>{"tcp://127.0.0.1:41205"},
                                                      std::vector<std::string>{"tcp://127.0.0.1:41213"})));
    EXPECT_FALSE(gateway->IsReconnectPending());
    // Only the object made by hand was added; the waiting retry is cancelled and does not create a
    // second one.
    EXPECT_EQ(factory.traderJournals.size(), 2u);
    // The journal keeps the topic's resume mode in requestId. A connection by hand passes 0, where
    // an automatic reconnection passes 1 to resume.
    EXPECT_EQ(TraderJournal().Last("SubscribePrivateTopic").requestId, 0);
}

TEST_F(Session, NoTraderObjectMeansCallFailed) {
    factory.refuseTrader = true;
    Disconnect(4097);
    // The loss brings the delay to 2. Reaching 4 shows that a try ran, got no object and scheduled
    // another.
    ASSERT_TRUE(Platform::PumpUntil([&] { return gateway->ReconnectDelay() >= 4.0; }, std::chrono::seconds(10)));
    EXPECT_EQ(gateway->TraderApi(), nullptr);
    // Listening has to start before the request, or its error could be delivered unrecorded. With
    // no trader object the request must still be answered, once, with an error.
    ListenError("ReqQryInvestor");
    Request("ReqQryInvestor");
    Settle();
    ASSERT_EQ(recorder.With("CThostApiGatewayError", "ReqQryInvestor").size(), 1u);
}

}  // namespace
}  // namespace ApiTest
