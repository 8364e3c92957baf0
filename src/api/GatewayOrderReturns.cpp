// Order returns: every order event of the API (rejections, returns, error returns,
// queried orders) becomes an order record with the program's order id and the fields
// only the request side knows, handed to the core for the asker that placed or
// cancelled it.
#include "api/ApiGateway.h"
#include "api/ApiText.h"
#include "api/GatewayCore.h"
#include "api/RecordConvert.h"

using Api::CThostApiRecord;
using Api::CThostApiRecordBatch;
using Dispatcher::CTopic;
using Dispatcher::Item;
using namespace TradeApi;
using namespace VxDataType;

namespace {

// Error ids of the order record for the error returns.
constexpr int kCancelErrorReturn = 101;
constexpr int kInsertErrorReturn = 102;
constexpr int kConditionalOrderError = 103;

// A refused insert that no return numbered keeps the time it was refused at: the
// request itself carries none.
void StampRefusal(CVxStructOrder& order) {
    // Only a record still holding the default time is stamped, so an insert time already in the
    // stored request is kept.
    if (order.InsertTime == CVxTypeDateTime()) order.InsertTime.SetNow();
}

// Fields the API never carries: a return must not lose them.
void TakeRequestSideFields(const CVxStructOrder& request, CVxStructOrder& order) {
    order.Action = request.Action;
    order.ParkedStatus = request.ParkedStatus;
    order.CancelLock = request.CancelLock;
}

}  // namespace

// True means the batch was an order event and is dealt with, even when its handler found no
// matching order and dropped it. False means another record type, with nothing touched.
bool CThostApiGateway::OnOrderReturn(const CThostApiRecordBatch& batch) {
    switch (batch.First().m_nType) {
        case Api::kOnRspOrderInsert: OnInsertAnswer(batch); return true;
        case Api::kOnRspOrderAction: OnActionAnswer(batch); return true;
        case Api::kOnRtnOrder: OnOrderRtn(batch); return true;
        case Api::kOnErrRtnOrderInsert: OnInsertErrorReturn(batch); return true;
        case Api::kOnErrRtnOrderAction: OnActionErrorReturn(batch); return true;
        case Api::kOnRtnErrorConditionalOrder: OnConditionalOrderError(batch); return true;
        default: return false;
    }
}

// Returns nullptr for an unknown key and, unlike operator[], adds no empty record. The pointer
// leads into the table itself, so the handlers copy the record before marking it rejected.
CVxStructOrder* CThostApiGateway::FindOrderRequest(const OrderKey& key) {
    auto it = m_OrderRequests.find(key);
    return it == m_OrderRequests.end() ? nullptr : &it->second;
}

// Joins the three tables that RememberInsert fills, starting from the order id alone.
// m_OrderRefKeys supplies the session the insert was recorded under, so the order is still found
// after m_SessionID has changed. On false neither output has been written.
bool CThostApiGateway::FindInsert(int reference, CTopic& topic, CVxStructOrder& order) {
    auto asker = m_OrderRequesters.find(reference);
    auto key = m_OrderRefKeys.find(reference);
    if (asker == m_OrderRequesters.end() || key == m_OrderRefKeys.end()) return false;
    const CVxStructOrder* request = FindOrderRequest(key->second);
    if (!request) return false;
    topic = asker->second;
    order = *request;
    return true;
}

// The topic comes by value: the callback item goes onto a copy, and the asker's topic kept in the
// tables stays clean for the order's next return.
void CThostApiGateway::PublishOrder(CTopic topic, const CVxStructOrder& order) {
    SettleInsert(OrderKey(static_cast<int>(order.UniqueID.value), order.SessionID));
    topic.AddItem(Item("CThostApiGateway", "OnRtnOrder", 0));
    m_pCore->OnApiOrder(topic, order);
}

