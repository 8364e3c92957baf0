// The request nodes: each in-pin call sends one request topic to the gateway with a
// fresh "ReqID" and waits for the answer carrying it, its error, the broker's general
// error ("OnRspError") carrying it, the gateway's report that the request could not be
// issued, or the time-out.
#include "vxnodes/NodesAPI.h"

#include <vector>

#include "datatype/VxAccount.h"
#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"
#include "datatype/VxQuoteBlocks.h"
#include "datatype/VxTypes.h"
#include "dispatcher/DispatcherAgent.h"
#include "vxnodes/VxNodePinT.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;
using namespace VxDataType;

namespace {

// Turns calls on node pins into gateway requests and leads each outcome back to an out-pin.
// Constant ApiRequest records hold the topic and pin names; a node's constructor declares its pins
// and gives each in-pin a record through SendOnCall, whose callback ends in Send. Send sets up the
// waits under a new id, starts a timer and sends the topic. The node's timers_ maps request ids to
// timers, while the time-out length here is shared by the nodes. Records and pins are joined by
// text alone, so a name changed in one must be changed in the other.
double g_timeoutSeconds = 30.0;

// Request topic value, answer topic value, ok out-pin, refusal name, ended by any
// "OnRspError". The refusal names are the gateway's error names of the requests.
const ApiRequest kUserLogin{"ReqUserLogin", "OnRspUserLogin", "OnRspUserLogin", "ReqUserLogin", false};
const ApiRequest kQryOrder{"ReqQryOrder", "OnRspQryOrder", "OnRspQryOrder", "ReqQryOrder", false};
// The answer topic and the out-pin differ here: "OnRspQryTradingAccount" leaves by the pin
// "OnRspQryAccount", which is the name API_ReqQryAccount declares.
const ApiRequest kQryAccount{"ReqQryTradingAccount", "OnRspQryTradingAccount", "OnRspQryAccount",
                             "ReqQryTradingAccount", false};
const ApiRequest kQryInvestor{"ReqQryInvestor", "OnRspQryInvestor", "OnRspQryInvestor", "ReqQryInvestor", false};
// The request goes out as "ReqQryAllInstrument", but its refusal is reported as
// "ReqQryInstrument". With the sent name in the fourth place the refusal would go unheard, and the
// node would wait for the time-out.
const ApiRequest kQryInstrument{"ReqQryAllInstrument", "OnRspQryInstrument", "OnRspQryInstrument", "ReqQryInstrument",
                                false};
const ApiRequest kQryQuote{"ReqQryDepthMarketData", "OnRspQryDepthMarketData", "OnRspQryQuote", "ReqQryDepthMarketData",
                           false};
const ApiRequest kQrySettlementInfo{"ReqQrySettlementInfo", "OnRspQrySettlementInfo", "OnRspQrySettlementInfo",
                                    "ReqQrySettlementInfo", false};
const ApiRequest kQryContractBank{"ReqQryContractBank", "OnRspQryContractBank", "OnRspQryContractBank",
                                  "ReqQryContractBank", false};
const ApiRequest kQryPosition{"ReqQryInvestorPosition", "OnRspQryInvestorPosition", "OnRspQryPosition",
                              "ReqQryInvestorPosition", false};
// The refusal name is not built from the request's name, so it can't be derived from it and has to
// stay spelled as it is.
const ApiRequest kQryPositionDetail{"ReqQryInvestorPositionDetail", "OnRspQryInvestorPositionDetail",
                                    "OnRspQryPositionDetail", "ReqQueryInvestorOpenPosition", false};
const ApiRequest kQryPositionCombineDetail{"ReqQryInvestorPositionCombineDetail",
                                           "OnRspQryInvestorPositionCombineDetail", "OnRspQryPositionCombineDetail",
                                           "ReqQueryInvestorOpenCombinePosition", false};
const ApiRequest kQryAllTrade{"ReqQryAllTrade", "OnRspQryTrade", "OnRspQryTrade", "ReqQryTrade", false};
const ApiRequest kQryNotice{"ReqQryNotice", "OnRspQryNotice", "OnRspQryNotice", "ReqQryNotice", false};
// The one record with the last flag set: Send then waits for "OnRspError" without a request id, so
// a general error that belongs to another request also ends this one through ERROR.
const ApiRequest kQryBrokerTradingParams{"ReqQryBrokerTradingParams", "OnRspQryBrokerTradingParams",
                                         "OnRspQryBrokerTradingParams", "ReqQryBrokerTradingParams", true};
const ApiRequest kQrySettlementInfoConfirm{"ReqQrySettlementInfoConfirm", "OnRspQrySettlementInfoConfirm",
                                           "OnRspQrySettlementInfoConfirm", "ReqQrySettlementInfoConfirm", false};
const ApiRequest kSettlementInfoConfirm{"ReqSettlementInfoConfirm", "OnRspSettlementInfoConfirm",
                                        "OnRspSettlementInfoConfirm", "ReqSettlementInfoConfirm", false};
const ApiRequest kUserPasswordUpdate{"ReqUserPasswordUpdate", "OnRspUserPasswordUpdate", "OnRspUserPasswordUpdate",
                                     "ReqUserPasswordUpdate", false};
const ApiRequest kAccountPasswordUpdate{"ReqTradingAccountPasswordUpdate", "OnRspTradingAccountPasswordUpdate",
                                        "OnRspAccountPasswordUpdate", "ReqTradingAccountPasswordUpdate", false};
const ApiRequest kQryMarginRate{"ReqQryInstrumentMarginRate", "OnRspQryInstrumentMarginRate",
                                "OnRspQryInstrumentMarginRate", "ReqQryInstrumentMarginRate", false};
const ApiRequest kQryCommissionRate{"ReqQryInstrumentCommissionRate", "OnRspQryInstrumentCommissionRate",
                                    "OnRspQryInstrumentCommissionRate", "ReqQryInstrumentCommissionRate", false};

// The empty values the "all" queries send whatever arrives at their pins.
const CVxParam& EmptyInstrument() {
    // Built on the first call and kept for the life of the program, so the reference returned
    // stays valid. SendOnCall still captures a copy of the value for each pin.
    static const CVxParam value{CVxTypeInstrumentID()};
    return value;
}

}  // namespace

