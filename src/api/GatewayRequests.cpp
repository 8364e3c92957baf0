// Connection, login, query, confirmation and password requests: each fills a zeroed
// API field from the login data and the payload, takes a request id with the asker,
// calls the API and reports a failure.
#include <cstring>

#include "api/ApiGateway.h"
#include "api/ApiText.h"
#include "api/RecordConvert.h"
#include "api/TraderCall.h"
#include "platform/MaskedSecret.h"

using Api::MakeSecretCall;
using Api::MakeTraderCall;
using Api::ToApiSecret;
using Api::ToApiText;
using Api::WipeField;
using Dispatcher::CTopic;
using Dispatcher::Item;
using TradeApi::CThostFtdcTraderApi;
using namespace TradeApi;
using namespace VxDataType;

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The common query: broker and investor fields (either may be left out), nothing else.
template <class Field>
Field InvestorQuery(const std::string& broker, const std::string& user, bool withBroker) {
    // The braces zero the whole field, so with withBroker false BrokerID goes out blank. The test
    // is made at run time, so Field must have a BrokerID member even for callers that leave it
    // out. Whatever else a query needs (instrument, hedge flag, day) the caller adds to the
    // returned copy.
    Field field{};
    if (withBroker) ToApiText(field.BrokerID, broker, 10);
    ToApiText(field.InvestorID, user, 12);
    return field;
}

}  // namespace

// ---- Connection and login.

void CThostApiGateway::ReqConnect(const CTopic& topic, const std::vector<std::string>& tradeFronts,
                                  const std::vector<std::string>& mdFronts) {
    // A connect by hand replaces a re-creation that was waiting for its delay.
    if (m_ReconnectTimer != 0) {
        // Zero means that no re-creation is pending, so the id is cleared together with the kill.
        // A timer left running would fire later and re-create the API under the connection made
        // here.
        KillTimer(m_ReconnectTimer);
        m_ReconnectTimer = 0;
    }
    // Worked out from the fronts just asked for, not from the stored ones, and shared by both
    // APIs. It takes effect only where an API is created below: a market-data API that is kept
    // stays as it was made, even if the trading fronts changed.
    const bool useLibrary = UsesApiLibrary(tradeFronts);
    // A login asked for by hand runs on a session of its own: one that an earlier attempt
    // logged in and then gave up (its statement could not be served, say) goes with its
    // connection, as the front takes no second login on it.
    if (!m_pTraderApi || tradeFronts != m_TradingFronts || m_bTradeLoggedIn) {
        // The requests still open on the old session are failed before its API object is replaced,
        // as their answers were due on that session.
        FailRequestsOf(TraderSource());
        CreateTraderApi(useLibrary);
        // The flag must go down with the old session. Left up, it would let CheckRateQuery and
        // ReqSettlementInfoConfirm pass before the new login, and would force another re-creation
        // at the next connect.
        m_bTradeLoggedIn = false;
    }
    // Stored before InitTraderApi, which is handed only the resume mode, and kept for the
    // comparison at the next connect.
    m_TradingFronts = tradeFronts;
    // A session that was kept and is already connected raises no new OnFrontConnected, so this
    // topic tells the asker that it can go on.
    if (m_bTraderConnected) Post(topic.CopyWithItem("CThostApiGateway", "FrontAlreadyConnected"));
    if (!m_bTraderInited) InitTraderApi(TradeApi::kResumeRestart);

    // Unlike the trading side, a login already made doesn't force a new market-data API; only a
    // missing one or another front list does. The comparison counts the order too: the same fronts
    // listed the other way round make a new API.
    if (!m_pMdApi || mdFronts != m_MdFronts) {
        bool udp = false;
        // One UDP front is enough to create the API for UDP: a list of one tcp and one udp front
        // gives true. An empty list gives false.
        for (const std::string& front : mdFronts) udp = udp || StartsWith(front, "udp://");
        FailRequestsOf(MdSource());
        CreateMdApi(udp, useLibrary);
    }
    m_MdFronts = mdFronts;
    if (m_bMdConnected) Post(topic.CopyWithItem("CThostApiGateway", "MdFrontAlreadyConnected"));
    if (!m_bMdInited && m_pMdApi) {
        // Every front is registered before Init, which starts connecting with the fronts known by
        // then.
        for (const std::string& front : m_MdFronts) {
            // RegisterFront takes a writable character pointer, so it gets a copy; the stored list
            // must stay as given to be compared at the next connect.
            std::string address = front;
            m_pMdApi->RegisterFront(address.data());
        }
        m_pMdApi->Init();
        // Keeps a later connect with the same fronts from registering them again and calling Init
        // twice on one API object.
        m_bMdInited = true;
    }
}

