// The trading-API gateway: the one object through which the program speaks to the
// broker. It is the API wrapper (the two API objects and the hidden window their
// records arrive on) and the dispatcher agent "CThostApiGateway" on the same window.
// Request topics become numbered API requests with the asker remembered under the
// number; answers come back as batches of records and are published to the asker as
// Item("CThostApiGateway", <callback>) or Item("CThostApiGatewayError", <callback>);
// order, trade and quote returns and the login data go to the trading core.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "api/ApiWrapper.h"
#include "api/OrderPace.h"
#include "api/TransferRequest.h"
#include "datatype/VxAccount.h"
#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"
#include "dispatcher/DispatcherAgent.h"

namespace Api {
class IGatewayCore;
}

// Error codes of the gateway's own refusals (the payload's code).
constexpr int kGatewayBadArgument = 10001;   // "非法参数类型": refused before any API call
constexpr int kGatewayApiFailed = 10002;     // "调用API出错": no API object, or the API did not send
constexpr int kGatewayEmptyField = 10000;    // "Empty Field": an answer without its field
// The reasons an order or a cancel that could not go out while the trading front is
// not logged in comes back refused with.
constexpr const char* kTradeDownOrderNotSent = "交易服务器连接中断, 报单未发出";
constexpr const char* kTradeDownCancelNotSent = "交易服务器连接中断, 撤单未发出";
// The confirmation of the settlement statement asked for while the trading front is not
// logged in: the statement is shown again after the next log-in until it is confirmed.
constexpr const char* kTradeDownConfirmNotSent =
    "交易服务器连接中断, 结算单确认未发出, 结算单仍未确认: 连接恢复后将再次显示结算单, 请再确认";
// The causes of an order or a cancel the API's flow control refused at the call.
constexpr const char* kTooManyPendingNotSent = "未处理请求超过许可数";
constexpr const char* kTooManyPerSecondNotSent = "发送请求过快";

class CThostApiGateway : public Api::CThostApiWrapper, public Dispatcher::CDispatcherAgent {
public:
    using CTopic = Dispatcher::CTopic;
    using OrderKey = std::pair<int, int>;  // (order reference number, SessionID)

    // Which API object a request goes to.
    enum class ApiSide { Trader, Md };

    // Subscribes the 26 request topics. `core` receives returns and login data and must
    // outlive the gateway; without a factory the API objects come from the linked library.
    explicit CThostApiGateway(Api::IGatewayCore* core, Api::IApiFactory* factory = nullptr);
    ~CThostApiGateway() override;

    // ---- Request topics ("CThostApiGateway", <name>), each handler named after its topic.
    void ReqQryOrder(const CTopic& topic);
    void ReqQryTradingAccount(const CTopic& topic);
    void ReqQryInvestor(const CTopic& topic);
    void ReqQryBrokerTradingParams(const CTopic& topic);
    void ReqQryAllInstrument(const CTopic& topic);
    void ReqQryDepthMarketData(const CTopic& topic);
    void ReqQryContractBank(const CTopic& topic);
    void ReqQryInvestorPosition(const CTopic& topic);
    void ReqQryInvestorPositionDetail(const CTopic& topic);
    void ReqQryInvestorPositionCombineDetail(const CTopic& topic);
    void ReqQryAllTrade(const CTopic& topic);
    void ReqQryNotice(const CTopic& topic);
    void ReqQrySettlementInfoConfirm(const CTopic& topic);
    void ReqQrySettlementInfo(const CTopic& topic, const VxDataType::CVxTypeDate& day);
    void ReqQryInstrumentMarginRate(const CTopic& topic, const VxDataType::CVxTypeInstrumentID& instrument,
                                    VxDataType::CVxEnumHedgeFlag hedge);
    void ReqQryInstrumentCommissionRate(const CTopic& topic, const VxDataType::CVxTypeInstrumentID& instrument);
    void ReqQueryMaxOrderVolume(const CTopic& topic, const VxDataType::CVxTypeInstrumentID& instrument,
                                VxDataType::CVxEnumDirection direction, VxDataType::CVxEnumOffsetFlag offset,
                                VxDataType::CVxEnumHedgeFlag hedge);
    void ReqConnect(const CTopic& topic, const std::vector<std::string>& tradeFronts,
                    const std::vector<std::string>& mdFronts);
    void ReqUserLogin(const CTopic& topic);
    void ReqMdUserLogin(const CTopic& topic);
    void ReqSettlementInfoConfirm(const CTopic& topic);
    void ReqQryCFMMCTradingAccountKey(const CTopic& topic);
    void ReqUserPasswordUpdate(const CTopic& topic, const VxDataType::CVxTypePassword& oldPassword,
                               const VxDataType::CVxTypePassword& newPassword);
    void ReqTradingAccountPasswordUpdate(const CTopic& topic, const VxDataType::CVxTypePassword& oldPassword,
                                         const VxDataType::CVxTypePassword& newPassword);
    // Also called directly by the core with an empty topic.
    void SubscribeMarketData(const CTopic& topic, const std::set<VxDataType::CVxTypeInstrumentID>& instruments);
    void UnSubscribeMarketData(const CTopic& topic, const std::set<VxDataType::CVxTypeInstrumentID>& instruments);

