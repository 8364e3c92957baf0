// Request nodes against a fake gateway: every class sends its request with a fresh
// "ReqID" and ends on the answer, the error, the gateway's refusal or the time-out,
// whichever comes first; "all" queries send their fixed empty values.
#include <boost/tuple/tuple.hpp>

#include "LibraryFixture.h"
#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"
#include "vxnodes/NodesAPI.h"

using namespace NodesTest;
using namespace VxDataType;

namespace {

// One row drives a full round trip. className and inPin choose what to call, request is the item
// the gateway must see, reply names both the answer and its error, okPin is the pin the answer
// must fire, and refusal is the name an error carries when the request could not be issued. They
// are separate fields because they can differ: API_ReqQryAccount is called at ReqQryAccount, sends
// ReqQryTradingAccount and fires OnRspQryAccount.
struct RequestCase {
    const char* className;
    const char* inPin;
    const char* request;
    const char* reply;
    const char* okPin;
    // Not derivable from request: ReqQryAllInstrument is refused as ReqQryInstrument, and
    // ReqQryInvestorPositionDetail as ReqQueryInvestorOpenPosition.
    const char* refusal;
};

// Row order matters in one place: FirstOutcomeWinsAndRequestsInFlightAreIndependent takes
// kCases[3] as the investor query, so new rows belong after that one or the index must follow.
// API_ReqQrySettlementInfo has two rows because two of its pins send the same request.
const RequestCase kCases[] = {
    {"API_ReqUserLogin", "ReqUserLogin", "ReqUserLogin", "OnRspUserLogin", "OnRspUserLogin", "ReqUserLogin"},
    {"API_ReqQryOrder", "ReqQryAllOrder", "ReqQryOrder", "OnRspQryOrder", "OnRspQryOrder", "ReqQryOrder"},
    {"API_ReqQryAccount", "ReqQryAccount", "ReqQryTradingAccount", "OnRspQryTradingAccount", "OnRspQryAccount",
     "ReqQryTradingAccount"},
    {"API_ReqQryInvestor", "ReqQryInvestor", "ReqQryInvestor", "OnRspQryInvestor", "OnRspQryInvestor",
     "ReqQryInvestor"},
    {"API_ReqQryInstrument", "ReqQryAllInstrument", "ReqQryAllInstrument", "OnRspQryInstrument", "OnRspQryInstrument",
     "ReqQryInstrument"},
    {"API_ReqQryQuote", "ReqQryAllQuote", "ReqQryDepthMarketData", "OnRspQryDepthMarketData", "OnRspQryQuote",
     "ReqQryDepthMarketData"},
    {"API_ReqQrySettlementInfo", "ReqQryLastSettlementInfo", "ReqQrySettlementInfo", "OnRspQrySettlementInfo",
     "OnRspQrySettlementInfo", "ReqQrySettlementInfo"},
    {"API_ReqQrySettlementInfo", "ReqQrySettlementInfo", "ReqQrySettlementInfo", "OnRspQrySettlementInfo",
     "OnRspQrySettlementInfo", "ReqQrySettlementInfo"},
    {"API_ReqQryContractBank", "ReqQryContractBank", "ReqQryContractBank", "OnRspQryContractBank",
     "OnRspQryContractBank", "ReqQryContractBank"},
    {"API_ReqQryPosition", "ReqQryAllPosition", "ReqQryInvestorPosition", "OnRspQryInvestorPosition",
     "OnRspQryPosition", "ReqQryInvestorPosition"},
    {"API_ReqQryPositionDetail", "ReqQryAllPositionDetail", "ReqQryInvestorPositionDetail",
     "OnRspQryInvestorPositionDetail", "OnRspQryPositionDetail", "ReqQueryInvestorOpenPosition"},
    {"API_ReqQryPositionCombineDetail", "ReqQryAllPositionCombineDetail", "ReqQryInvestorPositionCombineDetail",
     "OnRspQryInvestorPositionCombineDetail", "OnRspQryPositionCombineDetail", "ReqQueryInvestorOpenCombinePosition"},
    {"API_ReqQryAllTrade", "ReqQryAllTrade", "ReqQryAllTrade", "OnRspQryTrade", "OnRspQryTrade", "ReqQryTrade"},
    {"API_ReqQryNotice", "ReqQryNotice", "ReqQryNotice", "OnRspQryNotice", "OnRspQryNotice", "ReqQryNotice"},
    {"API_ReqQryBrokerTradingParams", "ReqQryBrokerTradingParams", "ReqQryBrokerTradingParams",
     "OnRspQryBrokerTradingParams", "OnRspQryBrokerTradingParams", "ReqQryBrokerTradingParams"},
    {"API_ReqQrySettlementInfoConfirm", "ReqQrySettlementInfoConfirm", "ReqQrySettlementInfoConfirm",
     "OnRspQrySettlementInfoConfirm", "OnRspQrySettlementInfoConfirm", "ReqQrySettlementInfoConfirm"},
    {"API_ReqSettlementInfoConfirm", "ReqSettlementInfoConfirm", "ReqSettlementInfoConfirm",
     "OnRspSettlementInfoConfirm", "OnRspSettlementInfoConfirm", "ReqSettlementInfoConfirm"},
    {"API_ReqUserPasswordUpdate", "ReqUserPasswordUpdate", "ReqUserPasswordUpdate", "OnRspUserPasswordUpdate",
     "OnRspUserPasswordUpdate", "ReqUserPasswordUpdate"},
    {"API_ReqAccountPasswordUpdate", "ReqAccountPasswordUpdate", "ReqTradingAccountPasswordUpdate",
     "OnRspTradingAccountPasswordUpdate", "OnRspAccountPasswordUpdate", "ReqTradingAccountPasswordUpdate"},
    {"API_ReqQryInstrumentMarginRate", "ReqQryInstrumentMarginRate", "ReqQryInstrumentMarginRate",
     "OnRspQryInstrumentMarginRate", "OnRspQryInstrumentMarginRate", "ReqQryInstrumentMarginRate"},
    {"API_ReqQryInstrumentCommissionRate", "ReqQryInstrumentCommissionRate", "ReqQryInstrumentCommissionRate",
     "OnRspQryInstrumentCommissionRate", "OnRspQryInstrumentCommissionRate", "ReqQryInstrumentCommissionRate"},
};

class RequestNodes : public ::testing::Test {
protected:
    void SetUp() override {
        for (const RequestCase& c : kCases) gateway.Serve(c.request);
    }
    void TearDown() override {
        // The time-out is a static setting that outlives the fixture; tests that shorten it to
        // 0.05 s would otherwise pass it on to the next test.
        CApiRequestNode::SetTimeoutSeconds(30);
        // The manager goes while the gateway still exists. Left to the destructors, gateway would
        // be destroyed first, since members go in reverse order of declaration; the pump
        // afterwards handles what is still queued before the members go.
        library.manager.reset();
        Pump();
    }
    // Calls the pin of a fresh instance; the request the gateway got.
    FakeGateway::Request Ask(const RequestCase& c, FireLog& log, const CVxParam& param = CVxParam()) {
        CVxNode* node = library.Make(c.className, &log);
        // No pump follows, so the request has to reach the gateway within this call.
        node->GetInPin(c.inPin)->Call(CTopic(), param);
        // EXPECT rather than ASSERT, because a fatal assertion needs a void function; the next
        // line therefore has to cope with an empty list, where back() would be undefined.
        EXPECT_FALSE(gateway.requests.empty()) << c.className;
        return gateway.requests.empty() ? FakeGateway::Request{} : gateway.requests.back();
    }
    Library library;
    FakeGateway gateway;
};

}  // namespace