// Logs in with the stored login data, not with anything the topic carries. The answer comes back
// as OnRspUserLogin: PublishResponse tells the asker, then RunSecondStage calls OnTradeLogin if
// there was no error.
void CThostApiGateway::ReqUserLogin(const CTopic& topic) {
    CThostFtdcReqUserLoginField field{};
    ToApiText(field.BrokerID, m_BrokerID, 10);
    ToApiText(field.UserID, m_UserID, 15);
    ToApiSecret(field.Password, m_Password, 40);
    ToApiSecret(field.OneTimePassword, m_OneTimePassword, 40);
    // The id ties the asker's topic to this side of the API. CopyRequesterTopic finds the topic
    // again by id and source, so an id taken for the wrong side would leave the answer without its
    // asker.
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderRequest("ReqUserLogin", id, MakeSecretCall(&CThostFtdcTraderApi::ReqUserLogin, field, id));
    // The wipe has to follow the send, since the call is built from this field: emptied earlier,
    // it would carry no password.
    WipeField(field);
    Platform::ScrubStack();
}

// The market-data login calls its API directly instead of through SendTraderRequest, so it does
// the null check and the error report itself. It sends no one-time password.
void CThostApiGateway::ReqMdUserLogin(const CTopic& topic) {
    CThostFtdcReqUserLoginField field{};
    ToApiText(field.BrokerID, m_BrokerID, 10);
    ToApiText(field.UserID, m_UserID, 15);
    ToApiSecret(field.Password, m_Password, 40);
    // The text has 8 characters and fits the limit of 10 passed with it.
    ToApiText(field.UserProductInfo, "Vx v8120", 10);
    const int id = NewRequestID(topic, ApiSide::Md);
    // The result is kept and reported only after the field is wiped, so the wipe happens whether
    // the call succeeds or not.
    const int result = m_pMdApi ? m_pMdApi->ReqUserLogin(&field, id) : kGatewayApiFailed;
    WipeField(field);
    Platform::ScrubStack();
    ReportRequestError("MdReqUserLogin", result, id);
}

// ---- Queries of the investor's records.

void CThostApiGateway::ReqQryOrder(const CTopic& topic) { SendOrderQuery(topic); }

// Serves both the asker's query and ReconcileInsertsInDoubt, which passes an empty topic. The id
// is returned for the latter: it looks the id up in m_Requesters to see whether the query was
// refused at once, and later recognizes the answer by it.
int CThostApiGateway::SendOrderQuery(const CTopic& topic) {
    auto field = InvestorQuery<CThostFtdcQryOrderField>(m_BrokerID, m_UserID, false);
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQryOrder", id, MakeTraderCall(&CThostFtdcTraderApi::ReqQryOrder, field, id));
    return id;
}

void CThostApiGateway::ReqQryAllTrade(const CTopic& topic) {
    auto field = InvestorQuery<CThostFtdcQryTradeField>(m_BrokerID, m_UserID, false);
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQryTrade", id, MakeTraderCall(&CThostFtdcTraderApi::ReqQryTrade, field, id));
}

// The answer is handled as a single account: its first record is converted, applied to the core
// and then posted to the asker.
void CThostApiGateway::ReqQryTradingAccount(const CTopic& topic) {
    auto field = InvestorQuery<CThostFtdcQryTradingAccountField>(m_BrokerID, m_UserID, false);
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQryTradingAccount", id, MakeTraderCall(&CThostFtdcTraderApi::ReqQryTradingAccount, field, id));
}

