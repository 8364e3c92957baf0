// The handlers' callbacks: each copies what it was given into one record by the kind of
// callback (response, error, return, error return, connection event) and posts it.
#include "api/SpiHandlers.h"

#include "api/ApiWrapper.h"
#include "tradeapi/PasswordFields.h"

using namespace TradeApi;

namespace Api {

// The type, the request id and is-last flag, and the error information (all zero
// without); the parameter is set by the callers.
CThostApiRecordPtr CThostSpiLink::MakeRecord(int type, const CThostFtdcRspInfoField* info, int requestId,
                                             bool isLast) {
    // The wrapper's spares are taken a batch at a time into a stash of the calling API
    // thread: one lock for many ticks instead of one each.
    thread_local std::vector<CThostApiRecordPtr> stash;
    CThostApiWrapper* link = m_pLink.load();
    if (stash.empty() && link) link->TakeSpareRecords(stash, kSpareBatch);
    CThostApiRecordPtr record;
    if (!stash.empty()) {
        record = std::move(stash.back());
        stash.pop_back();
    } else {
        record = std::make_shared<CThostApiRecord>();
    }
    record->m_nType = type;
    record->m_nRequestID = requestId;
    record->m_bIsLast = isLast;
    if (info)
        record->m_RspInfo = *info;
    else
        record->m_RspInfo = CThostFtdcRspInfoField{};
    return record;
}

CThostApiRecordPtr CThostSpiLink::MakeEvent(int type) {
    return MakeRecord(type, static_cast<const int*>(nullptr), nullptr, 0, true);
}

CThostApiRecordPtr CThostSpiLink::MakeEvent(int type, int value) { return MakeRecord(type, &value, nullptr, 0, true); }

// The error callback: the parameter holds a second copy of the error information.
CThostApiRecordPtr CThostSpiLink::MakeError(int type, const CThostFtdcRspInfoField* info, int requestId,
                                            bool isLast) {
    return MakeRecord(type, info, info, requestId, isLast);
}

void CThostSpiLink::Post(CThostApiRecordPtr record) {
    record->m_nSource = m_nSource;
    if (CThostApiWrapper* link = m_pLink.load()) link->PostRecord(this, std::move(record));
}

// Passwords an answer says back (a password change's, a bank request's) are wiped in the
// field they came in before anything is copied from it: the gateway needs none of them (a
// password change keeps the new one from its own request).
template <class Field>
Field* WithoutPasswords(Field* field) {
    if (field) WipePasswords(*field);
    return field;
}

// A response: field, error information, request id and is-last flag.
#define VX_RSP(Handler, Callback, Field, Type)                                                      \
    void Handler::Callback(Field* field, CThostFtdcRspInfoField* info, int requestId, bool isLast) { \
        Post(MakeRecord(Type, WithoutPasswords(field), info, requestId, isLast));                    \
    }
// A return: one field.
#define VX_RTN(Handler, Callback, Field, Type) \
    void Handler::Callback(Field* field) { Post(MakeRecord(Type, WithoutPasswords(field), nullptr, 0, true)); }
// An error return: a field and error information.
#define VX_ERRRTN(Handler, Callback, Field, Type)                          \
    void Handler::Callback(Field* field, CThostFtdcRspInfoField* info) { \
        Post(MakeRecord(Type, WithoutPasswords(field), info, 0, true));    \
    }

void CThostTraderSpiHandler::OnFrontConnected() { Post(MakeEvent(kOnFrontConnected)); }
void CThostTraderSpiHandler::OnFrontDisconnected(int reason) { Post(MakeEvent(kOnFrontDisconnected, reason)); }
void CThostTraderSpiHandler::OnHeartBeatWarning(int lapse) { Post(MakeEvent(kOnHeartBeatWarning, lapse)); }
void CThostTraderSpiHandler::OnRspError(CThostFtdcRspInfoField* info, int requestId, bool isLast) {
    Post(MakeError(kOnRspError, info, requestId, isLast));
}

VX_RSP(CThostTraderSpiHandler, OnRspUserLogin, CThostFtdcRspUserLoginField, kOnRspUserLogin)
VX_RSP(CThostTraderSpiHandler, OnRspUserLogout, CThostFtdcUserLogoutField, kOnRspUserLogout)
VX_RSP(CThostTraderSpiHandler, OnRspUserPasswordUpdate, CThostFtdcUserPasswordUpdateField, kOnRspUserPasswordUpdate)
VX_RSP(CThostTraderSpiHandler, OnRspTradingAccountPasswordUpdate, CThostFtdcTradingAccountPasswordUpdateField,
       kOnRspTradingAccountPasswordUpdate)
VX_RSP(CThostTraderSpiHandler, OnRspOrderInsert, CThostFtdcInputOrderField, kOnRspOrderInsert)
VX_RSP(CThostTraderSpiHandler, OnRspParkedOrderInsert, CThostFtdcParkedOrderField, kOnRspParkedOrderInsert)
VX_RSP(CThostTraderSpiHandler, OnRspParkedOrderAction, CThostFtdcParkedOrderActionField, kOnRspParkedOrderAction)
VX_RSP(CThostTraderSpiHandler, OnRspOrderAction, CThostFtdcInputOrderActionField, kOnRspOrderAction)
VX_RSP(CThostTraderSpiHandler, OnRspQueryMaxOrderVolume, CThostFtdcQueryMaxOrderVolumeField, kOnRspQueryMaxOrderVolume)
VX_RSP(CThostTraderSpiHandler, OnRspSettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField,
       kOnRspSettlementInfoConfirm)
VX_RSP(CThostTraderSpiHandler, OnRspRemoveParkedOrder, CThostFtdcRemoveParkedOrderField, kOnRspRemoveParkedOrder)
VX_RSP(CThostTraderSpiHandler, OnRspRemoveParkedOrderAction, CThostFtdcRemoveParkedOrderActionField,
       kOnRspRemoveParkedOrderAction)
VX_RSP(CThostTraderSpiHandler, OnRspQryOrder, CThostFtdcOrderField, kOnRspQryOrder)
VX_RSP(CThostTraderSpiHandler, OnRspQryTrade, CThostFtdcTradeField, kOnRspQryTrade)
VX_RSP(CThostTraderSpiHandler, OnRspQryInvestorPosition, CThostFtdcInvestorPositionField, kOnRspQryInvestorPosition)
VX_RSP(CThostTraderSpiHandler, OnRspQryTradingAccount, CThostFtdcTradingAccountField, kOnRspQryTradingAccount)
VX_RSP(CThostTraderSpiHandler, OnRspQryInvestor, CThostFtdcInvestorField, kOnRspQryInvestor)
VX_RSP(CThostTraderSpiHandler, OnRspQryTradingCode, CThostFtdcTradingCodeField, kOnRspQryTradingCode)
VX_RSP(CThostTraderSpiHandler, OnRspQryInstrumentMarginRate, CThostFtdcInstrumentMarginRateField,
       kOnRspQryInstrumentMarginRate)
VX_RSP(CThostTraderSpiHandler, OnRspQryInstrumentCommissionRate, CThostFtdcInstrumentCommissionRateField,
       kOnRspQryInstrumentCommissionRate)
VX_RSP(CThostTraderSpiHandler, OnRspQryExchange, CThostFtdcExchangeField, kOnRspQryExchange)
VX_RSP(CThostTraderSpiHandler, OnRspQryInstrument, CThostFtdcInstrumentField, kOnRspQryInstrument)
VX_RSP(CThostTraderSpiHandler, OnRspQryDepthMarketData, CThostFtdcDepthMarketDataField, kOnRspQryDepthMarketData)
VX_RSP(CThostTraderSpiHandler, OnRspQrySettlementInfo, CThostFtdcSettlementInfoField, kOnRspQrySettlementInfo)
VX_RSP(CThostTraderSpiHandler, OnRspQryTransferBank, CThostFtdcTransferBankField, kOnRspQryTransferBank)
VX_RSP(CThostTraderSpiHandler, OnRspQryInvestorPositionDetail, CThostFtdcInvestorPositionDetailField,
       kOnRspQryInvestorPositionDetail)
VX_RSP(CThostTraderSpiHandler, OnRspQryNotice, CThostFtdcNoticeField, kOnRspQryNotice)
VX_RSP(CThostTraderSpiHandler, OnRspQrySettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField,
       kOnRspQrySettlementInfoConfirm)
VX_RSP(CThostTraderSpiHandler, OnRspQryCFMMCTradingAccountKey, CThostFtdcCFMMCTradingAccountKeyField,
       kOnRspQryCFMMCTradingAccountKey)
VX_RSP(CThostTraderSpiHandler, OnRspQryEWarrantOffset, CThostFtdcEWarrantOffsetField, kOnRspQryEWarrantOffset)
VX_RSP(CThostTraderSpiHandler, OnRspQryTransferSerial, CThostFtdcTransferSerialField, kOnRspQryTransferSerial)
VX_RSP(CThostTraderSpiHandler, OnRspQryAccountregister, CThostFtdcAccountregisterField, kOnRspQryAccountregister)
VX_RTN(CThostTraderSpiHandler, OnRtnOrder, CThostFtdcOrderField, kOnRtnOrder)
VX_RTN(CThostTraderSpiHandler, OnRtnTrade, CThostFtdcTradeField, kOnRtnTrade)
VX_ERRRTN(CThostTraderSpiHandler, OnErrRtnOrderInsert, CThostFtdcInputOrderField, kOnErrRtnOrderInsert)
VX_ERRRTN(CThostTraderSpiHandler, OnErrRtnOrderAction, CThostFtdcOrderActionField, kOnErrRtnOrderAction)
VX_RTN(CThostTraderSpiHandler, OnRtnInstrumentStatus, CThostFtdcInstrumentStatusField, kOnRtnInstrumentStatus)
VX_RTN(CThostTraderSpiHandler, OnRtnTradingNotice, CThostFtdcTradingNoticeInfoField, kOnRtnTradingNotice)
VX_RTN(CThostTraderSpiHandler, OnRtnErrorConditionalOrder, CThostFtdcErrorConditionalOrderField,
       kOnRtnErrorConditionalOrder)
VX_RSP(CThostTraderSpiHandler, OnRspQryContractBank, CThostFtdcContractBankField, kOnRspQryContractBank)
VX_RSP(CThostTraderSpiHandler, OnRspQryParkedOrder, CThostFtdcParkedOrderField, kOnRspQryParkedOrder)
VX_RSP(CThostTraderSpiHandler, OnRspQryParkedOrderAction, CThostFtdcParkedOrderActionField, kOnRspQryParkedOrderAction)
VX_RSP(CThostTraderSpiHandler, OnRspQryTradingNotice, CThostFtdcTradingNoticeField, kOnRspQryTradingNotice)
VX_RSP(CThostTraderSpiHandler, OnRspQryBrokerTradingParams, CThostFtdcBrokerTradingParamsField,
       kOnRspQryBrokerTradingParams)
VX_RSP(CThostTraderSpiHandler, OnRspQryBrokerTradingAlgos, CThostFtdcBrokerTradingAlgosField,
       kOnRspQryBrokerTradingAlgos)
VX_RTN(CThostTraderSpiHandler, OnRtnFromBankToFutureByBank, CThostFtdcRspTransferField, kOnRtnFromBankToFutureByBank)
VX_RTN(CThostTraderSpiHandler, OnRtnFromFutureToBankByBank, CThostFtdcRspTransferField, kOnRtnFromFutureToBankByBank)
VX_RTN(CThostTraderSpiHandler, OnRtnRepealFromBankToFutureByBank, CThostFtdcRspRepealField,
       kOnRtnRepealFromBankToFutureByBank)
VX_RTN(CThostTraderSpiHandler, OnRtnRepealFromFutureToBankByBank, CThostFtdcRspRepealField,
       kOnRtnRepealFromFutureToBankByBank)
VX_RTN(CThostTraderSpiHandler, OnRtnFromBankToFutureByFuture, CThostFtdcRspTransferField,
       kOnRtnFromBankToFutureByFuture)
VX_RTN(CThostTraderSpiHandler, OnRtnFromFutureToBankByFuture, CThostFtdcRspTransferField,
       kOnRtnFromFutureToBankByFuture)
VX_RTN(CThostTraderSpiHandler, OnRtnRepealFromBankToFutureByFutureManual, CThostFtdcRspRepealField,
       kOnRtnRepealFromBankToFutureByFutureManual)
VX_RTN(CThostTraderSpiHandler, OnRtnRepealFromFutureToBankByFutureManual, CThostFtdcRspRepealField,
       kOnRtnRepealFromFutureToBankByFutureManual)
VX_RTN(CThostTraderSpiHandler, OnRtnQueryBankBalanceByFuture, CThostFtdcNotifyQueryAccountField,
       kOnRtnQueryBankBalanceByFuture)
VX_ERRRTN(CThostTraderSpiHandler, OnErrRtnBankToFutureByFuture, CThostFtdcReqTransferField,
          kOnErrRtnBankToFutureByFuture)
VX_ERRRTN(CThostTraderSpiHandler, OnErrRtnFutureToBankByFuture, CThostFtdcReqTransferField,
          kOnErrRtnFutureToBankByFuture)
VX_ERRRTN(CThostTraderSpiHandler, OnErrRtnRepealBankToFutureByFutureManual, CThostFtdcReqRepealField,
          kOnErrRtnRepealBankToFutureByFutureManual)
VX_ERRRTN(CThostTraderSpiHandler, OnErrRtnRepealFutureToBankByFutureManual, CThostFtdcReqRepealField,
          kOnErrRtnRepealFutureToBankByFutureManual)
VX_ERRRTN(CThostTraderSpiHandler, OnErrRtnQueryBankBalanceByFuture, CThostFtdcReqQueryAccountField,
          kOnErrRtnQueryBankBalanceByFuture)
VX_RTN(CThostTraderSpiHandler, OnRtnRepealFromBankToFutureByFuture, CThostFtdcRspRepealField,
       kOnRtnRepealFromBankToFutureByFuture)
VX_RTN(CThostTraderSpiHandler, OnRtnRepealFromFutureToBankByFuture, CThostFtdcRspRepealField,
       kOnRtnRepealFromFutureToBankByFuture)
VX_RSP(CThostTraderSpiHandler, OnRspFromBankToFutureByFuture, CThostFtdcReqTransferField,
       kOnRspFromBankToFutureByFuture)
VX_RSP(CThostTraderSpiHandler, OnRspFromFutureToBankByFuture, CThostFtdcReqTransferField,
       kOnRspFromFutureToBankByFuture)
VX_RSP(CThostTraderSpiHandler, OnRspQueryBankAccountMoneyByFuture, CThostFtdcReqQueryAccountField,
       kOnRspQueryBankAccountMoneyByFuture)
VX_RTN(CThostTraderSpiHandler, OnRtnOpenAccountByBank, CThostFtdcOpenAccountField, kOnRtnOpenAccountByBank)
VX_RTN(CThostTraderSpiHandler, OnRtnCancelAccountByBank, CThostFtdcCancelAccountField, kOnRtnCancelAccountByBank)
VX_RTN(CThostTraderSpiHandler, OnRtnChangeAccountByBank, CThostFtdcChangeAccountField, kOnRtnChangeAccountByBank)
// The start-of-day position queries answer as the position-detail queries do.
VX_RSP(CThostTraderSpiHandler, OnRspQueryInvestorOpenPosition, CThostFtdcInvestorPositionDetailField,
       kOnRspQryInvestorPositionDetail)
VX_RSP(CThostTraderSpiHandler, OnRspQueryInvestorOpenCombinePosition, CThostFtdcInvestorPositionCombineDetailField,
       kOnRspQryInvestorPositionCombineDetail)

void CThostMdSpiHandler::OnFrontConnected() { Post(MakeEvent(kMdOnFrontConnected)); }
void CThostMdSpiHandler::OnFrontDisconnected(int reason) { Post(MakeEvent(kMdOnFrontDisconnected, reason)); }
void CThostMdSpiHandler::OnHeartBeatWarning(int lapse) { Post(MakeEvent(kMdOnHeartBeatWarning, lapse)); }
void CThostMdSpiHandler::OnRspError(CThostFtdcRspInfoField* info, int requestId, bool isLast) {
    Post(MakeError(kMdOnRspError, info, requestId, isLast));
}
VX_RSP(CThostMdSpiHandler, OnRspUserLogin, CThostFtdcRspUserLoginField, kMdOnRspUserLogin)
VX_RSP(CThostMdSpiHandler, OnRspUserLogout, CThostFtdcUserLogoutField, kMdOnRspUserLogout)
VX_RSP(CThostMdSpiHandler, OnRspSubMarketData, CThostFtdcSpecificInstrumentField, kMdOnRspSubMarketData)
VX_RSP(CThostMdSpiHandler, OnRspUnSubMarketData, CThostFtdcSpecificInstrumentField, kMdOnRspUnSubMarketData)
VX_RTN(CThostMdSpiHandler, OnRtnDepthMarketData, CThostFtdcDepthMarketDataField, kMdOnRtnDepthMarketData)

#undef VX_RSP
#undef VX_RTN
#undef VX_ERRRTN

}  // namespace Api
