// The rate nodes: the listener on every rate answer, the expansion of a product's rate
// to its instruments, and the manager that asks for the rates the core still misses.
#include <chrono>

#include "core/VxCore.h"
#include "datatype/VxMarket.h"
#include "datatype/VxTypes.h"
#include "dispatcher/DispatcherAgent.h"
#include "vxnodes/NodeLog.h"
#include "vxnodes/NodesAPI.h"
#include "vxnodes/VxNodePinT.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;
using namespace VxDataType;

namespace {

double g_pollSeconds = 1.0;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The ids of the stored instruments of a product, in instrument-id order.
std::vector<CVxTypeInstrumentID> InstrumentsOfProduct(const CVxTypeInstrumentID& product) {
    std::vector<CVxTypeInstrumentID> ids;
    for (const auto& entry : CVxCore::GetInstance().Instruments())
        if (entry.second.ProductID == product) ids.push_back(entry.first);
    return ids;
}

// The instrument's rate alone when the id names a stored instrument, else a copy of the
// rate for every instrument of the product of that id.
template <class Rate>
std::vector<Rate> PerInstrument(const Rate& rate) {
    const auto& instruments = CVxCore::GetInstance().Instruments();
    if (instruments.count(rate.InstrumentID)) return {rate};
    std::vector<Rate> rates;
    for (const CVxTypeInstrumentID& id : InstrumentsOfProduct(rate.InstrumentID)) {
        rates.push_back(rate);
        rates.back().InstrumentID = id;
    }
    return rates;
}

}  // namespace

// ---- Flow listener.