void CThostApiGateway::ReqQryInvestor(const CTopic& topic) {
    auto field = InvestorQuery<CThostFtdcQryInvestorField>(m_BrokerID, m_UserID, false);
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQryInvestor", id, MakeTraderCall(&CThostFtdcTraderApi::ReqQryInvestor, field, id));
}

void CThostApiGateway::ReqQryAllInstrument(const CTopic& topic) {
    // Nothing is filled in: a blank instrument query asks CTP for all instruments, which come back
    // to the asker as one list.
    CThostFtdcQryInstrumentField field{};
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQryInstrument", id, MakeTraderCall(&CThostFtdcTraderApi::ReqQryInstrument, field, id));
}

void CThostApiGateway::ReqQryDepthMarketData(const CTopic& topic) {
    // Left blank as well, to ask for the quotes of all instruments. PublishQuoteAnswer hands them
    // on in blocks rather than as one list.
    CThostFtdcQryDepthMarketDataField field{};
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQryDepthMarketData", id,
                    MakeTraderCall(&CThostFtdcTraderApi::ReqQryDepthMarketData, field, id));
}

void CThostApiGateway::ReqQryInvestorPosition(const CTopic& topic) {
    auto field = InvestorQuery<CThostFtdcQryInvestorPositionField>(m_BrokerID, m_UserID, false);
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQryInvestorPosition", id,
                    MakeTraderCall(&CThostFtdcTraderApi::ReqQryInvestorPosition, field, id));
}

// The name passed with the request is that of the API function, while the answer is published as
// OnRspQryInvestorPositionDetail. An asker that waits for both outcomes has to know both names;
// the combination query below differs in the same way.
void CThostApiGateway::ReqQryInvestorPositionDetail(const CTopic& topic) {
    auto field = InvestorQuery<CThostFtdcQryInvestorOpenPositionField>(m_BrokerID, m_UserID, false);
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQueryInvestorOpenPosition", id,
                    MakeTraderCall(&CThostFtdcTraderApi::ReqQueryInvestorOpenPosition, field, id));
}

void CThostApiGateway::ReqQryInvestorPositionCombineDetail(const CTopic& topic) {
    auto field = InvestorQuery<CThostFtdcQryInvestorOpenCombinePositionField>(m_BrokerID, m_UserID, false);
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQueryInvestorOpenCombinePosition", id,
                    MakeTraderCall(&CThostFtdcTraderApi::ReqQueryInvestorOpenCombinePosition, field, id));
}

// ---- Settlement, notices, broker parameters, monitoring key.

void CThostApiGateway::ReqQrySettlementInfoConfirm(const CTopic& topic) {
    // An answer without a record is a valid one here: PublishConfirmState reads it as not yet
    // confirmed.
    auto field = InvestorQuery<CThostFtdcQrySettlementInfoConfirmField>(m_BrokerID, m_UserID, false);
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQrySettlementInfoConfirm", id,
                    MakeTraderCall(&CThostFtdcTraderApi::ReqQrySettlementInfoConfirm, field, id));
}

void CThostApiGateway::ReqQrySettlementInfo(const CTopic& topic, const CVxTypeDate& day) {
    auto field = InvestorQuery<CThostFtdcQrySettlementInfoField>(m_BrokerID, m_UserID, false);
    ToApiText(field.TradingDay, day.View(), 8);
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQrySettlementInfo", id, MakeTraderCall(&CThostFtdcTraderApi::ReqQrySettlementInfo, field, id));
}

void CThostApiGateway::ReqSettlementInfoConfirm(const CTopic& topic) {
    auto field = InvestorQuery<CThostFtdcSettlementInfoConfirmField>(m_BrokerID, m_UserID, true);
    const int id = NewRequestID(topic, ApiSide::Trader);
    // The id is taken before this test so that the refusal can reach the asker. The confirmation
    // is an action, not a query, so it goes through SendTraderRequest below rather than
    // SendTraderQuery.
    if (!m_bTradeLoggedIn) {
        ReportRequestError("ReqSettlementInfoConfirm", kGatewayApiFailed, id, kTradeDownConfirmNotSent);
        return;
    }
    SendTraderRequest("ReqSettlementInfoConfirm", id,
                      MakeTraderCall(&CThostFtdcTraderApi::ReqSettlementInfoConfirm, field, id));
}

