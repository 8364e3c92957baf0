// Connection and login nodes, and the rate nodes: login information into the gateway,
// connection events on every live connect node, the market-data login's answers to its
// own request only (never another attempt's), rates expanded from products to
// instruments, and the paced rate questions of the manager.
#include <boost/tuple/tuple.hpp>

#include "LibraryFixture.h"
#include "api/ApiGateway.h"
#include "datatype/VxMarket.h"
#include "vxnodes/NodesAPI.h"

using namespace NodesTest;
using namespace VxDataType;

namespace {

CVxStructInstrument Instrument(const char* id, const char* product) {
    CVxStructInstrument instrument;
    instrument.InstrumentID = id;
    instrument.ProductID = product;
    return instrument;
}

using RateNodes = CoreFixture;

class ConnectNodes : public ::testing::Test {
protected:
    void TearDown() override {
        library.manager.reset();
        Pump();
    }
    Library library;
    FakeGateway gateway;
    Dispatcher::CDispatcherAgentWindow events{"Events"};
};

}  // namespace

TEST_F(RateNodes, LoginInformationGoesToTheGatewayOnlyAsAWholeTuple) {
    FireLog& log = library.NewLog();
    CVxNode* node = library.Make("API_SetLoginInfo", &log);
    CVxNodeInPin* pin = node->GetInPin("SetLoginInfo");
    CThostApiGateway& gateway = *Core().GetGateway();

    pin->Call(CTopic(), CVxParam(std::string("9999")));
    EXPECT_TRUE(log.fired.empty());
    EXPECT_EQ(gateway.m_BrokerID, "");

    pin->Call(CTopic(), CVxParam(boost::make_tuple(CVxTypeBrokerID("9999"), CVxTypeUserID("000001"),
                                                   CVxTypePassword("secret"), CVxTypePassword("654321"))));
    EXPECT_EQ(log.Pins(), std::vector<std::string>{"SetOK"});
    EXPECT_EQ(gateway.m_BrokerID, "9999");
    EXPECT_EQ(gateway.m_UserID, "000001");
    EXPECT_EQ(gateway.m_InvestorID, "000001");
    EXPECT_TRUE(gateway.m_Password.Equals("secret"));
    EXPECT_TRUE(gateway.m_OneTimePassword.Equals("654321"));

    // Empty passwords replace the stored ones.
    pin->Call(CTopic(), CVxParam(boost::make_tuple(CVxTypeBrokerID("9999"), CVxTypeUserID("000001"),
                                                   CVxTypePassword(""), CVxTypePassword(""))));
    EXPECT_EQ(log.Pins(), (std::vector<std::string>{"SetOK", "SetOK"}));
    EXPECT_TRUE(gateway.m_Password.IsEmpty());
    EXPECT_TRUE(gateway.m_OneTimePassword.IsEmpty());
}

TEST_F(ConnectNodes, ConnectSendsItsTagAndEveryLiveNodeHearsTheEvents) {
    gateway.Serve("ReqConnect");
    FireLog& first = library.NewLog();
    FireLog& second = library.NewLog();
    CVxNode* a = library.Make("API_ReqConnect", &first);
    library.Make("API_ReqConnect", &second);
    const auto fronts = boost::make_tuple(std::vector<std::string>{"tcp://t"}, std::vector<std::string>{"tcp://m"});
    a->GetInPin("ReqConnect")->Call(CTopic(), CVxParam(fronts));
    ASSERT_EQ(gateway.requests.size(), 1u);
    EXPECT_EQ(gateway.requests[0].topic.GetTID(), a->GetId());
    EXPECT_NE((gateway.requests[0].param.get<boost::tuple<std::vector<std::string>, std::vector<std::string>>>()),
              nullptr);

    for (const char* event :
         {"OnFrontConnected", "MdOnFrontConnected", "FrontAlreadyConnected", "MdFrontAlreadyConnected"})
        events.Post(CTopic(Item("CThostApiGateway", event)));
    Pump();
    const std::vector<std::string> all{"OnFrontConnected", "MdOnFrontConnected", "FrontAlreadyConnected",
                                       "MdFrontAlreadyConnected"};
    EXPECT_EQ(first.Pins(), all);
    EXPECT_EQ(second.Pins(), all);
}

