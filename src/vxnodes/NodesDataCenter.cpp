// Data-centre nodes: hand-overs to the trading core.
#include "vxnodes/NodesDataCenter.h"

#include <deque>

#include "core/VxCore.h"
#include "datatype/VxOrder.h"
#include "vxnodes/SnapshotLegs.h"
#include "vxnodes/VxNodePinT.h"

using VxDataType::CVxParam;
using namespace VxDataType;

// ---- DATACENTER_All.

DATACENTER_All::DATACENTER_All(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void DATACENTER_All::DeclarePins() {
    using Self = DATACENTER_All;
    BindInPin(DeclareInPin<void(std::vector<CVxStructInstrument>)>(this, "SetInitData"), this, &Self::SetInitData);
    DeclareOutPin<void()>(this, "SetInitDataOK");
    BindInPin(DeclareInPin<void(std::vector<CVxStructInvestor>)>(this, "SetInvestors"), this, &Self::SetInvestors);
    BindInPin(DeclareInPin<void(CVxStructAccount)>(this, "SetSnapAccount"), this, &Self::SetSnapAccount);
    BindInPin(DeclareInPin<void(std::vector<CVxStructPositionDetail>)>(this, "SetSnapPositionDetails"), this,
              &Self::SetSnapPositionDetails);
    BindInPin(DeclareInPin<void(std::vector<CVxStructPositionDetail>)>(this, "SetSnapPositionCombines"), this,
              &Self::SetSnapPositionCombines);
    BindInPin(DeclareInPin<void(std::vector<CVxStructOrder>)>(this, "SetSnapOrders"), this, &Self::SetSnapOrders);
    BindInPin(DeclareInPin<void(std::vector<CVxStructTrade>)>(this, "SetSnapTrades"), this, &Self::SetSnapTrades);
    BindInPin(DeclareInPin<void(CVxParam)>(this, "SetSnapQuotes"), this, &Self::SetSnapQuotes);
    DeclareOutPin<void()>(this, "SetSnapshotOK");
    BindInPin(DeclareInPin<void(std::vector<CVxStructMarginRate>)>(this, "SetMarginRatioVectorAndAdjust"), this,
              &Self::SetMarginRates);
    BindInPin(DeclareInPin<void(std::vector<CVxStructCommissionRate>)>(this, "SetCommissionRatioVectorAndAdjust"), this,
              &Self::SetCommissionRates);
    for (bool& arrived : arrived_) arrived = false;
}

void DATACENTER_All::SetInitData(const std::vector<CVxStructInstrument>& instruments) {
    CVxCore::GetInstance().SetInstruments(instruments);
    FireOutPin("SetInitDataOK", CVxParam());
}

void DATACENTER_All::SetInvestors(const std::vector<CVxStructInvestor>& investors) {
    if (!investors.empty()) CVxCore::GetInstance().SetInvestor(investors.front());
}

void DATACENTER_All::SetSnapAccount(const CVxStructAccount& account) {
    account_ = account;
    Arrived(kAccount);
}

void DATACENTER_All::SetSnapPositionDetails(const std::vector<CVxStructPositionDetail>& details) {
    details_ = details;
    Arrived(kDetails);
}

void DATACENTER_All::SetSnapPositionCombines(const std::vector<CVxStructPositionDetail>& combines) {
    combines_ = combines;
    Arrived(kCombines);
}

void DATACENTER_All::SetSnapOrders(const std::vector<CVxStructOrder>&) { Arrived(kOrders); }

void DATACENTER_All::SetSnapTrades(const std::vector<CVxStructTrade>& trades) {
    trades_ = trades;
    Arrived(kTrades);
}

void DATACENTER_All::SetSnapQuotes(const CVxParam& param) {
    // The largest part, a quote of every instrument: when it completes the snapshot it is
    // handed over as the pin brings it, and kept (its blocks shared, not copied) only
    // while other parts are to come.
    CVxQuoteBlocks quotes;
    if (const auto* blocks = param.get<CVxQuoteBlocks>())
        quotes = *blocks;
    else if (const auto* list = param.get<CVxQuoteBlock>())
        quotes.push_back(std::make_shared<CVxQuoteBlock>(*list));
    else
        return;
    quotes_.swap(quotes);  // an earlier answer is not needed
    Arrived(kQuotes);
}

void DATACENTER_All::SetMarginRates(const std::vector<CVxStructMarginRate>& rates) {
    CVxCore& core = CVxCore::GetInstance();
    core.ApplyMarginRates(rates);
    core.PublishRefreshData();
}

void DATACENTER_All::SetCommissionRates(const std::vector<CVxStructCommissionRate>& rates) {
    CVxCore& core = CVxCore::GetInstance();
    core.ApplyCommissionRates(rates);
    core.PublishRefreshData();
}

void DATACENTER_All::Arrived(Part part) {
    arrived_[part] = true;
    if (!AllArrived()) return;
    // The kept quotes are let go once handed over: the core holds its own.
    CVxQuoteBlocks quotes;
    quotes.swap(quotes_);
    HandOver(quotes);
}

bool DATACENTER_All::AllArrived() const {
    for (bool arrived : arrived_)
        if (!arrived) return false;
    return true;
}

void DATACENTER_All::HandOver(const CVxQuoteBlocks& quotes) {
    CVxCore& core = CVxCore::GetInstance();
    // Records keep their addresses while split-off records are appended: the pairing
    // holds references to them.
    std::deque<CVxStructPositionDetail> working(details_.begin(), details_.end());
    SnapshotLegs::PairCombinationLegs(working, combines_,
                                      [&core](const CVxTypeTradeID& id) { return core.MakeComTradeID(id); });
    SnapshotLegs::DateTodaysDetails(working, trades_, core.GetTradingDay());
    core.ApplySnapshotInBlocks(quotes, account_, std::vector<CVxStructPositionDetail>(working.begin(), working.end()));
    FireOutPin("SetSnapshotOK", CVxParam());
    for (bool& arrived : arrived_) arrived = false;
}

// ---- DATACENTER_SetInited.

DATACENTER_SetInited::DATACENTER_SetInited(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                           CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void DATACENTER_SetInited::DeclarePins() {
    BindInPin(DeclareInPin<void()>(this, "SetInited"), this, &DATACENTER_SetInited::OnSetInited);
    DeclareOutPin<void()>(this, "Setted");
}

void DATACENTER_SetInited::OnSetInited() {
    CVxCore::GetInstance().SetAllInited();
    FireOutPin("Setted", CVxParam());
}

// ---- DATACENTER_IsInited.

DATACENTER_IsInited::DATACENTER_IsInited(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                         CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void DATACENTER_IsInited::DeclarePins() {
    BindInPin(DeclareInPin<void(CVxParam)>(this, "In"), this, &DATACENTER_IsInited::OnIn);
    DeclareOutPin<void(CVxParam)>(this, "NotInited");
    DeclareOutPin<void(CVxParam)>(this, "Inited");
}

void DATACENTER_IsInited::OnIn(const CVxParam& param) {
    FireOutPin(CVxCore::GetInstance().IsAllInited() ? "Inited" : "NotInited", param);
}

// ---- DATACENTER_WasInited.

DATACENTER_WasInited::DATACENTER_WasInited(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                           CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void DATACENTER_WasInited::DeclarePins() {
    BindInPin(DeclareInPin<void(CVxParam)>(this, "In"), this, &DATACENTER_WasInited::OnIn);
    DeclareOutPin<void(CVxParam)>(this, "NotInited");
    DeclareOutPin<void(CVxParam)>(this, "Inited");
}

void DATACENTER_WasInited::OnIn(const CVxParam& param) {
    FireOutPin(CVxCore::GetInstance().WasAllInited() ? "Inited" : "NotInited", param);
}