void CThostApiGateway::ReqQryBrokerTradingParams(const CTopic& topic) {
    auto field = InvestorQuery<CThostFtdcQryBrokerTradingParamsField>(m_BrokerID, m_UserID, true);
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQryBrokerTradingParams", id,
                    MakeTraderCall(&CThostFtdcTraderApi::ReqQryBrokerTradingParams, field, id));
}

void CThostApiGateway::ReqQryCFMMCTradingAccountKey(const CTopic& topic) {
    auto field = InvestorQuery<CThostFtdcQryCFMMCTradingAccountKeyField>(m_BrokerID, m_UserID, true);
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQryCFMMCTradingAccountKey", id,
                    MakeTraderCall(&CThostFtdcTraderApi::ReqQryCFMMCTradingAccountKey, field, id));
}

void CThostApiGateway::ReqQryNotice(const CTopic& topic) {
    // The trading notices go to the notice window, not to the asker: no asker is kept.
    auto trading = InvestorQuery<CThostFtdcQryTradingNoticeField>(m_BrokerID, m_UserID, true);
    // Two queries with an id each: the failure of the first doesn't keep the second from being
    // sent.
    const int tradingId = NewRequestID(CTopic(), ApiSide::Trader);
    SendTraderQuery("ReqQryTradingNotice", tradingId,
                    MakeTraderCall(&CThostFtdcTraderApi::ReqQryTradingNotice, trading, tradingId));

    CThostFtdcQryNoticeField notice{};
    ToApiText(notice.BrokerID, m_BrokerID, 10);
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQryNotice", id, MakeTraderCall(&CThostFtdcTraderApi::ReqQryNotice, notice, id));
}

// ---- Rates and the largest order volume.

bool CThostApiGateway::CheckRateQuery(const CTopic& topic, const CVxTypeInstrumentID& instrument,
                                      const char* errorName) {
    // Both conditions must hold. With an empty instrument and no login the asker gets
    // kGatewayBadArgument, as the instrument is looked at first; kGatewayApiFailed is left for a
    // good instrument without a login. On false the error is already reported, so the caller just
    // returns.
    if (!instrument.IsEmpty() && m_bTradeLoggedIn) return true;
    // Refused: the asker hears of it rather than waiting for an answer that never comes.
    ReportRequestError(errorName, instrument.IsEmpty() ? kGatewayBadArgument : kGatewayApiFailed,
                       NewRequestID(topic, ApiSide::Trader));
    return false;
}

void CThostApiGateway::ReqQryInstrumentMarginRate(const CTopic& topic, const CVxTypeInstrumentID& instrument,
                                                  CVxEnumHedgeFlag hedge) {
    if (!CheckRateQuery(topic, instrument, "ReqQryInstrumentMarginRate")) return;
    auto field = InvestorQuery<CThostFtdcQryInstrumentMarginRateField>(m_BrokerID, m_UserID, true);
    ToApiText(field.InstrumentID, instrument.View(), 30);
    field.HedgeFlag = Api::HedgeToApi(hedge.code);
    const int id = NewRequestID(topic, ApiSide::Trader);
    // Noted before the send so that it is there when the answer comes. PublishRate puts it in
    // place of the instrument answered: asked for rb2410 and answered with rb, the record still
    // says rb2410.
    m_RateRequests[id] = instrument.ToString();
    SendTraderQuery("ReqQryInstrumentMarginRate", id,
                    MakeTraderCall(&CThostFtdcTraderApi::ReqQryInstrumentMarginRate, field, id));
}