// ---- The request machinery.

double CApiRequestNode::TimeoutSeconds() { return g_timeoutSeconds; }

// Send reads the value when it starts a timer, so a change touches later requests only. After a
// change from 30 to 5 seconds, a request already sent still has its 30.
void CApiRequestNode::SetTimeoutSeconds(double seconds) { g_timeoutSeconds = seconds; }

// The timer callbacks hold a bare `this`. A timer left running would call OnTimeout on a destroyed
// node, so those still in timers_ are killed here.
CApiRequestNode::~CApiRequestNode() {
    // A node without an agent has nothing to kill, since Send starts no timer without one.
    if (NodeAgent* agent = GetAgent())
        for (const auto& timer : timers_) agent->KillTimer(timer.second);
}

// Passes on the param that comes with the pin's call. The record is captured by reference and must
// outlive the pin, as the constants above do.
void CApiRequestNode::SendOnCall(CVxNodeInPin* pin, const ApiRequest& request) {
    pin->SetCallback<void(const CVxParam&)>([this, &request](const CVxParam& param) { Send(request, param); });
}

// Sends the same value on every call, whatever the caller passes. `fixed` is captured by copy
// because callers hand in temporaries, such as CVxParam(CVxTypeDate()), that are gone when
// DeclarePins returns.
void CApiRequestNode::SendOnCall(CVxNodeInPin* pin, const ApiRequest& request, const CVxParam& fixed) {
    pin->SetCallback<void()>([this, &request, fixed] { Send(request, fixed); });
}

// Send and OnTimeout address this pin by the literal "ERROR", so every node that sends requests
// has to declare it under exactly this name.
void CApiRequestNode::DeclareErrorPin() { DeclareOutPin<void(CVxTypeMsg)>(this, "ERROR"); }