    // ---- Direct calls.

    // The core's order path: action 1 inserts, 2 cancels, anything else does nothing.
    // Every order request passes here on its way to the API. One `inTurn` (every request
    // the terminal makes on its own: batches, cancels, the legs and replacements that
    // follow a return) keeps within the API's flow control: what it refuses for the pace
    // waits here, after the requests before it, and goes out as soon as the API takes it.
    // Any other (the order the trader just typed) goes out at once, and a refusal for the
    // pace comes back to its asker saying so.
    void ReqOrderInsertOrAction(const CTopic& topic, const VxDataType::CVxStructOrder& order, bool inTurn = false);
    // Order requests waiting for their turn.
    std::size_t PacedRequestCount() const { return m_PacedRequests.size(); }
    // An insert the core will not send: it comes back to its asker rejected with the
    // reason, as a rejection by the API would.
    void RefuseOrderInsert(const CTopic& topic, const VxDataType::CVxStructOrder& order, const std::string& reason);
    // The transfer dialog's buttons.
    void ReqQueryBankAccountMoneyByFuture(const CTopic& topic, const VxDataType::CVxStructTransferRequest& request);
    void ReqFromBankToFutureByFuture(const CTopic& topic, const VxDataType::CVxStructTransferRequest& request,
                                     const double& amount);
    void ReqFromFutureToBankByFuture(const CTopic& topic, const VxDataType::CVxStructTransferRequest& request,
                                     const double& amount);
    void ReqQryTransferSerial(const CTopic& topic, const VxDataType::CVxStructTransferRequest& request);

    // A request id for an API request of one side, with the asker (the topic without
    // its "CThostApiGateway" and "_AgentName" items) kept under it until the answer.
    int NewRequestID(const CTopic& topic, ApiSide side);
    // After an API call: nothing for 0; otherwise the error topic to the asker (10001
    // as "非法参数类型", anything else as 10002 with `text`, "调用API出错" when empty) and
    // true.
    bool ReportRequestError(const std::string& name, int code, int requestId, const std::string& text = std::string());
    // One of this run's trading sessions.
    bool IsOwnSession(int sessionId) const { return m_SessionIDs.count(sessionId) != 0; }
    // Converts an order field and gives it the program's order id.
    VxDataType::CVxStructOrder& MapApiOrder(const TradeApi::CThostFtdcOrderField* field,
                                           VxDataType::CVxStructOrder& order);

    // The response side: one batch of records (Api::CThostApiWrapper's hook).
    void OnApiMessage(const Api::CThostApiRecordBatch& batch) override;

    bool IsTradeLoggedIn() const { return m_bTradeLoggedIn; }
    const std::set<int>& SessionIDs() const { return m_SessionIDs; }
    // Scheme and host of the margin-monitoring centre's web login.
    void SetMarginMonitoringSite(const std::string& site) { m_MarginMonitoringSite = site; }
    // Seconds before the next re-creation of a lost trader API (1 doubling to 4).
    double ReconnectDelay() const { return m_ReconnectDelay; }
    bool IsReconnectPending() const { return m_ReconnectTimer != 0; }

    // SessionID of the current trading login; the core copies it into orders without one.
    int m_SessionID = 0;

protected:
    bool ProcessWindowMessage(Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam,
                              Platform::LRESULT& result) override;

private:
    using ExchangeKey = std::pair<std::string, std::string>;  // (OrderLocalID, TraderID)
    using RefKey = std::tuple<int, int, std::string>;         // (FrontID, SessionID, OrderRef)
    // One call of the trader API with its filled field (TraderCall.h makes them).
    using TraderCall = std::function<int(TradeApi::CThostFtdcTraderApi&)>;
    struct Requester {
        int source;  // the API object the request went to
        CTopic topic;
        std::string errorName;  // set once the request went out
    };
    // A trader query the API refused because another one still waits for its answer.
    struct DeferredQuery {
        int source;
        int requestId;
        std::string errorName;
        TraderCall send;
    };
    // An order request the API's flow control held back, waiting for its turn.
    struct PacedRequest {
        bool cancel;
        int requestId;  // an insert's reference number, a cancel's request id
        TraderCall send;
    };