void CThostApiGateway::ReqQryInstrumentCommissionRate(const CTopic& topic, const CVxTypeInstrumentID& instrument) {
    if (!CheckRateQuery(topic, instrument, "ReqQryInstrumentCommissionRate")) return;
    auto field = InvestorQuery<CThostFtdcQryInstrumentCommissionRateField>(m_BrokerID, m_UserID, true);
    ToApiText(field.InstrumentID, instrument.View(), 30);
    const int id = NewRequestID(topic, ApiSide::Trader);
    // Same note as for the margin rate; both kinds share the map, which works because request ids
    // tell them apart.
    m_RateRequests[id] = instrument.ToString();
    SendTraderQuery("ReqQryInstrumentCommissionRate", id,
                    MakeTraderCall(&CThostFtdcTraderApi::ReqQryInstrumentCommissionRate, field, id));
}

void CThostApiGateway::ReqQueryMaxOrderVolume(const CTopic& topic, const CVxTypeInstrumentID& instrument,
                                              CVxEnumDirection direction, CVxEnumOffsetFlag offset,
                                              CVxEnumHedgeFlag hedge) {
    auto field = InvestorQuery<CThostFtdcQueryMaxOrderVolumeField>(m_BrokerID, m_UserID, true);
    ToApiText(field.InstrumentID, instrument.View(), 30);
    field.Direction = Api::DirectionToApi(direction.code);
    // Not every offset has a counterpart in the API, so this conversion can fail where direction
    // and hedge flag simply return a value. The id taken on failure serves only to carry the error
    // to the asker.
    if (!Api::OffsetToApi(offset.code, field.OffsetFlag)) {
        ReportRequestError("ReqQueryMaxOrderVolume", kGatewayBadArgument, NewRequestID(topic, ApiSide::Trader));
        return;
    }
    field.HedgeFlag = Api::HedgeToApi(hedge.code);
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQueryMaxOrderVolume", id,
                    MakeTraderCall(&CThostFtdcTraderApi::ReqQueryMaxOrderVolume, field, id));
}

// ---- Passwords.

void CThostApiGateway::ReqUserPasswordUpdate(const CTopic& topic, const CVxTypePassword& oldPassword,
                                             const CVxTypePassword& newPassword) {
    CThostFtdcUserPasswordUpdateField field{};
    ToApiText(field.BrokerID, m_BrokerID, 10);
    ToApiText(field.UserID, m_UserID, 15);
    ToApiSecret(field.OldPassword, oldPassword.View(), 40);
    ToApiSecret(field.NewPassword, newPassword.View(), 40);
    const int id = NewRequestID(topic, ApiSide::Trader);
    // Held under the request id until the broker answers. RunSecondStage makes it m_Password on
    // success and drops it on refusal, so a refused change leaves the old password for the next
    // login. A lost trading connection clears all that wait.
    m_NewPasswords[id].Assign(newPassword.View());
    SendTraderRequest("ReqUserPasswordUpdate", id,
                      MakeSecretCall(&CThostFtdcTraderApi::ReqUserPasswordUpdate, field, id));
    WipeField(field);
    Platform::ScrubStack();
}

void CThostApiGateway::ReqTradingAccountPasswordUpdate(const CTopic& topic, const CVxTypePassword& oldPassword,
                                                       const CVxTypePassword& newPassword) {
    CThostFtdcTradingAccountPasswordUpdateField field{};
    ToApiText(field.BrokerID, m_BrokerID, 10);
    // This is the password of the money account, so the field takes AccountID from m_InvestorID
    // where the login password takes UserID. Nothing is noted in m_NewPasswords, because
    // m_Password, used for logging in, doesn't change with it.
    ToApiText(field.AccountID, m_InvestorID, 12);
    ToApiSecret(field.OldPassword, oldPassword.View(), 40);
    ToApiSecret(field.NewPassword, newPassword.View(), 40);
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderRequest("ReqTradingAccountPasswordUpdate", id,
                      MakeSecretCall(&CThostFtdcTraderApi::ReqTradingAccountPasswordUpdate, field, id));
    WipeField(field);
    Platform::ScrubStack();
}