// Needs the node to have declared the record's ok pin and the ERROR pin. For kQryOrder and id 57
// it sends "ReqQryOrder" with ReqID 57, and an "OnRspQryOrder" with ReqID 57 leaves by the ok pin.
// Several requests of one node can be open at once, each with its own id.
void CApiRequestNode::Send(const ApiRequest& request, const CVxParam& param) {
    NodeAgent* agent = GetAgent();
    if (!agent) return;
    // An answer does not stop its timer, so the timers of requests that have ended are cleared at
    // the next send. Without this they would stay in timers_ until they fire or the node is
    // destroyed.
    DropFinishedTimers();
    // This one number ties together the waits, the timer entry and the topic sent, and it tells
    // apart two calls of the same pin.
    const long id = Dispatcher::CDispatcher::GetInstance()->NextNodeId();
    const Item reqId("ReqID", "", static_cast<int>(id));
    // Every wait is in place before the send: the gateway may answer or refuse inside it.
    WaitResponse(Dispatcher::set_of(Item("CThostApiGateway", request.reply), reqId), id, request.okPin);
    // Errors come under two names. For kQryInstrument this wait hears "OnRspQryInstrument" on the
    // error topic, and the next one "ReqQryInstrument"; both leave by ERROR.
    WaitResponse(Dispatcher::set_of(Item("CThostApiGatewayError", request.reply), reqId), id, "ERROR");
    WaitResponse(Dispatcher::set_of(Item("CThostApiGatewayError", request.refusal), reqId), id, "ERROR");
    // A broker may answer any request with a general error carrying its request id.
    if (request.anyRspError)
        WaitResponse(CTopic(Item("CThostApiGatewayError", "OnRspError")), id, "ERROR");
    else
        WaitResponse(Dispatcher::set_of(Item("CThostApiGatewayError", "OnRspError"), reqId), id, "ERROR");
    // The timer's callback runs long after this call, so it gets its own copy of the name for the
    // message.
    const std::string name = request.name;
    // Entered before the send, so that a request answered during the send already has its timer in
    // the map, where the next clean-up finds it.
    timers_[id] = agent->SetTimer([this, id, name] { OnTimeout(id, name); }, g_timeoutSeconds);
    // Kept as the last step: the answer may arrive inside this call and set the graph running, and
    // no member of the node is touched afterwards.
    agent->Send(Dispatcher::set_of(Item("CThostApiGateway", request.name), reqId), param);
}

// Runs from the timer set in Send, for answered requests too if their timer was not cleared
// before.
void CApiRequestNode::OnTimeout(long requestId, const std::string& requestName) {
    // Removed first, whether or not the request is still open, so that neither the clean-up nor
    // the destructor kills a timer that has already fired.
    timers_.erase(requestId);
    // The request has already ended by another way; going on would report an error for a request
    // that was answered.
    if (!IsWaiting(requestId)) return;
    // Feeds the time-out in as if an error had arrived, so the graph handles both through the same
    // pin. The message names the request topic, such as "(ReqQryOrder)", and carries the code
    // kRequestTimedOut.
    OnResponse(requestId, "ERROR",
               CVxParam(CVxTypeMsg("请求超时, 服务器无应答 (" + requestName + ")", kRequestTimedOut)));
}

// Uses the agent without a null test, so the caller must have checked it, as Send does.
void CApiRequestNode::DropFinishedTimers() {
    NodeAgent* agent = GetAgent();
    // With 5, 6 and 7 in the map and only 6 still waiting, the timers of 5 and 7 are killed and
    // erased and 6 stays.
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (IsWaiting(it->first)) {
            ++it;
            continue;
        }
        // Has to come before the erase, because the entry holds the only handle to the timer.
        agent->KillTimer(it->second);
        it = timers_.erase(it);
    }
}

// ---- The twenty classes: their pins and requests.

API_ReqUserLogin::API_ReqUserLogin(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    // Called while the node is built, so each instance has its pins from the start, the factory's
    // prototype included. The other request classes here do the same.
    DeclarePins();
}

void API_ReqUserLogin::DeclarePins() {
    SendOnCall(DeclareInPin<void()>(this, "ReqUserLogin"), kUserLogin);
    DeclareOutPin<void()>(this, "OnRspUserLogin");
    DeclareErrorPin();
}