    void SubscribeRequestTopics();

    // ---- Request side (GatewayRequests.cpp, GatewayOrders.cpp, GatewayBank.cpp).
    int TakeRequestID();
    int SourceOf(ApiSide side) const { return side == ApiSide::Trader ? TraderSource() : MdSource(); }
    // An order or password request: sent now, or reported as failed.
    void SendTraderRequest(const char* errorName, int requestId, const TraderCall& call);
    // A query: sent now, or after the queries before it when the API holds one already.
    void SendTraderQuery(const char* errorName, int requestId, TraderCall call);
    // The query of the day's orders for the asker; returns its request id.
    int SendOrderQuery(const CTopic& topic);
    void SendDeferredQueries();
    void FailDeferredQueries();
    // Reports every request still waiting on the given API object as failed.
    void FailRequestsOf(int source);
    // A rate query, or its refusal.
    bool CheckRateQuery(const CTopic& topic, const VxDataType::CVxTypeInstrumentID& instrument,
                        const char* errorName);
    void ReqTransfer(const CTopic& topic, const VxDataType::CVxStructTransferRequest& request, double amount,
                     int tradeCode, const char* errorName,
                     int (TradeApi::CThostFtdcTraderApi::*method)(TradeApi::CThostFtdcReqTransferField*, int));
    void ReqMarketData(const CTopic& topic, const std::set<VxDataType::CVxTypeInstrumentID>& instruments,
                       bool subscribe);
    void ReqOrderInsert(const CTopic& topic, const CTopic& asker, const VxDataType::CVxStructOrder& order, bool inTurn);
    void ReqOrderAction(const CTopic& topic, const CTopic& asker, const VxDataType::CVxStructOrder& order, bool inTurn);
    // ---- The pace of order requests (GatewayPacing.cpp).
    // Sends an insert or a cancel now, or (inTurn) keeps it for its turn when others wait
    // or the API refuses it for the pace.
    void IssueOrderRequest(bool cancel, int requestId, TraderCall call, bool inTurn);
    // An insert's call; a price taken from the quote by a rule is taken again at each try.
    TraderCall InsertCall(const OrderKey& key, const TradeApi::CThostFtdcInputOrderField& field);
    // What follows the API's answer to an order request's call: in flight, or refused.
    void EndOrderRequestCall(bool cancel, int requestId, int result);
    // The waiting requests, in turn, as far as the API takes them now.
    void SendPacedRequests();
    // The API refused the first waiting request for the pace: it is tried again when the
    // API's count lets it out.
    void SchedulePacedRequests(int refusal);
    // An insert of this connection had its first answer or return: a request waiting for
    // a place among the orders in flight is tried at once.
    void OnOrderAnswered();
    // The connection they were meant for is gone: each comes back refused, saying so.
    void FailPacedRequests();
    // Keeps an insert's request and asker for its answers and returns.
    VxDataType::CVxStructOrder& RememberInsert(const CTopic& asker, const VxDataType::CVxStructOrder& order);
    // An order request that could not be issued comes back as the API's rejection of it
    // would: a record of the given type with the error (the reason, or the code's own
    // text), handled once this call returned.
    void PostOrderRejection(int type, int requestId, int code, const std::string& reason = std::string());
    // What the trader is told of an order or a cancel the API did not send (`result`: what
    // its call returned): that the front is down, or the flow control's cause; "" for the
    // standard text.
    std::string NotSentReason(int result, bool cancel) const;