API_Patch_FlowListener::API_Patch_FlowListener(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                               CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_Patch_FlowListener::DeclarePins() {
    DeclareOutPin<void(CVxStructMarginRate)>(this, "OnRspQryInstrumentMarginRate")
        ->SubscribeTopic(CTopic(Item("CThostApiGateway", "OnRspQryInstrumentMarginRate")));
    DeclareOutPin<void(CVxStructCommissionRate)>(this, "OnRspQryInstrumentCommissionRate")
        ->SubscribeTopic(CTopic(Item("CThostApiGateway", "OnRspQryInstrumentCommissionRate")));
}

// ---- Expansion.

API_Patch_ExpandMarginRate::API_Patch_ExpandMarginRate(NodeAgent* agent, const std::string& name, long id,
                                                       bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_Patch_ExpandMarginRate::DeclarePins() {
    BindInPin(DeclareInPin<void(CVxStructMarginRate)>(this, "InputMarginRate"), this,
              &API_Patch_ExpandMarginRate::OnRate);
    DeclareOutPin<void(std::vector<CVxStructMarginRate>)>(this, "OutputMarginRateVector");
}

void API_Patch_ExpandMarginRate::OnRate(const CVxStructMarginRate& rate) {
    // Each instrument's rate as received, then the same rate for hedging.
    std::vector<CVxStructMarginRate> rates;
    for (const CVxStructMarginRate& single : PerInstrument(rate)) {
        rates.push_back(single);
        rates.push_back(single);
        rates.back().HedgeFlag = CVxEnumHedgeFlag::Hedge;
    }
    FireOutPin("OutputMarginRateVector", CVxParam(std::move(rates)));
}

API_Patch_ExpandCommissionRate::API_Patch_ExpandCommissionRate(NodeAgent* agent, const std::string& name, long id,
                                                               bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_Patch_ExpandCommissionRate::DeclarePins() {
    BindInPin(DeclareInPin<void(CVxStructCommissionRate)>(this, "InputCommissionRate"), this,
              &API_Patch_ExpandCommissionRate::OnRate);
    DeclareOutPin<void(std::vector<CVxStructCommissionRate>)>(this, "OutputCommissionRateVector");
}

void API_Patch_ExpandCommissionRate::OnRate(const CVxStructCommissionRate& rate) {
    FireOutPin("OutputCommissionRateVector", CVxParam(PerInstrument(rate)));
}

// ---- Fee-rate manager.

void API_Patch_FeeRateManager::SetPollSeconds(double seconds) { g_pollSeconds = seconds; }

API_Patch_FeeRateManager::API_Patch_FeeRateManager(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                                   CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
    NodeAgent* own = GetAgent();
    if (!own) return;
    // A new instrument list, and a trading log-in (the connection back after an outage),
    // give every question its chances again.
    subscriptions_.push_back(
        own->Subscribe<void()>(CTopic(Item("CThostApiGateway", "OnRspQryInstrument")), [this] { failures_.clear(); }));
    subscriptions_.push_back(own->Subscribe<void()>(CTopic(Item("CThostApiGateway", "OnRspUserLogin")), [this] {
        online_ = true;
        failures_.clear();
    }));
    subscriptions_.push_back(
        own->Subscribe<void()>(CTopic(Item("CThostApiGateway", "OnFrontDisconnected")), [this] { online_ = false; }));
    Arm();
}

API_Patch_FeeRateManager::~API_Patch_FeeRateManager() {
    NodeAgent* agent = GetAgent();
    if (!agent) return;
    if (timer_ != 0) agent->KillTimer(timer_);
    timer_ = 0;
    for (long id : subscriptions_) agent->Unsubscribe(id);
}

void API_Patch_FeeRateManager::DeclarePins() {
    BindInPin(DeclareInPin<void(std::vector<CVxStructMarginRate>)>(this, "InputMarginRatioVector"), this,
              &API_Patch_FeeRateManager::OnMarginRates);
    BindInPin(DeclareInPin<void(std::vector<CVxStructCommissionRate>)>(this, "InputCommissionRatioVector"), this,
              &API_Patch_FeeRateManager::OnCommissionRates);
    // The outcome of the manager's own question, from the query nodes it asks through.
    DeclareInPin<void()>(this, "QueryAnswered")->SetCallback<void()>([this] { OnOwnAnswer(); });
    BindInPin(DeclareInPin<void(CVxTypeMsg)>(this, "QueryFailed"), this, &API_Patch_FeeRateManager::OnOwnError);
    DeclareOutPin<void(CVxTypeInstrumentID, CVxEnumHedgeFlag)>(this, "ReqMarginRate");
    DeclareOutPin<void(CVxTypeInstrumentID)>(this, "ReqCommissionRate");
    DeclareOutPin<void(std::vector<CVxStructMarginRate>)>(this, "OutputMarginRatioVector");
    DeclareOutPin<void(std::vector<CVxStructCommissionRate>)>(this, "OutputCommissionRatioVector");
}

void API_Patch_FeeRateManager::Arm() {
    timer_ = GetAgent()->SetTimer(
        [this] {
            timer_ = 0;
            Poll();
        },
        g_pollSeconds);
}

bool API_Patch_FeeRateManager::NextQuestion(Question& question) const {
    const CVxCore& core = CVxCore::GetInstance();
    auto usable = [this](const Question& q) {
        auto it = failures_.find(q);
        return it == failures_.end() || it->second < kMaxRateFailures;
    };
    for (const CVxTypeInstrumentID& id : core.PendingCommissionRates()) {
        question = Question(id.ToString(), 0);
        if (usable(question)) return true;
    }
    for (const auto& key : core.PendingMarginRates()) {
        question = Question(std::get<0>(key).ToString(), std::get<1>(key).code);
        if (usable(question)) return true;
    }
    return false;
}

bool API_Patch_FeeRateManager::IsPending(const Question& question) const {
    const CVxCore& core = CVxCore::GetInstance();
    const CVxTypeInstrumentID id(question.first);
    return question.second == 0 ? core.PendingCommissionRates().count(id) != 0
                                : core.PendingMarginRates().count(CVxStructMarginRate::Key(id, question.second)) != 0;
}

void API_Patch_FeeRateManager::Poll() {
    // An answer that did not bring the rate was a failed try as well; judged here, once
    // the answer's rates have passed through the vector pins.
    if (judgeAnswer_) {
        judgeAnswer_ = false;
        if (IsPending(asked_)) CountFailure();
    }
    // The query node ends every question (its answer, its error, its time-out); a graph
    // that does not tell the manager is not waited for without end.
    if (inFlight_ && Now() - askedAt_ >= 2 * CApiRequestNode::TimeoutSeconds()) OnOwnError(CVxTypeMsg());
    Question question;
    if (online_ && !inFlight_ && NextQuestion(question)) {
        inFlight_ = true;
        asked_ = question;
        askedAt_ = Now();
        const CVxTypeInstrumentID id(question.first);
        if (question.second == 0)
            FireOutPin("ReqCommissionRate", CVxParam(id));
        else
            FireOutPin("ReqMarginRate", CVxParam(boost::make_tuple(id, CVxEnumHedgeFlag(question.second))));
    }
    Arm();
}

void API_Patch_FeeRateManager::OnOwnAnswer() {
    if (!inFlight_) return;
    inFlight_ = false;
    judgeAnswer_ = true;
}

void API_Patch_FeeRateManager::OnOwnError(const CVxTypeMsg&) {
    if (!inFlight_) return;
    inFlight_ = false;
    CountFailure();
}

void API_Patch_FeeRateManager::CountFailure() {
    if (++failures_[asked_] == kMaxRateFailures)
        NodeLog::Warning("合约 " + asked_.first + (asked_.second == 0 ? " 的手续费率" : " 的保证金率") + "查询失败 " +
                         std::to_string(kMaxRateFailures) + " 次, 重新查询合约前不再查询");
}

void API_Patch_FeeRateManager::Answered(const Question& question) { failures_.erase(question); }

void API_Patch_FeeRateManager::OnMarginRates(const std::vector<CVxStructMarginRate>& rates) {
    CVxCore& core = CVxCore::GetInstance();
    for (const CVxStructMarginRate& rate : rates) {
        core.RemovePendingMarginRate(rate.InstrumentID, rate.HedgeFlag);
        Answered(Question(rate.InstrumentID.ToString(), rate.HedgeFlag.code));
    }
    FireOutPin("OutputMarginRatioVector", CVxParam(rates));
}

void API_Patch_FeeRateManager::OnCommissionRates(const std::vector<CVxStructCommissionRate>& rates) {
    CVxCore& core = CVxCore::GetInstance();
    for (const CVxStructCommissionRate& rate : rates) {
        core.RemovePendingCommissionRate(rate.InstrumentID);
        Answered(Question(rate.InstrumentID.ToString(), 0));
    }
    FireOutPin("OutputCommissionRatioVector", CVxParam(rates));
}