TEST_F(RequestNodes, EveryClassEndsOnItsAnswerErrorRefusalOrTheBrokersGeneralError) {
    for (const RequestCase& c : kCases) {
        // The pin is part of the trace because API_ReqQrySettlementInfo occurs twice and the class
        // name alone wouldn't tell the rows apart.
        SCOPED_TRACE(std::string(c.className) + "." + c.inPin);
        // The answer fires the ok pin with the answer's parameter as published.
        FireLog& answered = library.NewLog();
        FakeGateway::Request request = Ask(c, answered);
        EXPECT_TRUE(request.topic.items().count(Item("CThostApiGateway", c.request)));
        EXPECT_GT(request.ReqID(), 30000);
        // A plain string stands in for the broker's data; getting the same string back at the pin
        // shows that the node forwards the parameter without converting it.
        gateway.Reply(request, c.reply, CVxParam(std::string("answer")));
        ASSERT_TRUE(Wait([&] { return !answered.fired.empty(); }));
        EXPECT_EQ(answered.Pins(), std::vector<std::string>{c.okPin});
        ASSERT_NE(answered.Last(c.okPin)->get<std::string>(), nullptr);
        EXPECT_EQ(*answered.Last(c.okPin)->get<std::string>(), "answer");

        // The error of the answer.
        FireLog& failed = library.NewLog();
        request = Ask(c, failed);
        gateway.Error(request, c.reply, "CTP:错误", 3);
        ASSERT_TRUE(Wait([&] { return !failed.fired.empty(); }));
        EXPECT_EQ(failed.Pins(), std::vector<std::string>{"ERROR"});
        ASSERT_NE(MessageOf(failed.Last("ERROR")), nullptr);
        EXPECT_EQ(MessageOf(failed.Last("ERROR"))->code, 3);

        // The gateway could not issue it: reported under the request's error name.
        FireLog& refused = library.NewLog();
        request = Ask(c, refused);
        gateway.Error(request, c.refusal, "调用API出错", 10002);
        ASSERT_TRUE(Wait([&] { return !refused.fired.empty(); }));
        EXPECT_EQ(refused.Pins(), std::vector<std::string>{"ERROR"});
        EXPECT_EQ(MessageOf(refused.Last("ERROR"))->code, 10002);

        // The broker's general error for this request id ends it at once with its text.
        FireLog& rspError = library.NewLog();
        request = Ask(c, rspError);
        gateway.Error(request, "OnRspError", "CTP:查询未就绪,请稍后重试", 90);
        ASSERT_TRUE(Wait([&] { return !rspError.fired.empty(); }));
        EXPECT_EQ(rspError.Pins(), std::vector<std::string>{"ERROR"});
        EXPECT_EQ(MessageOf(rspError.Last("ERROR"))->text, "CTP:查询未就绪,请稍后重试");
    }
}