// Gives a return the id the program already uses for that order, or a new one. The order must have
// been through ConvertOrder first, because its UniqueID, SessionID and UserProductInfo are read
// here. The exchange's key is tried first, then the API's own identity, then the own session, and
// last a fresh id. On the way it updates the key tables, so the next return of the same order ends
// at the same key.
CThostApiGateway::OrderKey CThostApiGateway::ResolveOrderIdentity(const CThostFtdcOrderField& field,
                                                                  CVxStructOrder& order) {
    const bool own = IsOwnSession(field.SessionID);
    // The exchange's key of the order, and the API's own (front, session, OrderRef); an
    // order not yet accepted may lack the first, and an empty key matches nothing.
    const ExchangeKey exchangeKey(std::string(Api::ApiBytes(field.OrderLocalID)),
                                  std::string(Api::ApiBytes(field.TraderID)));
    const std::string orderRef(Api::ApiBytes(field.OrderRef));
    const RefKey refKey(field.FrontID, field.SessionID, orderRef);
    const bool hasExchangeKey = !exchangeKey.first.empty();
    const bool hasRefKey = !orderRef.empty();

    OrderKey key;
    auto byExchange = hasExchangeKey ? m_ExchangeKeyOrders.find(exchangeKey) : m_ExchangeKeyOrders.end();
    auto byRef = hasRefKey ? m_RefKeyOrders.find(refKey) : m_RefKeyOrders.end();
    // A match replaces the converted UniqueID by the stored one. The stored key is used whole,
    // session included, so it still leads to the record the order was first filed under.
    if (byExchange != m_ExchangeKeyOrders.end()) {
        key = byExchange->second;
        order.UniqueID = static_cast<std::uint32_t>(key.first);
    } else if (byRef != m_RefKeyOrders.end()) {
        key = byRef->second;
        order.UniqueID = static_cast<std::uint32_t>(key.first);
    } else if (own) {
        // An own order first seen here still bears the number it was inserted with, so this is the
        // same key RememberInsert made.
        key = OrderKey(static_cast<int>(order.UniqueID.value), order.SessionID);
    } else {
        // Another terminal's order, or one of an earlier run: an id of the program's own.
        // Orders of one order group of another terminal share one group here too.
        const std::uint32_t number = order.UniqueID.value;
        const bool madeByUs = order.UserProductInfo.View().substr(0, 2) == "Vx";
        // The bits above the lowest 14 are the group. Numbers 32769 and 32770 both give 2, so from
        // one session they land in one group here. A number below 16384 gives 0, names no group,
        // and takes a fresh id like an order with the "Vx" mark.
        if (!madeByUs && (number >> 14) >= 1) {
            const std::pair<int, int> group(order.SessionID, static_cast<int>(number >> 14));
            auto it = m_ForeignGroups.find(group);
            if (it != m_ForeignGroups.end()) {
                // The id is advanced inside the map, so the entry holds the last id handed out and
                // the next order of the group continues from it.
                m_pCore->NextOrderIDInGroup(it->second);
                order.UniqueID = it->second;
            } else {
                order.UniqueID = m_ForeignGroups[group] = m_pCore->NewGroupOrderID();
            }
        } else {
            order.UniqueID = m_pCore->NewGroupOrderID();
        }
        key = OrderKey(static_cast<int>(order.UniqueID.value), order.SessionID);
    }
    // Both keys are written whichever one matched. An order first known only by its OrderRef
    // thereby becomes findable by the exchange's key once a return brings one.
    if (hasExchangeKey) m_ExchangeKeyOrders[exchangeKey] = key;
    if (hasRefKey) {
        m_RefKeyOrders[refKey] = key;
        // Kept as the API spelled it, under the program's id. ReqOrderAction sends this text back,
        // since for another terminal's order the program's id is a different number.
        m_OrderRefTexts[static_cast<int>(order.UniqueID.value)] = orderRef;
    }
    // For an order not seen before, operator[] creates an empty record here, and the three fields
    // take its default values.
    TakeRequestSideFields(m_OrderRequests[key], order);
    return key;
}

// Files an order without publishing it; a null field leaves the order and the tables as they are.
CVxStructOrder& CThostApiGateway::MapApiOrder(const CThostFtdcOrderField* field, CVxStructOrder& order) {
    if (!field) return order;
    Api::ConvertOrder(*field, order);
    // The copy into the table happens after ResolveOrderIdentity has run, so the stored record has
    // the final id and the request-side fields.
    m_OrderRequests[ResolveOrderIdentity(*field, order)] = order;
    return order;
}

void CThostApiGateway::OnInsertAnswer(const CThostApiRecordBatch& batch) {
    const CThostApiRecord& first = batch.First();
    if (first.ErrorID() == 0) return;  // accepted: the order's returns follow
    CTopic topic;
    CVxStructOrder order;
    // An insert uses its order id as request id, so the answer's request id is the reference to
    // look up. Rejections built by PostOrderRejection keep to the same rule.
    if (!FindInsert(first.m_nRequestID, topic, order)) return;
    order.SubmitStatus = CVxEnumOrderSubmitStatus::InsertRejected;
    order.StatusMsg = CVxTypeMsg(Api::FromApiText(first.m_RspInfo.ErrorMsg), first.ErrorID());
    StampRefusal(order);
    PublishOrder(topic, order);
}

void CThostApiGateway::OnActionAnswer(const CThostApiRecordBatch& batch) {
    const CThostApiRecord& first = batch.First();
    if (first.ErrorID() == 0) return;
    auto action = m_ActionKeys.find(first.m_nRequestID);
    if (action == m_ActionKeys.end()) return;
    const OrderKey key = action->second;
    // The request id is used up by its refusal. The asker in m_ActionRequesters stays, because
    // later returns of the order are still routed by it.
    m_ActionKeys.erase(action);
    const CVxStructOrder* request = FindOrderRequest(key);
    if (!request) return;
    CTopic topic;
    auto asker = m_ActionRequesters.find(key);
    // Without a recorded canceller the topic stays empty and the refusal is published all the
    // same.
    if (asker != m_ActionRequesters.end()) topic = asker->second;
    CVxStructOrder order = *request;
    order.SubmitStatus = CVxEnumOrderSubmitStatus::CancelRejected;
    order.StatusMsg = CVxTypeMsg(Api::FromApiText(first.m_RspInfo.ErrorMsg), first.ErrorID());
    PublishOrder(topic, order);
}

