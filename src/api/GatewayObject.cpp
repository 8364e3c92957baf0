// The gateway object: construction with its 26 request topics, the window shared by
// the agent and the wrapper, request ids with their askers, the error report every
// request shares, and the queue of queries that wait for the API's query slot.
#include <boost/function.hpp>

#include "api/ApiGateway.h"

#include <algorithm>
#include "api/GatewayCore.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using namespace VxDataType;

namespace {

// Request ids of the gateway stay below the order reference numbers (group 1 and up),
// which the order path uses as request ids of its own.
constexpr int kFirstRequestID = 10;
constexpr int kRequestIDLimit = 0x4000;

CTopic RequestTopic(const char* name) { return CTopic(Item("CThostApiGateway", name)); }

// A handler that takes the payload's values.
template <class... A>
void Bind(CThostApiGateway& gateway, const char* name, void (CThostApiGateway::*handler)(const CTopic&, A...)) {
    gateway.Subscribe(RequestTopic(name), boost::function<void(const CTopic&, A...)>(
                                              [&gateway, handler](const CTopic& topic, A... values) {
                                                  (gateway.*handler)(topic, values...);
                                              }));
}

// A handler that runs only for a payload of these types, whose values it does not use.
template <class... Payload>
void BindIgnoring(CThostApiGateway& gateway, const char* name, void (CThostApiGateway::*handler)(const CTopic&)) {
    gateway.Subscribe(RequestTopic(name), boost::function<void(const CTopic&, const Payload&...)>(
                                              [&gateway, handler](const CTopic& topic, const Payload&...) {
                                                  (gateway.*handler)(topic);
                                              }));
}

}  // namespace

CThostApiGateway::CThostApiGateway(Api::IGatewayCore* core, Api::IApiFactory* factory)
    : CThostApiWrapper(factory), CDispatcherAgent(&m_hWnd, "CThostApiGateway"), m_pCore(core) {
    SubscribeRequestTopics();
}

CThostApiGateway::~CThostApiGateway() = default;

void CThostApiGateway::SubscribeRequestTopics() {
    using G = CThostApiGateway;
    BindIgnoring<CVxTypeInstrumentID, CVxTypeOrderSysID>(*this, "ReqQryOrder", &G::ReqQryOrder);
    Bind(*this, "ReqQryTradingAccount", &G::ReqQryTradingAccount);
    Bind(*this, "ReqQryInvestor", &G::ReqQryInvestor);
    Bind(*this, "ReqQryBrokerTradingParams", &G::ReqQryBrokerTradingParams);
    Bind(*this, "ReqQryAllInstrument", &G::ReqQryAllInstrument);
    BindIgnoring<CVxTypeInstrumentID>(*this, "ReqQryDepthMarketData", &G::ReqQryDepthMarketData);
    Bind(*this, "ReqQryContractBank", &G::ReqQryContractBank);
    BindIgnoring<CVxTypeInstrumentID>(*this, "ReqQryInvestorPosition", &G::ReqQryInvestorPosition);
    BindIgnoring<CVxTypeInstrumentID>(*this, "ReqQryInvestorPositionDetail", &G::ReqQryInvestorPositionDetail);
    BindIgnoring<CVxTypeInstrumentID>(*this, "ReqQryInvestorPositionCombineDetail",
                                      &G::ReqQryInvestorPositionCombineDetail);
    Bind(*this, "ReqQryAllTrade", &G::ReqQryAllTrade);
    Bind(*this, "ReqQryNotice", &G::ReqQryNotice);
    Bind(*this, "ReqQrySettlementInfoConfirm", &G::ReqQrySettlementInfoConfirm);
    Bind(*this, "ReqQrySettlementInfo", &G::ReqQrySettlementInfo);
    Bind(*this, "ReqQryInstrumentMarginRate", &G::ReqQryInstrumentMarginRate);
    Bind(*this, "ReqQryInstrumentCommissionRate", &G::ReqQryInstrumentCommissionRate);
    Bind(*this, "ReqQueryMaxOrderVolume", &G::ReqQueryMaxOrderVolume);
    Bind(*this, "ReqConnect", &G::ReqConnect);
    Bind(*this, "ReqUserLogin", &G::ReqUserLogin);
    Bind(*this, "ReqMdUserLogin", &G::ReqMdUserLogin);
    Bind(*this, "ReqSettlementInfoConfirm", &G::ReqSettlementInfoConfirm);
    Bind(*this, "ReqQryCFMMCTradingAccountKey", &G::ReqQryCFMMCTradingAccountKey);
    Bind(*this, "ReqUserPasswordUpdate", &G::ReqUserPasswordUpdate);
    Bind(*this, "ReqTradingAccountPasswordUpdate", &G::ReqTradingAccountPasswordUpdate);
    Bind(*this, "SubscribeMarketData", &G::SubscribeMarketData);
    Bind(*this, "UnSubscribeMarketData", &G::UnSubscribeMarketData);
}