    // ---- Response side (GatewayResponses.cpp).
    void PublishFirstStage(const Api::CThostApiRecordBatch& batch);
    void RunSecondStage(const Api::CThostApiRecordBatch& batch);
    bool CopyRequesterTopic(const Api::CThostApiRecord& first, bool remove, CTopic& topic);
    bool PublishResponseError(const Api::CThostApiRecordBatch& batch, const std::string& name, CTopic& topic);
    void PublishResponse(const Api::CThostApiRecordBatch& batch, const std::string& name);
    template <class Field, class Record, class Convert>
    void PublishRecordList(const Api::CThostApiRecordBatch& batch, const std::string& name, Convert convert);
    template <class Field, class Record, class Convert>
    void PublishRecordValue(const Api::CThostApiRecordBatch& batch, const std::string& name, Convert convert);
    template <class Field, class Record, class Convert>
    void PublishRate(const Api::CThostApiRecordBatch& batch, const std::string& name, Convert convert);
    void PublishConfirmState(const Api::CThostApiRecordBatch& batch);
    // The answer of the quote query, in blocks (VxQuoteBlocks.h); each record but the
    // first is let go once converted, so the blocks take the memory the records leave.
    void PublishQuoteAnswer(const Api::CThostApiRecordBatch& batch);
    void PublishEmptyField(CTopic topic, const std::string& name);
    void PostError(CTopic topic, const std::string& name, const VxDataType::CVxTypeMsg& message);
    void OnTradeReturn(const Api::CThostApiRecordBatch& batch);
    void OnQuoteReturn(const Api::CThostApiRecordBatch& batch);
    void OnSubscriptionAnswer(const Api::CThostApiRecordBatch& batch, bool subscribed);

    // ---- Order returns (GatewayOrderReturns.cpp).
    bool OnOrderReturn(const Api::CThostApiRecordBatch& batch);
    OrderKey ResolveOrderIdentity(const TradeApi::CThostFtdcOrderField& field, VxDataType::CVxStructOrder& order);
    // The stored request of an order, or null.
    VxDataType::CVxStructOrder* FindOrderRequest(const OrderKey& key);
    void PublishOrder(CTopic topic, const VxDataType::CVxStructOrder& order);
    void OnInsertAnswer(const Api::CThostApiRecordBatch& batch);
    void OnActionAnswer(const Api::CThostApiRecordBatch& batch);
    void OnOrderRtn(const Api::CThostApiRecordBatch& batch);
    void OnInsertErrorReturn(const Api::CThostApiRecordBatch& batch);
    void OnActionErrorReturn(const Api::CThostApiRecordBatch& batch);
    void OnConditionalOrderError(const Api::CThostApiRecordBatch& batch);
    // An insert's stored request and asker by its reference number, for a rejection.
    bool FindInsert(int reference, CTopic& topic, VxDataType::CVxStructOrder& order);

    // ---- Inserts in flight when the trading front drops (GatewayReconcile.cpp).
    // The inserts still without any answer become doubtful when the connection is lost.
    void HoldInsertsInDoubt();
    // An insert had its answer or return.
    void SettleInsert(const OrderKey& key);
    // After a trading login: asks the broker for the day's orders when inserts are in doubt.
    void ReconcileInsertsInDoubt();
    bool IsReconcileAnswer(const Api::CThostApiRecord& first) const;
    // Updates the doubtful inserts the broker knows and fails the others.
    void OnReconcileAnswer(const Api::CThostApiRecordBatch& batch);
    void FailLostInsert(const OrderKey& key);
    // The order query was refused or failed: asked again a few times, then the trader is told.
    void OnReconcileFailed();

    // ---- Session state (GatewaySession.cpp).
    void OnTraderDisconnected(int reason);
    void ScheduleTraderRecreation();
    // The market-data front connected: a trader API waiting for its next try tries now.
    void OnMdConnected();
    void RecreateTraderApi();
    void InitTraderApi(int resumeType);
    // Whether the API objects for these trading fronts come from the alternative library:
    // the first front begins "tcp://localhost" (letter case counts).
    static bool UsesApiLibrary(const std::vector<std::string>& tradeFronts);
    void OnTradeLogin(const TradeApi::CThostFtdcRspUserLoginField& field);
    void OnBrokerTradingParams(const TradeApi::CThostFtdcBrokerTradingParamsField& field);
    void ApplyAccountToCore(const VxDataType::CVxStructAccount& account);

