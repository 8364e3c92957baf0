// The order path (insertions and cancels, with the tables the order returns match
// against) and the market-data subscriptions.
#include <cstdio>
#include <cstring>
#include <vector>

#include "api/ApiGateway.h"
#include "api/ApiText.h"
#include "api/RecordConvert.h"
#include "api/TraderCall.h"

using Api::ToApiText;
using Dispatcher::CTopic;
using namespace TradeApi;
using namespace VxDataType;

namespace {

// Whoever placed an order: the core's request topic without the items of the path.
CTopic AskerOf(const CTopic& topic) {
    return topic.CopyWithout("CThostApiGateway").CopyWithout("_AgentName").CopyWithout("CORE_TRADING");
}

}  // namespace

// An order whose Action is neither Insert nor Cancel is passed over without a report.
void CThostApiGateway::ReqOrderInsertOrAction(const CTopic& topic, const CVxStructOrder& order, bool inTurn) {
    const CTopic asker = AskerOf(topic);
    if (order.Action == CVxEnumOrderAction::Insert) ReqOrderInsert(topic, asker, order, inTurn);
    if (order.Action == CVxEnumOrderAction::Cancel) ReqOrderAction(topic, asker, order, inTurn);
}

void CThostApiGateway::RefuseOrderInsert(const CTopic& topic, const CVxStructOrder& order, const std::string& reason) {
    // Must come before the rejection is posted: FindInsert drops an answer whose order is in none
    // of the tables.
    RememberInsert(AskerOf(topic), order);
    PostOrderRejection(Api::kOnRspOrderInsert, static_cast<int>(order.UniqueID.value), kGatewayBadArgument, reason);
}

// Fills the tables FindInsert reads. The returned reference is the stored record itself, so the
// caller can complete it in place; a record already under the same key is overwritten.
CVxStructOrder& CThostApiGateway::RememberInsert(const CTopic& asker, const CVxStructOrder& order) {
    const int reference = static_cast<int>(order.UniqueID.value);
    const OrderKey key(reference, m_SessionID);
    // Recorded also when refused, so that the refusal reaches the order's asker.
    m_OrderRequesters[reference] = asker;
    m_OrderRefKeys[reference] = key;
    CVxStructOrder& stored = m_OrderRequests[key] = order;
    // The caller's session id gives way to the current one, so the record agrees with its key.
    // PublishOrder rebuilds the key from these two fields.
    stored.SessionID = m_SessionID;
    return stored;
}

void CThostApiGateway::ReqOrderInsert(const CTopic& topic, const CTopic& asker, const CVxStructOrder& order,
                                      bool inTurn) {
    CThostFtdcInputOrderField field{};
    ToApiText(field.BrokerID, m_BrokerID, 10);
    ToApiText(field.InvestorID, m_UserID, 12);
    const bool sendable = Api::ConvertInputOrder(order, field);
    const int reference = static_cast<int>(order.UniqueID.value);
    CVxStructOrder& stored = RememberInsert(asker, order);
    // The order is already recorded at this point, so the refusal can find its asker. It is
    // reported twice: as a gateway error under a request id of its own, and as an order rejection
    // under the order id.
    if (!sendable) {
        ReportRequestError("ReqOrderInsert", kGatewayBadArgument, NewRequestID(topic, ApiSide::Trader));
        PostOrderRejection(Api::kOnRspOrderInsert, reference, kGatewayBadArgument, std::string());
        return;
    }
    stored.OrderRef = Api::FromApiText(field.OrderRef);
    IssueOrderRequest(false, reference, InsertCall(OrderKey(reference, stored.SessionID), field), inTurn);
}