// Counterpart to the general error above: OnRspError ends the investor query only if it carries
// that query's ReqID. BrokerParametersEndOnAnyRspError covers the class that behaves otherwise.
TEST_F(RequestNodes, AGeneralErrorOfAnotherRequestLeavesTheRequestWaiting) {
    FireLog& log = library.NewLog();
    CVxNode* node = library.Make("API_ReqQryInvestor", &log);
    node->GetInPin("ReqQryInvestor")->Call(CTopic(), CVxParam());
    const FakeGateway::Request request = gateway.requests.back();
    Dispatcher::CDispatcherAgentWindow other("Other");
    // 12345 cannot be the request's own id, since the ids the classes hand out are checked above
    // to be greater than 30000.
    other.Post(Dispatcher::set_of(Item("CThostApiGatewayError", "OnRspError"), Item("ReqID", "", 12345)),
               CVxParam(CVxTypeMsg("CTP:无此权限", 9)));
    other.Post(CTopic(Item("CThostApiGatewayError", "OnRspError")), CVxParam(CVxTypeMsg("CTP:无此权限", 9)));
    // Both posts have to be delivered before the empty log means anything.
    Pump();
    EXPECT_TRUE(log.fired.empty());
    // Shows that the request was still waiting; an empty log alone would also fit a request that
    // had been dropped.
    gateway.Reply(request, "OnRspQryInvestor");
    ASSERT_TRUE(Wait([&] { return !log.fired.empty(); }));
    EXPECT_EQ(log.Pins(), std::vector<std::string>{"OnRspQryInvestor"});
}