    // ---- Bank-futures and notices (GatewayBankNotice.cpp).
    void OnAccountRegister(const Api::CThostApiRecordBatch& batch);
    void OnContractBanks(const Api::CThostApiRecordBatch& batch);
    void OnTransferResult(const Api::CThostApiRecordBatch& batch);
    void OnBankBalance(const Api::CThostApiRecordBatch& batch);
    void OnBankError(const Api::CThostApiRecordBatch& batch);
    // How an answer of the broker stands to the bank requests (balance queries, transfers)
    // made here: it ends one (its asker given), it is a second answer to one that ended
    // (a refusal comes as an error answer and again as an error return), or neither.
    enum class BankAnswer { Asked, Repeated, Unasked };
    // A bank request answered by the broker's return or refusal is over: a connection lost
    // later does not report it failed.
    BankAnswer EndBankRequest(int requestId, CTopic& asker);
    // The answer to a bank request goes to its asker under ("CThostApiGateway", name) when
    // the asker listens (the transfer dialog shows it as its own answer); `show` shows it
    // otherwise; a repeated answer is not told again.
    void TellBankAnswer(int requestId, const std::string& name, const VxDataType::CVxParam& answer,
                        const std::function<void()>& show);
    // A text answer: for the message box.
    void TellBankAnswer(int requestId, const std::string& text, const std::string& title);
    void AddTradingNoticePiece(int sequence, const std::string& content, const std::string& sendTime);
    void OnTradingNoticeQuery(const Api::CThostApiRecordBatch& batch);
    void OnNoticeText(const Api::CThostApiRecordBatch& batch);
    void OnSettlementInfo(const Api::CThostApiRecordBatch& batch);
    // The web login's address; opens it in the browser or tells the user it could not.
    VxDataType::CVxTypeCFMMCURL OpenMarginMonitoringLogin(const TradeApi::CThostFtdcCFMMCTradingAccountKeyField& field);
    void ShowMessageBox(const std::string& text, const std::string& title);

    Api::IGatewayCore* m_pCore;
    std::set<int> m_SessionIDs;
    bool m_bTradeLoggedIn = false;
    std::map<int, std::string> m_RateRequests;
    // The new trading passwords of the password changes waiting for their answers, by
    // request id, masked: the one taken once its change is answered, each wiped then (an
    // answer need not say it back).
    std::map<int, Platform::CMaskedSecret> m_NewPasswords;
    std::map<int, std::string> m_TradingNotices;
    std::map<OrderKey, VxDataType::CVxStructOrder> m_OrderRequests;
    std::map<int, Requester> m_Requesters;
    // The last bank requests answered, oldest first (a second answer of one is not told).
    std::deque<int> m_AnsweredBankRequests;
    std::map<int, CTopic> m_OrderRequesters;
    std::map<int, OrderKey> m_OrderRefKeys;
    // Inserts sent on the current connection without an answer or return yet, and those
    // sent on a lost one that still wait to be checked with the broker.
    std::set<OrderKey> m_InsertsInFlight;
    std::set<OrderKey> m_InsertsInDoubt;
    int m_ReconcileRequestID = 0;
    int m_ReconcileAttempts = 0;
    // Cancels are keyed by the order they cancel: an order not yet known to the
    // exchange has no exchange order key.
    std::map<int, OrderKey> m_ActionKeys;
    std::map<OrderKey, CTopic> m_ActionRequesters;
    std::map<ExchangeKey, OrderKey> m_ExchangeKeyOrders;
    // The API's own identity of an order, for returns that carry no exchange key yet.
    std::map<RefKey, OrderKey> m_RefKeyOrders;
    std::map<std::pair<int, int>, VxDataType::CVxOrderUniqueID> m_ForeignGroups;
    std::map<int, std::string> m_OrderRefTexts;
    // FrontID of each of this run's trading sessions.
    std::map<int, int> m_SessionFronts;
    // The investor's registered banks (id, branch and account) by bank id, from the
    // account-register answer.
    VxDataType::CVxList<VxDataType::CVxStructContractBank, VxDataType::CVxTypeBankID,
                        &VxDataType::CVxStructContractBank::GetKey>
        m_ContractBanks;
    std::deque<DeferredQuery> m_DeferredQueries;
    std::deque<PacedRequest> m_PacedRequests;
    long m_PaceTimer = 0;
    Api::COrderPace m_Pace;
    bool m_bPaceAwaitsAnswer = false;  // the first waiting request was refused for the orders in flight
    long m_ReconnectTimer = 0;
    double m_ReconnectDelay = 1.0;
    std::string m_MarginMonitoringSite = "https://investorservice.cfmmc.com";
    // The topic of ticks, given each tick's instrument in turn; in use while the core
    // handles a tick (a tick arriving meanwhile gets a topic of its own).
    CTopic m_TickTopic{Dispatcher::Item("CThostApiGateway", "MdOnRtnDepthMarketData", 0)};
    bool m_bTickTopicInUse = false;
};
