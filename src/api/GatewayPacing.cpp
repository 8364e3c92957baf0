// The one door of order requests to the trading API: inserts and cancels the terminal
// makes on its own (全撤, closing every position, the reverse, parked and conditional
// orders going out, a modification's cancel and new order) keep within the API's flow
// control (orders in flight, requests a second) and go out in turn: what the API refuses
// for the pace waits here and is tried again the moment the API's count lets it out
// (OrderPace.h), none is dropped for it. A request
// the trader typed goes out at once and is refused as the API refuses it. An insert whose
// price the program took from the quote by a rule takes it from the quote again each time
// it is tried, so that it leaves at the price of its moment; a typed price stands.
#include "api/ApiGateway.h"
#include "api/GatewayCore.h"

namespace {

bool RefusedForThePace(int result) {
    return result == TradeApi::kTooManyPending || result == TradeApi::kTooManyPerSecond;
}

}  // namespace

CThostApiGateway::TraderCall CThostApiGateway::InsertCall(const OrderKey& key,
                                                          const TradeApi::CThostFtdcInputOrderField& field) {
    return [this, key, field = TradeApi::CThostFtdcInputOrderField(field)](TradeApi::CThostFtdcTraderApi& api) mutable {
        VxDataType::CVxStructOrder* request = FindOrderRequest(key);
        if (request && m_pCore->RepriceByRule(*request)) field.LimitPrice = request->Price.price.value;
        return api.ReqOrderInsert(&field, field.RequestID);
    };
}

void CThostApiGateway::IssueOrderRequest(bool cancel, int requestId, TraderCall call, bool inTurn) {
    // Behind the requests that wait: in the order they were asked for.
    if (inTurn && !m_PacedRequests.empty()) {
        m_PacedRequests.push_back(PacedRequest{cancel, requestId, std::move(call)});
        return;
    }
    const int result = m_pTraderApi ? call(*m_pTraderApi) : kGatewayApiFailed;
    if (inTurn && RefusedForThePace(result)) {
        m_PacedRequests.push_back(PacedRequest{cancel, requestId, std::move(call)});
        if (m_PaceTimer == 0) SchedulePacedRequests(result);
        return;
    }
    EndOrderRequestCall(cancel, requestId, result);
}

void CThostApiGateway::EndOrderRequestCall(bool cancel, int requestId, int result) {
    if (result == 0) m_Pace.Taken(Api::COrderPace::Clock::now());
    const char* name = cancel ? "ReqOrderAction" : "ReqOrderInsert";
    if (ReportRequestError(name, result, requestId)) {
        PostOrderRejection(cancel ? Api::kOnRspOrderAction : Api::kOnRspOrderInsert, requestId, kGatewayApiFailed,
                           NotSentReason(result, cancel));
        return;
    }
    if (cancel) return;
    auto key = m_OrderRefKeys.find(requestId);
    if (key != m_OrderRefKeys.end()) m_InsertsInFlight.insert(key->second);
}

void CThostApiGateway::SendPacedRequests() {
    m_PaceTimer = 0;
    while (!m_PacedRequests.empty()) {
        const int result = m_pTraderApi ? m_PacedRequests.front().send(*m_pTraderApi) : kGatewayApiFailed;
        if (RefusedForThePace(result)) {
            SchedulePacedRequests(result);
            return;
        }
        const PacedRequest sent = std::move(m_PacedRequests.front());
        m_PacedRequests.pop_front();
        EndOrderRequestCall(sent.cancel, sent.requestId, result);
    }
}

void CThostApiGateway::SchedulePacedRequests(int refusal) {
    m_bPaceAwaitsAnswer = refusal == TradeApi::kTooManyPending;
    const int milliseconds = m_Pace.MillisecondsToNextTry(refusal, Api::COrderPace::Clock::now());
    // The timer counts whole milliseconds, cut: half a millisecond more keeps it from
    // reading the count one short.
    m_PaceTimer = SetTimer([this] { SendPacedRequests(); }, (milliseconds + 0.5) / 1000.0);
}

void CThostApiGateway::OnOrderAnswered() {
    // An answer frees a place among the orders in flight at once: the next waiting
    // request goes out on the next turn of the loop, not after the look-again pause.
    if (!m_bPaceAwaitsAnswer || m_PaceTimer == 0) return;
    KillTimer(m_PaceTimer);
    m_bPaceAwaitsAnswer = false;
    m_PaceTimer = SetTimer([this] { SendPacedRequests(); }, 0);
}

void CThostApiGateway::FailPacedRequests() {
    if (m_PaceTimer != 0) {
        KillTimer(m_PaceTimer);
        m_PaceTimer = 0;
    }
    m_bPaceAwaitsAnswer = false;
    std::deque<PacedRequest> failed;
    failed.swap(m_PacedRequests);
    for (const PacedRequest& request : failed) {
        ReportRequestError(request.cancel ? "ReqOrderAction" : "ReqOrderInsert", kGatewayApiFailed, request.requestId);
        PostOrderRejection(request.cancel ? Api::kOnRspOrderAction : Api::kOnRspOrderInsert, request.requestId,
                           kGatewayApiFailed, request.cancel ? kTradeDownCancelNotSent : kTradeDownOrderNotSent);
    }
}