TEST_F(ConnectNodes, MarketDataLoginEndsOnItsAnswerItsErrorAndARefusedSend) {
    gateway.Serve("ReqMdUserLogin");
    FireLog& log = library.NewLog();
    CVxNode* node = library.Make("API_ReqMdUserLogin", &log);
    node->GetInPin("ReqMdUserLogin")->Call(CTopic(), CVxParam());
    ASSERT_EQ(gateway.requests.size(), 1u);
    EXPECT_EQ(gateway.requests[0].topic.GetTID(), node->GetId());

    const FakeGateway::Request& request = gateway.requests[0];
    gateway.Reply(request, "MdOnRspUserLogin");
    gateway.Error(request, "MdOnRspUserLogin", "CTP:不合法的登录", 3);
    gateway.Error(request, "MdReqUserLogin", "调用API出错", 10002);
    Pump();
    EXPECT_EQ(log.Pins(), (std::vector<std::string>{"MdOnRspUserLogin", "ERROR", "ERROR"}));
    EXPECT_EQ(MessageOf(log.Last("ERROR"))->code, 10002);
}

// Two log-in attempts, one after the other: the answers to the first one's market-data
// login (its refusal arriving late, after a slow password check) reach the first node
// only, and answers nobody asked for reach neither.
TEST_F(ConnectNodes, MarketDataLoginHearsOnlyTheAnswersToItsOwnRequest) {
    gateway.Serve("ReqMdUserLogin");
    FireLog& earlierLog = library.NewLog();
    FireLog& currentLog = library.NewLog();
    CVxNode* earlier = library.Make("API_ReqMdUserLogin", &earlierLog);
    CVxNode* current = library.Make("API_ReqMdUserLogin", &currentLog);
    earlier->GetInPin("ReqMdUserLogin")->Call(CTopic(), CVxParam());
    current->GetInPin("ReqMdUserLogin")->Call(CTopic(), CVxParam());
    ASSERT_EQ(gateway.requests.size(), 2u);
    const FakeGateway::Request& stale = gateway.requests[0];
    const FakeGateway::Request& own = gateway.requests[1];
    EXPECT_EQ(stale.topic.GetTID(), earlier->GetId());
    EXPECT_EQ(own.topic.GetTID(), current->GetId());

    gateway.Error(stale, "MdOnRspUserLogin", "CTP:不合法的登录", 3);
    gateway.Error(stale, "MdReqUserLogin", "调用API出错", 10002);
    gateway.Reply(stale, "MdOnRspUserLogin");
    events.Post(CTopic(Item("CThostApiGatewayError", "MdOnRspUserLogin")), CVxParam(CVxTypeMsg("CTP:不合法的登录", 3)));
    events.Post(CTopic(Item("CThostApiGateway", "MdOnRspUserLogin")));
    Pump();
    EXPECT_EQ(currentLog.Pins(), std::vector<std::string>{});
    EXPECT_EQ(earlierLog.Pins(), (std::vector<std::string>{"ERROR", "ERROR", "MdOnRspUserLogin"}));

    gateway.Reply(own, "MdOnRspUserLogin");
    Pump();
    EXPECT_EQ(currentLog.Pins(), std::vector<std::string>{"MdOnRspUserLogin"});
    EXPECT_EQ(earlierLog.fired.size(), 3u);
}