void CThostApiGateway::OnOrderRtn(const CThostApiRecordBatch& batch) {
    const auto* field = batch.FirstField<CThostFtdcOrderField>();
    if (!field) return;
    CVxStructOrder order;
    Api::ConvertOrder(*field, order);
    const OrderKey key = ResolveOrderIdentity(*field, order);
    // Every return of the order reaches whoever cancelled it, or else whoever placed it.
    CTopic topic;
    auto canceller = m_ActionRequesters.find(key);
    auto placer = m_OrderRequesters.find(static_cast<int>(order.UniqueID.value));
    // The Action comes from the stored request, not from the API. It is Cancel once ReqOrderAction
    // has stored the cancel, which is what turns the returns from the placer to the canceller. The
    // placer table is keyed by id alone, hence the session test in the other branch. An order
    // matching neither goes out with an empty topic.
    if (order.Action == CVxEnumOrderAction::Cancel && canceller != m_ActionRequesters.end())
        topic = canceller->second;
    else if (IsOwnSession(field->SessionID) && placer != m_OrderRequesters.end())
        topic = placer->second;
    // Stored before publishing, so that anything the core asks for during the call meets the new
    // state.
    m_OrderRequests[key] = order;
    PublishOrder(topic, order);
}

void CThostApiGateway::OnInsertErrorReturn(const CThostApiRecordBatch& batch) {
    const auto* field = batch.FirstField<CThostFtdcInputOrderField>();
    if (!field) return;
    CTopic topic;
    CVxStructOrder order;
    // This return is matched by OrderRef read as a number, which for an own insert is the order
    // id.
    if (!FindInsert(TextToInt(Api::ApiBytes(field->OrderRef)), topic, order)) return;
    // Rejected as the insert's answer says; this return must not make it pending again.
    order.SubmitStatus = CVxEnumOrderSubmitStatus::InsertRejected;
    const std::string text = Api::FromApiText(batch.First().m_RspInfo.ErrorMsg);
    // The record gets the fixed id 102 whatever the front's error id was, and the name of the
    // return when the front sent no text.
    order.StatusMsg = CVxTypeMsg(text.empty() ? "OnErrRtnOrderInsert" : text, kInsertErrorReturn);
    StampRefusal(order);
    PublishOrder(topic, order);
}

void CThostApiGateway::OnActionErrorReturn(const CThostApiRecordBatch& batch) {
    const auto* field = batch.FirstField<CThostFtdcOrderActionField>();
    // Any other action status is dropped here, before a lookup, and publishes nothing.
    if (!field || field->OrderActionStatus != 'c') return;
    // The cancelled order by the exchange's key, else by the API's own identity.
    const ExchangeKey exchangeKey(std::string(Api::ApiBytes(field->OrderLocalID)),
                                  std::string(Api::ApiBytes(field->TraderID)));
    const std::string orderRef(Api::ApiBytes(field->OrderRef));
    OrderKey key;
    auto byExchange = exchangeKey.first.empty() ? m_ExchangeKeyOrders.end() : m_ExchangeKeyOrders.find(exchangeKey);
    auto byRef = orderRef.empty() ? m_RefKeyOrders.end()
                                  : m_RefKeyOrders.find(RefKey(field->FrontID, field->SessionID, orderRef));
    // Same precedence as in ResolveOrderIdentity, but nothing is recorded and no id is made up: a
    // cancel for an unknown order ends here. The own-session case serves an order that no return
    // has entered in the key tables yet.
    if (byExchange != m_ExchangeKeyOrders.end())
        key = byExchange->second;
    else if (byRef != m_RefKeyOrders.end())
        key = byRef->second;
    else if (!orderRef.empty() && IsOwnSession(field->SessionID))
        key = OrderKey(TextToInt(orderRef), field->SessionID);
    else
        return;
    auto asker = m_ActionRequesters.find(key);
    const CVxStructOrder* request = FindOrderRequest(key);
    // Unlike OnActionAnswer, this needs a recorded canceller as well as the stored order, so
    // refused cancels the program did not ask for are not published.
    if (asker == m_ActionRequesters.end() || !request) return;
    CVxStructOrder order = *request;
    order.SubmitStatus = CVxEnumOrderSubmitStatus::CancelRejected;
    order.StatusMsg = CVxTypeMsg(Api::FromApiText(field->StatusMsg), kCancelErrorReturn);
    PublishOrder(asker->second, order);
}

void CThostApiGateway::OnConditionalOrderError(const CThostApiRecordBatch& batch) {
    const auto* field = batch.FirstField<CThostFtdcErrorConditionalOrderField>();
    if (!field) return;
    CTopic topic;
    CVxStructOrder order;
    if (!FindInsert(field->RequestID, topic, order)) return;
    order.StatusMsg = CVxTypeMsg(Api::FromApiText(field->ErrorMsg), kConditionalOrderError);
    // A cancel sent meanwhile would have left Cancel in the stored record; what failed here is the
    // insert.
    order.Action = CVxEnumOrderAction::Insert;
    order.SubmitStatus = CVxEnumOrderSubmitStatus::InsertRejected;
    StampRefusal(order);
    PublishOrder(topic, order);
}