void CThostApiGateway::ReqOrderAction(const CTopic& topic, const CTopic& asker, const CVxStructOrder& order,
                                      bool inTurn) {
    CThostFtdcInputOrderActionField field{};
    ToApiText(field.BrokerID, m_BrokerID, 10);
    ToApiText(field.InvestorID, m_UserID, 12);
    Api::ConvertOrderAction(order, field);
    // A cancel takes a gateway request id, below 16384, while inserts use order ids, so their
    // answers are told apart by number.
    const int id = NewRequestID(topic, ApiSide::Trader);
    const int reference = static_cast<int>(order.UniqueID.value);
    const bool own = IsOwnSession(order.SessionID);
    // The order as the API knows it: the OrderRef its returns gave, or for an own order
    // that has had no return yet, the number its insertion was sent with.
    auto text = m_OrderRefTexts.find(reference);
    // Another terminal's order without a recorded text goes out with an empty OrderRef, since its
    // id here means nothing to the API.
    if (text != m_OrderRefTexts.end())
        ToApiText(field.OrderRef, text->second, 12);
    else if (own)
        std::snprintf(field.OrderRef, sizeof field.OrderRef, "%d", reference);
    field.FrontID = order.FrontID;
    // An own order that has had no return yet may lack its front, which is then taken from the
    // session's entry.
    if (field.FrontID == 0 && own) field.FrontID = m_SessionFronts[order.SessionID];
    field.SessionID = order.SessionID;

    const OrderKey key(reference, order.SessionID);
    // Keyed by the order, so a second cancel of it replaces the asker. m_ActionKeys is keyed by
    // request id, because a refusal brings back only that.
    m_ActionRequesters[key] = asker;
    m_ActionKeys[id] = key;
    // Puts Action Cancel in the stored record, from which TakeRequestSideFields carries it into
    // every later return and OnOrderRtn picks the canceller.
    m_OrderRequests[key] = order;
    IssueOrderRequest(true, id, Api::MakeTraderCall(&CThostFtdcTraderApi::ReqOrderAction, field, id), inTurn);
}

std::string CThostApiGateway::NotSentReason(int result, bool cancel) const {
    // A lost log-in outranks the result code. With the log-in up, only the two flow limits have a
    // text of their own; other codes give an empty string, for which PostOrderRejection puts in
    // its standard wording.
    if (!m_bTradeLoggedIn) return cancel ? kTradeDownCancelNotSent : kTradeDownOrderNotSent;
    const char* cause = result == TradeApi::kTooManyPending     ? kTooManyPendingNotSent
                        : result == TradeApi::kTooManyPerSecond ? kTooManyPerSecondNotSent
                                                                 : nullptr;
    return cause ? std::string(cause) + (cancel ? ", 撤单未发出" : ", 报单未发出") : std::string();
}

// Builds a record shaped like the API's own answer, so one path reports local and remote refusals.
// The request id must be the order id for an insert and the action's request id for a cancel. The
// code must not be 0, which the answer handlers read as accepted.
void CThostApiGateway::PostOrderRejection(int type, int requestId, int code, const std::string& reason) {
    auto record = std::make_shared<Api::CThostApiRecord>();
    record->m_nType = type;
    record->m_nRequestID = requestId;
    record->m_bIsLast = true;
    record->m_RspInfo.ErrorID = code;
    const char* standard = code == kGatewayBadArgument ? "非法参数类型" : "调用API出错";
    ToApiText(record->m_RspInfo.ErrorMsg, reason.empty() ? standard : reason);
    PostOwnRecord(std::move(record));
}

void CThostApiGateway::SubscribeMarketData(const CTopic& topic, const std::set<CVxTypeInstrumentID>& instruments) {
    ReqMarketData(topic, instruments, true);
}

void CThostApiGateway::UnSubscribeMarketData(const CTopic& topic, const std::set<CVxTypeInstrumentID>& instruments) {
    ReqMarketData(topic, instruments, false);
}

void CThostApiGateway::ReqMarketData(const CTopic& topic, const std::set<CVxTypeInstrumentID>& instruments,
                                     bool subscribe) {
    // The API takes writable char pointers, so the ids are copied into strings that live until the
    // call returns. All copies are made before the first pointer is taken, as a growing vector
    // could move them.
    std::vector<std::string> copies;  // in id order, as the exchange spells them
    copies.reserve(instruments.size());
    for (const CVxTypeInstrumentID& instrument : instruments) copies.emplace_back(instrument.View());
    std::vector<char*> ids;
    ids.reserve(copies.size());
    for (std::string& id : copies) ids.push_back(id.data());
    // Taken even though the answers carry no id, so that a failed call can be reported to its
    // asker. ReportRequestError removes the entry on failure, and the last line removes it on
    // success.
    const int id = NewRequestID(topic, ApiSide::Md);
    // An empty set is refused as a bad argument and never reaches the API.
    if (ids.empty()) {
        ReportRequestError(subscribe ? "SubscribeMarketData" : "UnSubscribeMarketData", kGatewayBadArgument, id);
        return;
    }
    const int count = static_cast<int>(ids.size());
    const int result = !m_pMdApi ? kGatewayApiFailed
                       : subscribe ? m_pMdApi->SubscribeMarketData(ids.data(), count)
                                   : m_pMdApi->UnSubscribeMarketData(ids.data(), count);
    // The front answers each instrument without a request id: nobody waits on this one.
    if (!ReportRequestError(subscribe ? "MdSubscribeMarketData" : "MdUnSubscribeMarketData", result, id))
        m_Requesters.erase(id);
}