TEST_F(RateNodes, ProductRatesAreExpandedToTheirInstruments) {
    Core().SetInstruments({Instrument("rb2410", "rb"), Instrument("rb2405", "rb"), Instrument("cu2405", "cu")});
    FireLog& margin = library.NewLog();
    FireLog& commission = library.NewLog();
    CVxNode* expandMargin = library.Make("API_Patch_ExpandMarginRate", &margin);
    CVxNode* expandCommission = library.Make("API_Patch_ExpandCommissionRate", &commission);

    CVxStructMarginRate rate;
    rate.InstrumentID = "rb";
    rate.HedgeFlag = CVxEnumHedgeFlag::Speculation;
    rate.LongMarginRatioByMoney = 0.1;
    expandMargin->GetInPin("InputMarginRate")->Call(CTopic(), CVxParam(rate));
    const auto* rates = margin.Last("OutputMarginRateVector")->get<std::vector<CVxStructMarginRate>>();
    ASSERT_NE(rates, nullptr);
    std::vector<std::pair<std::string, int>> got;
    for (const auto& r : *rates) {
        got.emplace_back(r.InstrumentID.ToString(), r.HedgeFlag.code);
        EXPECT_DOUBLE_EQ(r.LongMarginRatioByMoney.value, 0.1);
    }
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                       {"rb2405", '1'}, {"rb2405", '3'}, {"rb2410", '1'}, {"rb2410", '3'}}));

    rate.InstrumentID = "cu2405";
    expandMargin->GetInPin("InputMarginRate")->Call(CTopic(), CVxParam(rate));
    EXPECT_EQ(margin.Last("OutputMarginRateVector")->get<std::vector<CVxStructMarginRate>>()->size(), 2u);

    // Nothing of the product: an empty vector is fired all the same; a wrong type fires nothing.
    CVxStructCommissionRate fee;
    fee.InstrumentID = "zz";
    expandCommission->GetInPin("InputCommissionRate")->Call(CTopic(), CVxParam(fee));
    ASSERT_NE(commission.Last("OutputCommissionRateVector"), nullptr);
    EXPECT_TRUE(commission.Last("OutputCommissionRateVector")->get<std::vector<CVxStructCommissionRate>>()->empty());
    expandCommission->GetInPin("InputCommissionRate")->Call(CTopic(), CVxParam(rate));
    EXPECT_EQ(commission.fired.size(), 1u);
    fee.InstrumentID = "rb";
    expandCommission->GetInPin("InputCommissionRate")->Call(CTopic(), CVxParam(fee));
    EXPECT_EQ(commission.Last("OutputCommissionRateVector")->get<std::vector<CVxStructCommissionRate>>()->size(), 2u);
}

TEST_F(RateNodes, TheManagerAsksOneQuestionAtATimeAndGivesUpAfterRepeatedFailuresOfItsOwn) {
    API_Patch_FeeRateManager::SetPollSeconds(0.01);
    Core().SetInstruments({Instrument("a2405", "a"), Instrument("b2405", "b")});
    CVxStructMarginRate marginRate;
    CVxStructCommissionRate feeRate;
    Core().FindCommissionRate(feeRate, "b2405");
    Core().FindCommissionRate(feeRate, "a2405");
    Core().FindMarginRate(marginRate, "a2405", CVxEnumHedgeFlag::Speculation);

    FireLog& log = library.NewLog();
    CVxNode* manager = library.Make("API_Patch_FeeRateManager", &log);
    auto questions = [&] {
        std::vector<std::string> asked;
        for (const auto& f : log.fired) {
            if (f.pin == "ReqCommissionRate") asked.push_back("fee " + f.param.get<CVxTypeInstrumentID>()->ToString());
            if (f.pin == "ReqMarginRate") {
                const auto* q = f.param.get<boost::tuple<CVxTypeInstrumentID, CVxEnumHedgeFlag>>();
                asked.push_back("margin " + q->get<0>().ToString() + static_cast<char>(q->get<1>().code));
            }
        }
        return asked;
    };
    auto pumpFor = [](int ms) { Platform::PumpUntil([] { return false; }, std::chrono::milliseconds(ms)); };

    ASSERT_TRUE(Wait([&] { return !log.fired.empty(); }));
    pumpFor(100);  // no second question while the first waits
    EXPECT_EQ(questions(), std::vector<std::string>{"fee a2405"});

    // Its answer crosses it off and the next question follows.
    feeRate.InstrumentID = "a2405";
    manager->GetInPin("InputCommissionRatioVector")
        ->Call(CTopic(), CVxParam(std::vector<CVxStructCommissionRate>{feeRate}));
    manager->GetInPin("QueryAnswered")->Call(CTopic(), CVxParam(feeRate));
    EXPECT_EQ(Core().PendingCommissionRates().count("a2405"), 0u);
    ASSERT_TRUE(Wait([&] { return questions().size() == 2; }));
    EXPECT_EQ(questions().back(), "fee b2405");

    // Other askers' failures are not the manager's: its question still waits.
    Dispatcher::CDispatcherAgentWindow gateway("GatewayErrors");
    for (const char* error : {"OnRspQryInstrumentCommissionRate", "ReqQryInstrumentCommissionRate"})
        gateway.Post(CTopic(Item("CThostApiGatewayError", error)), CVxParam(CVxTypeMsg("Empty Field", 10000)));
    pumpFor(100);
    EXPECT_EQ(questions().size(), 2u);

    // b fails three times (an error, an answer without the rate), then a's margin rate:
    // neither is asked again.
    for (std::size_t n = 2; n <= 4; ++n) {
        ASSERT_TRUE(Wait([&] { return questions().size() == n; }));
        EXPECT_EQ(questions().back(), "fee b2405");
        if (n == 3)
            manager->GetInPin("QueryAnswered")->Call(CTopic(), CVxParam());
        else
            manager->GetInPin("QueryFailed")->Call(CTopic(), CVxParam(CVxTypeMsg("Empty Field", 10000)));
    }
    for (std::size_t n = 5; n <= 7; ++n) {
        ASSERT_TRUE(Wait([&] { return questions().size() == n; }));
        EXPECT_EQ(questions().back(), "margin a24051");
        manager->GetInPin("QueryFailed")->Call(CTopic(), CVxParam(CVxTypeMsg("请求超时", 10003)));
    }
    pumpFor(100);
    EXPECT_EQ(questions().size(), 7u);

    // A vector of rates not pending crosses nothing off and is passed on whole.
    CVxStructMarginRate other;
    other.InstrumentID = "zz";
    manager->GetInPin("InputMarginRatioVector")->Call(CTopic(), CVxParam(std::vector<CVxStructMarginRate>{other}));
    EXPECT_EQ(log.Last("OutputMarginRatioVector")->get<std::vector<CVxStructMarginRate>>()->size(), 1u);
    EXPECT_EQ(Core().PendingMarginRates().size(), 1u);

    // A new instrument list gives them their chances again.
    gateway.Post(CTopic(Item("CThostApiGateway", "OnRspQryInstrument")));
    ASSERT_TRUE(Wait([&] { return questions().size() == 8; }));
    EXPECT_EQ(questions().back(), "fee b2405");

    // Destroyed between two polls: no poll runs afterwards.
    library.manager->DestroyInstance(manager->GetId());
    const std::size_t asked = log.fired.size();
    pumpFor(100);
    EXPECT_EQ(log.fired.size(), asked);
    API_Patch_FeeRateManager::SetPollSeconds(1.0);
}