// One node holds two open requests, told apart by ReqID. Four messages are sent and only two may
// fire: each request's first message closes it, whether answer or error.
TEST_F(RequestNodes, FirstOutcomeWinsAndRequestsInFlightAreIndependent) {
    const RequestCase& investor = kCases[3];
    FireLog& log = library.NewLog();
    CVxNode* node = library.Make(investor.className, &log);
    node->GetInPin(investor.inPin)->Call(CTopic(), CVxParam());
    node->GetInPin(investor.inPin)->Call(CTopic(), CVxParam());
    ASSERT_EQ(gateway.requests.size(), 2u);
    const FakeGateway::Request first = gateway.requests[0], second = gateway.requests[1];
    EXPECT_NE(first.ReqID(), second.ReqID());

    // The second is answered first; then the first gets an answer and an error.
    gateway.Reply(second, investor.reply, CVxParam(std::string("second")));
    // Posted before the answer to the same request, so the error must win and the answer on the
    // next line must be dropped.
    gateway.Error(first, investor.reply, "late", 9);
    gateway.Reply(first, investor.reply, CVxParam(std::string("first")));
    gateway.Reply(second, investor.reply, CVxParam(std::string("again")));
    // Pump rather than Wait: waiting for a non-empty log could end at the first firing and miss
    // surplus ones.
    Pump();
    ASSERT_EQ(log.Pins(), (std::vector<std::string>{"OnRspQryInvestor", "ERROR"}));
    EXPECT_EQ(*log.fired[0].param.get<std::string>(), "second");
    EXPECT_EQ(MessageOf(&log.fired[1].param)->text, "late");
}