bool CThostApiGateway::ProcessWindowMessage(Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam,
                                            Platform::LRESULT& result) {
    if (ProcessAgentMessage(message, wParam, lParam, result)) return true;
    return CThostApiWrapper::ProcessWindowMessage(message, wParam, lParam, result);
}

int CThostApiGateway::TakeRequestID() {
    // Ids wrap within their range; an id whose request still waits for its answer, or
    // whose answer is still being collected, is skipped.
    int id = m_nNextRequestID;
    for (int tries = 0; tries < kRequestIDLimit - kFirstRequestID; ++tries) {
        id = m_nNextRequestID;
        m_nNextRequestID = id + 1 >= kRequestIDLimit ? kFirstRequestID : id + 1;
        if (!m_Requesters.count(id) && !IsRequestIdInBatch(id)) break;
    }
    return id;
}

int CThostApiGateway::NewRequestID(const CTopic& topic, ApiSide side) {
    const int id = TakeRequestID();
    // The id names this request from now on, not a bank request answered under it before.
    m_AnsweredBankRequests.erase(std::remove(m_AnsweredBankRequests.begin(), m_AnsweredBankRequests.end(), id),
                                 m_AnsweredBankRequests.end());
    m_Requesters[id] = Requester{SourceOf(side), topic.CopyWithout("CThostApiGateway").CopyWithout("_AgentName"), {}};
    return id;
}

bool CThostApiGateway::ReportRequestError(const std::string& name, int code, int requestId, const std::string& text) {
    auto it = m_Requesters.find(requestId);
    if (code == 0) {
        if (it != m_Requesters.end()) it->second.errorName = name;
        return false;
    }
    CTopic topic;
    if (it != m_Requesters.end()) {
        topic = std::move(it->second.topic);
        m_Requesters.erase(it);
    }
    PostError(std::move(topic), name,
              code == kGatewayBadArgument ? CVxTypeMsg("非法参数类型", kGatewayBadArgument)
                                          : CVxTypeMsg(text.empty() ? "调用API出错" : text, kGatewayApiFailed));
    return true;
}

void CThostApiGateway::PostError(CTopic topic, const std::string& name, const CVxTypeMsg& message) {
    topic.AddItem(Item("CThostApiGatewayError", name, 0));
    Post(topic, CVxParam(message));
}

void CThostApiGateway::SendTraderRequest(const char* errorName, int requestId, const TraderCall& call) {
    ReportRequestError(errorName, m_pTraderApi ? call(*m_pTraderApi) : kGatewayApiFailed, requestId);
}

void CThostApiGateway::SendTraderQuery(const char* errorName, int requestId, TraderCall call) {
    if (!m_pTraderApi) {
        ReportRequestError(errorName, kGatewayApiFailed, requestId);
        return;
    }
    // The API takes as many queries at a time as its front allows; the others wait here
    // in order and go out as answers come in.
    if (m_DeferredQueries.empty()) {
        const int result = call(*m_pTraderApi);
        if (result != TradeApi::kTooManyPending) {
            ReportRequestError(errorName, result, requestId);
            return;
        }
    }
    m_DeferredQueries.push_back(DeferredQuery{TraderSource(), requestId, errorName, std::move(call)});
}

void CThostApiGateway::SendDeferredQueries() {
    while (!m_DeferredQueries.empty() && m_pTraderApi) {
        const int result = m_DeferredQueries.front().send(*m_pTraderApi);
        if (result == TradeApi::kTooManyPending) return;
        DeferredQuery query = std::move(m_DeferredQueries.front());
        m_DeferredQueries.pop_front();
        ReportRequestError(query.errorName, result, query.requestId);
    }
}

void CThostApiGateway::FailDeferredQueries() {
    std::deque<DeferredQuery> failed;
    failed.swap(m_DeferredQueries);
    for (const DeferredQuery& query : failed) ReportRequestError(query.errorName, kGatewayApiFailed, query.requestId);
}

void CThostApiGateway::FailRequestsOf(int source) {
    if (source == 0) return;
    if (source == TraderSource()) {
        FailPacedRequests();
        FailDeferredQueries();
    }
    for (auto it = m_Requesters.begin(); it != m_Requesters.end();) {
        auto next = std::next(it);
        if (it->second.source == source) {
            // A request that went out on a connection that is gone is never answered.
            const std::string name = it->second.errorName;
            if (name.empty())
                m_Requesters.erase(it);
            else
                ReportRequestError(name, kGatewayApiFailed, it->first);
        }
        it = next;
    }
}