API_ReqQryOrder::API_ReqQryOrder(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqQryOrder::DeclarePins() {
    // The query takes a pair, instrument and order number. Both are fixed as empty, so nothing
    // that arrives with the call can narrow the query to one order.
    SendOnCall(DeclareInPin<void()>(this, "ReqQryAllOrder"), kQryOrder,
               CVxParam(boost::make_tuple(CVxTypeInstrumentID(), CVxTypeOrderSysID())));
    DeclareOutPin<void(std::vector<CVxStructOrder>)>(this, "OnRspQryOrder");
    DeclareErrorPin();
}

API_ReqQryAccount::API_ReqQryAccount(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqQryAccount::DeclarePins() {
    // The pin is named "ReqQryAccount" while the topic sent is "ReqQryTradingAccount": the graph
    // file refers to the pin name, the gateway to the topic.
    SendOnCall(DeclareInPin<void()>(this, "ReqQryAccount"), kQryAccount);
    DeclareOutPin<void(CVxStructAccount)>(this, "OnRspQryAccount");
    DeclareErrorPin();
}

API_ReqQryInvestor::API_ReqQryInvestor(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                       CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqQryInvestor::DeclarePins() {
    SendOnCall(DeclareInPin<void()>(this, "ReqQryInvestor"), kQryInvestor);
    DeclareOutPin<void(std::vector<CVxStructInvestor>)>(this, "OnRspQryInvestor");
    DeclareErrorPin();
}

API_ReqQryInstrument::API_ReqQryInstrument(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                           CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqQryInstrument::DeclarePins() {
    // Here the "All" is part of the topic itself, so no empty instrument is fixed, unlike the
    // quote and position queries.
    SendOnCall(DeclareInPin<void()>(this, "ReqQryAllInstrument"), kQryInstrument);
    DeclareOutPin<void(std::vector<CVxStructInstrument>)>(this, "OnRspQryInstrument");
    DeclareErrorPin();
}

API_ReqQryQuote::API_ReqQryQuote(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqQryQuote::DeclarePins() {
    SendOnCall(DeclareInPin<void()>(this, "ReqQryAllQuote"), kQryQuote, EmptyInstrument());
    // The whole answer comes as one CVxQuoteBlocks, not as a vector of structures like the other
    // list queries.
    DeclareOutPin<void(CVxQuoteBlocks)>(this, "OnRspQryQuote");
    DeclareErrorPin();
}

API_ReqQrySettlementInfo::API_ReqQrySettlementInfo(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                                   CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqQrySettlementInfo::DeclarePins() {
    // An empty date asks for the latest statement.
    SendOnCall(DeclareInPin<void()>(this, "ReqQryLastSettlementInfo"), kQrySettlementInfo, CVxParam(CVxTypeDate()));
    // Both in-pins use the same record, so either answer leaves by the same out-pin. Their ReqIDs
    // keep the calls apart inside the node, but a receiver on the pin cannot see which one asked.
    SendOnCall(DeclareInPin<void(CVxTypeDate)>(this, "ReqQrySettlementInfo"), kQrySettlementInfo);
    DeclareOutPin<void(CVxTypeSettlementInfo)>(this, "OnRspQrySettlementInfo");
    DeclareErrorPin();
}

API_ReqQryContractBank::API_ReqQryContractBank(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                               CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqQryContractBank::DeclarePins() {
    SendOnCall(DeclareInPin<void()>(this, "ReqQryContractBank"), kQryContractBank);
    DeclareOutPin<void(std::vector<CVxStructContractBank>)>(this, "OnRspQryContractBank");
    DeclareErrorPin();
}

API_ReqQryPosition::API_ReqQryPosition(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                       CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqQryPosition::DeclarePins() {
    SendOnCall(DeclareInPin<void()>(this, "ReqQryAllPosition"), kQryPosition, EmptyInstrument());
    DeclareOutPin<void(std::vector<CVxStructPosition>)>(this, "OnRspQryPosition");
    DeclareErrorPin();
}

API_ReqQryPositionDetail::API_ReqQryPositionDetail(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                                   CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqQryPositionDetail::DeclarePins() {
    // The call goes from the pin "ReqQryAllPositionDetail" to the topic
    // "ReqQryInvestorPositionDetail", and the answer "OnRspQryInvestorPositionDetail" leaves by
    // "OnRspQryPositionDetail".
    SendOnCall(DeclareInPin<void()>(this, "ReqQryAllPositionDetail"), kQryPositionDetail, EmptyInstrument());
    DeclareOutPin<void(std::vector<CVxStructPositionDetail>)>(this, "OnRspQryPositionDetail");
    DeclareErrorPin();
}

API_ReqQryPositionCombineDetail::API_ReqQryPositionCombineDetail(NodeAgent* agent, const std::string& name, long id,
                                                                 bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqQryPositionCombineDetail::DeclarePins() {
    SendOnCall(DeclareInPin<void()>(this, "ReqQryAllPositionCombineDetail"), kQryPositionCombineDetail,
               EmptyInstrument());
    // Has the same element type as the plain detail query, so the types won't catch a mix-up of
    // the two pins; the name alone tells them apart.
    DeclareOutPin<void(std::vector<CVxStructPositionDetail>)>(this, "OnRspQryPositionCombineDetail");
    DeclareErrorPin();
}

API_ReqQryAllTrade::API_ReqQryAllTrade(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                       CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqQryAllTrade::DeclarePins() {
    SendOnCall(DeclareInPin<void()>(this, "ReqQryAllTrade"), kQryAllTrade);
    DeclareOutPin<void(std::vector<CVxStructTrade>)>(this, "OnRspQryTrade");
    DeclareErrorPin();
}

API_ReqQryNotice::API_ReqQryNotice(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqQryNotice::DeclarePins() {
    SendOnCall(DeclareInPin<void()>(this, "ReqQryNotice"), kQryNotice);
    DeclareOutPin<void(CVxTypeNotice)>(this, "OnRspQryNotice");
    DeclareErrorPin();
}

API_ReqQryBrokerTradingParams::API_ReqQryBrokerTradingParams(NodeAgent* agent, const std::string& name, long id,
                                                             bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqQryBrokerTradingParams::DeclarePins() {
    SendOnCall(DeclareInPin<void()>(this, "ReqQryBrokerTradingParams"), kQryBrokerTradingParams);
    // Carries no data: the pin tells that the answer has come, not what it held.
    DeclareOutPin<void()>(this, "OnRspQryBrokerTradingParams");
    DeclareErrorPin();
}

API_ReqQrySettlementInfoConfirm::API_ReqQrySettlementInfoConfirm(NodeAgent* agent, const std::string& name, long id,
                                                                 bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqQrySettlementInfoConfirm::DeclarePins() {
    SendOnCall(DeclareInPin<void()>(this, "ReqQrySettlementInfoConfirm"), kQrySettlementInfoConfirm);
    // An answer alone says nothing about the result; the receiver has to look at the value it
    // carries.
    DeclareOutPin<void(CVxTypeBool)>(this, "OnRspQrySettlementInfoConfirm");
    DeclareErrorPin();
}

API_ReqSettlementInfoConfirm::API_ReqSettlementInfoConfirm(NodeAgent* agent, const std::string& name, long id,
                                                           bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqSettlementInfoConfirm::DeclarePins() {
    SendOnCall(DeclareInPin<void()>(this, "ReqSettlementInfoConfirm"), kSettlementInfoConfirm);
    DeclareOutPin<void()>(this, "OnRspSettlementInfoConfirm");
    DeclareErrorPin();
}

API_ReqUserPasswordUpdate::API_ReqUserPasswordUpdate(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                                     CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqUserPasswordUpdate::DeclarePins() {
    // Both arguments have the same type, so a swapped order would compile. They are passed on in
    // the order the caller gave them.
    SendOnCall(DeclareInPin<void(CVxTypePassword, CVxTypePassword)>(this, "ReqUserPasswordUpdate"),
               kUserPasswordUpdate);
    DeclareOutPin<void()>(this, "OnRspUserPasswordUpdate");
    DeclareErrorPin();
}

API_ReqAccountPasswordUpdate::API_ReqAccountPasswordUpdate(NodeAgent* agent, const std::string& name, long id,
                                                           bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqAccountPasswordUpdate::DeclarePins() {
    // The signature equals that of the user password pin, so the record is what decides which of
    // the two passwords changes.
    SendOnCall(DeclareInPin<void(CVxTypePassword, CVxTypePassword)>(this, "ReqAccountPasswordUpdate"),
               kAccountPasswordUpdate);
    DeclareOutPin<void()>(this, "OnRspAccountPasswordUpdate");
    DeclareErrorPin();
}

API_ReqQryInstrumentMarginRate::API_ReqQryInstrumentMarginRate(NodeAgent* agent, const std::string& name, long id,
                                                               bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqQryInstrumentMarginRate::DeclarePins() {
    // The instrument and the hedge flag travel on in one param, so each call asks for the rate of
    // one such pair.
    SendOnCall(DeclareInPin<void(CVxTypeInstrumentID, CVxEnumHedgeFlag)>(this, "ReqQryInstrumentMarginRate"),
               kQryMarginRate);
    DeclareOutPin<void(CVxStructMarginRate)>(this, "OnRspQryInstrumentMarginRate");
    DeclareErrorPin();
}

API_ReqQryInstrumentCommissionRate::API_ReqQryInstrumentCommissionRate(NodeAgent* agent, const std::string& name,
                                                                       long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqQryInstrumentCommissionRate::DeclarePins() {
    // Takes the instrument alone, without the hedge flag that the margin rate query needs.
    SendOnCall(DeclareInPin<void(CVxTypeInstrumentID)>(this, "ReqQryInstrumentCommissionRate"), kQryCommissionRate);
    DeclareOutPin<void(CVxStructCommissionRate)>(this, "OnRspQryInstrumentCommissionRate");
    DeclareErrorPin();
}