// The trading front lost while a rate is awaited: nothing is asked until the trading log-in
// that follows, however long the outage; the log-in gives a question that gave up its
// chances again, and up to three failures each time before it gives up once more.
TEST_F(RateNodes, TheManagerWaitsOutAnOutageAndAsksAgainAfterEachLogIn) {
    API_Patch_FeeRateManager::SetPollSeconds(0.01);
    Core().SetInstruments({Instrument("a2405", "a")});
    CVxStructCommissionRate feeRate;
    Core().FindCommissionRate(feeRate, "a2405");

    FireLog& log = library.NewLog();
    CVxNode* manager = library.Make("API_Patch_FeeRateManager", &log);
    auto asked = [&] {
        std::size_t n = 0;
        for (const auto& f : log.fired) n += f.pin == "ReqCommissionRate";
        return n;
    };
    auto pumpFor = [](int ms) { Platform::PumpUntil([] { return false; }, std::chrono::milliseconds(ms)); };
    auto fail = [&] { manager->GetInPin("QueryFailed")->Call(CTopic(), CVxParam(CVxTypeMsg("调用API出错", 10002))); };
    Dispatcher::CDispatcherAgentWindow gateway("GatewayEvents");
    auto post = [&](const char* event) {
        gateway.Post(CTopic(Item("CThostApiGateway", event)));
        pumpFor(20);
    };

    ASSERT_TRUE(Wait([&] { return asked() == 1; }));
    post("OnFrontDisconnected");
    fail();  // the question in flight ends with the connection
    pumpFor(150);
    EXPECT_EQ(asked(), 1u) << "asked while the trading front was lost";

    post("OnRspUserLogin");
    for (std::size_t n = 2; n <= 4; ++n) {
        ASSERT_TRUE(Wait([&] { return asked() == n; })) << n;
        fail();
    }
    pumpFor(150);
    EXPECT_EQ(asked(), 4u) << "asked again after three failures on one connection";

    post("OnRspUserLogin");
    EXPECT_TRUE(Wait([&] { return asked() == 5; })) << "the log-in gave the question no new chance";

    library.manager->DestroyInstance(manager->GetId());
    API_Patch_FeeRateManager::SetPollSeconds(1.0);
}