TEST_F(RequestNodes, AnUnansweredRequestTimesOut) {
    CApiRequestNode::SetTimeoutSeconds(0.05);
    FireLog& log = library.NewLog();
    CVxNode* node = library.Make("API_ReqQryAccount", &log);
    node->GetInPin("ReqQryAccount")->Call(CTopic(), CVxParam());
    ASSERT_TRUE(Wait([&] { return !log.fired.empty(); }));
    EXPECT_EQ(log.Pins(), std::vector<std::string>{"ERROR"});
    const CVxTypeMsg* message = MessageOf(log.Last("ERROR"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->code, kRequestTimedOut);
    // The text names the request sent to the gateway, ReqQryTradingAccount, not the pin
    // ReqQryAccount.
    EXPECT_NE(message->text.find("ReqQryTradingAccount"), std::string::npos);

    // An answer after the time-out finds nobody; an answered request never times out.
    gateway.Reply(gateway.requests.back(), "OnRspQryTradingAccount");
    node->GetInPin("ReqQryAccount")->Call(CTopic(), CVxParam());
    gateway.Reply(gateway.requests.back(), "OnRspQryTradingAccount");
    // The predicate never holds, so this pumps for the full 200 ms, four times the 50 ms time-out;
    // a timer left running for the answered request would fire within it.
    Platform::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(log.Pins(), (std::vector<std::string>{"ERROR", "OnRspQryAccount"}));
}

// Exception to the ReqID rule: API_ReqQryBrokerTradingParams also ends on an OnRspError that
// carries another request's id.
TEST_F(RequestNodes, BrokerParametersEndOnAnyRspError) {
    FireLog& log = library.NewLog();
    CVxNode* node = library.Make("API_ReqQryBrokerTradingParams", &log);
    node->GetInPin("ReqQryBrokerTradingParams")->Call(CTopic(), CVxParam());
    const FakeGateway::Request request = gateway.requests.back();
    Dispatcher::CDispatcherAgentWindow other("Other");
    other.Post(Dispatcher::set_of(Item("CThostApiGatewayError", "OnRspError"), Item("ReqID", "", 12345)),
               CVxParam(CVxTypeMsg("CTP:无此权限", 9)));
    ASSERT_TRUE(Wait([&] { return !log.fired.empty(); }));
    // The real answer arrives after the foreign error has ended the request and must not fire a
    // second pin.
    gateway.Reply(request, "OnRspQryBrokerTradingParams");
    Pump();
    EXPECT_EQ(log.Pins(), std::vector<std::string>{"ERROR"});
    EXPECT_EQ(MessageOf(log.Last("ERROR"))->code, 9);
}

TEST_F(RequestNodes, AllQueriesSendTheirFixedEmptyValues) {
    const auto sent = [&](const char* className, const char* pin) {
        CVxNode* node = library.Make(className);
        // The string passed in is not a type the gateway should see here; a pin that forwarded its
        // input would fail the type checks below.
        node->GetInPin(pin)->Call(CTopic(), CVxParam(std::string("ignored")));
        return gateway.requests.back().param;
    };
    for (auto c : {std::make_pair("API_ReqQryQuote", "ReqQryAllQuote"),
                   std::make_pair("API_ReqQryPosition", "ReqQryAllPosition"),
                   std::make_pair("API_ReqQryPositionDetail", "ReqQryAllPositionDetail"),
                   std::make_pair("API_ReqQryPositionCombineDetail", "ReqQryAllPositionCombineDetail")}) {
        const CVxParam param = sent(c.first, c.second);
        ASSERT_NE(param.get<CVxTypeInstrumentID>(), nullptr) << c.first;
        EXPECT_TRUE(param.get<CVxTypeInstrumentID>()->IsEmpty());
    }
    const CVxParam orders = sent("API_ReqQryOrder", "ReqQryAllOrder");
    // Only the type of the tuple is checked here. The extra parentheses keep the comma in the
    // template arguments from splitting the macro's arguments.
    EXPECT_NE((orders.get<boost::tuple<CVxTypeInstrumentID, CVxTypeOrderSysID>>()), nullptr);
    const CVxParam last = sent("API_ReqQrySettlementInfo", "ReqQryLastSettlementInfo");
    ASSERT_NE(last.get<CVxTypeDate>(), nullptr);
    EXPECT_TRUE(last.get<CVxTypeDate>()->IsEmpty());

    // A param pin passes on what arrives.
    CVxNode* day = library.Make("API_ReqQrySettlementInfo");
    // Same class as ReqQryLastSettlementInfo above but a different pin: this one forwards the
    // date, that one replaces it with an empty date.
    day->GetInPin("ReqQrySettlementInfo")->Call(CTopic(), CVxParam(CVxTypeDate("20240102")));
    ASSERT_NE(gateway.requests.back().param.get<CVxTypeDate>(), nullptr);
    EXPECT_EQ(gateway.requests.back().param.get<CVxTypeDate>()->ToString(), "20240102");
}

// Two ways for a node to be silent: a prototype sends no request when called, and a destroyed
// instance fires neither for a late answer nor for its time-out.
TEST_F(RequestNodes, PrototypesSendNothingAndDestroyedNodesHearNothing) {
    CVxNode* prototype = API_ReqQryInvestor::Prototype();
    prototype->GetInPin("ReqQryInvestor")->Call(CTopic(), CVxParam());
    EXPECT_TRUE(gateway.requests.empty());
    delete prototype;

    CApiRequestNode::SetTimeoutSeconds(0.05);
    FireLog& log = library.NewLog();
    CVxNode* node = library.Make("API_ReqQryInvestor", &log);
    node->GetInPin("ReqQryInvestor")->Call(CTopic(), CVxParam());
    library.manager->DestroyInstance(node->GetId());
    gateway.Reply(gateway.requests.back(), "OnRspQryInvestor");
    // Runs past the 50 ms time-out as well, so both the answer and the timer have had their chance
    // to reach the log.
    Platform::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(log.fired.empty());
}
