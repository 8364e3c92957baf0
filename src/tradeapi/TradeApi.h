// The CTP-style trading API: the trader API and the market-data API, each with the
// callback interface a caller implements. An API object connects to the fronts given
// by RegisterFront ("tcp://host:port"), keeps reconnecting when a connection drops,
// and calls its callback object on threads of its own. Every request call returns 0
// when the request went out (TradeApiCodes.h lists the other results); its answers
// arrive as callbacks carrying the same request id, the last one marked bIsLast.
#pragma once

#include "tradeapi/TradeApiCodes.h"
#include "tradeapi/TradeApiStruct.h"

// The callback interfaces name every parameter (as documentation) in empty default bodies.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace TradeApi {

// Where a private or public flow starts after login (SubscribePrivateTopic and
// SubscribePublicTopic): from the beginning of the trading day, from where this
// client's flow files say the last session stopped, or with what comes from now on.
// Once a login placed it, a reconnection of the same object goes on where its flow
// stopped, whatever the type.
enum ResumeType : int {
    kResumeRestart = 0,
    kResumeResume = 1,
    kResumeQuick = 2,
};

class CThostFtdcTraderSpi {
public:
    virtual void OnFrontConnected() {}
    virtual void OnFrontDisconnected(int nReason) {}
    virtual void OnHeartBeatWarning(int nTimeLapse) {}
    virtual void OnRspAuthenticate(CThostFtdcRspAuthenticateField* pRspAuthenticateField,
                                   CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin,
                                CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspUserLogout(CThostFtdcUserLogoutField* pUserLogout,
                                 CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* pUserPasswordUpdate,
                                         CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                         bool bIsLast) {}
    virtual void OnRspTradingAccountPasswordUpdate(
        CThostFtdcTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate,
        CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspOrderInsert(CThostFtdcInputOrderField* pInputOrder,
                                  CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspParkedOrderInsert(CThostFtdcParkedOrderField* pParkedOrder,
                                        CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                        bool bIsLast) {}
    virtual void OnRspParkedOrderAction(CThostFtdcParkedOrderActionField* pParkedOrderAction,
                                        CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                        bool bIsLast) {}
    virtual void OnRspOrderAction(CThostFtdcInputOrderActionField* pInputOrderAction,
                                  CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQueryMaxOrderVolume(CThostFtdcQueryMaxOrderVolumeField* pQueryMaxOrderVolume,
                                          CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                          bool bIsLast) {}
    virtual void OnRspSettlementInfoConfirm(
        CThostFtdcSettlementInfoConfirmField* pSettlementInfoConfirm,
        CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspRemoveParkedOrder(CThostFtdcRemoveParkedOrderField* pRemoveParkedOrder,
                                        CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                        bool bIsLast) {}
    virtual void OnRspRemoveParkedOrderAction(
        CThostFtdcRemoveParkedOrderActionField* pRemoveParkedOrderAction,
        CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryOrder(CThostFtdcOrderField* pOrder, CThostFtdcRspInfoField* pRspInfo,
                               int nRequestID, bool bIsLast) {}
    virtual void OnRspQryTrade(CThostFtdcTradeField* pTrade, CThostFtdcRspInfoField* pRspInfo,
                               int nRequestID, bool bIsLast) {}
    virtual void OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* pInvestorPosition,
                                          CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                          bool bIsLast) {}
    virtual void OnRspQryTradingAccount(CThostFtdcTradingAccountField* pTradingAccount,
                                        CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                        bool bIsLast) {}
    virtual void OnRspQryInvestor(CThostFtdcInvestorField* pInvestor,
                                  CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryTradingCode(CThostFtdcTradingCodeField* pTradingCode,
                                     CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                     bool bIsLast) {}
    virtual void OnRspQryInstrumentMarginRate(
        CThostFtdcInstrumentMarginRateField* pInstrumentMarginRate,
        CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryInstrumentCommissionRate(
        CThostFtdcInstrumentCommissionRateField* pInstrumentCommissionRate,
        CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryExchange(CThostFtdcExchangeField* pExchange,
                                  CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryInstrument(CThostFtdcInstrumentField* pInstrument,
                                    CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                    bool bIsLast) {}
    virtual void OnRspQryDepthMarketData(CThostFtdcDepthMarketDataField* pDepthMarketData,
                                         CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                         bool bIsLast) {}
    virtual void OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* pSettlementInfo,
                                        CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                        bool bIsLast) {}
    virtual void OnRspQryTransferBank(CThostFtdcTransferBankField* pTransferBank,
                                      CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                      bool bIsLast) {}
    // The current details, today's trades applied.
    virtual void OnRspQryInvestorPositionDetail(
        CThostFtdcInvestorPositionDetailField* pInvestorPositionDetail,
        CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryNotice(CThostFtdcNoticeField* pNotice, CThostFtdcRspInfoField* pRspInfo,
                                int nRequestID, bool bIsLast) {}
    virtual void OnRspQrySettlementInfoConfirm(
        CThostFtdcSettlementInfoConfirmField* pSettlementInfoConfirm,
        CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryInvestorPositionCombineDetail(
        CThostFtdcInvestorPositionCombineDetailField* pInvestorPositionCombineDetail,
        CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryCFMMCTradingAccountKey(
        CThostFtdcCFMMCTradingAccountKeyField* pCFMMCTradingAccountKey,
        CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryEWarrantOffset(CThostFtdcEWarrantOffsetField* pEWarrantOffset,
                                        CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                        bool bIsLast) {}
    virtual void OnRspQryTransferSerial(CThostFtdcTransferSerialField* pTransferSerial,
                                        CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                        bool bIsLast) {}
    virtual void OnRspQryAccountregister(CThostFtdcAccountregisterField* pAccountregister,
                                         CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                         bool bIsLast) {}
    virtual void OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRtnOrder(CThostFtdcOrderField* pOrder) {}
    virtual void OnRtnTrade(CThostFtdcTradeField* pTrade) {}
    virtual void OnErrRtnOrderInsert(CThostFtdcInputOrderField* pInputOrder,
                                     CThostFtdcRspInfoField* pRspInfo) {}
    virtual void OnErrRtnOrderAction(CThostFtdcOrderActionField* pOrderAction,
                                     CThostFtdcRspInfoField* pRspInfo) {}
    virtual void OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* pInstrumentStatus) {}
    virtual void OnRtnTradingNotice(CThostFtdcTradingNoticeInfoField* pTradingNoticeInfo) {}
    virtual void OnRtnErrorConditionalOrder(
        CThostFtdcErrorConditionalOrderField* pErrorConditionalOrder) {}
    virtual void OnRspQryContractBank(CThostFtdcContractBankField* pContractBank,
                                      CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                      bool bIsLast) {}
    virtual void OnRspQryParkedOrder(CThostFtdcParkedOrderField* pParkedOrder,
                                     CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                     bool bIsLast) {}
    virtual void OnRspQryParkedOrderAction(CThostFtdcParkedOrderActionField* pParkedOrderAction,
                                           CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                           bool bIsLast) {}
    virtual void OnRspQryTradingNotice(CThostFtdcTradingNoticeField* pTradingNotice,
                                       CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                       bool bIsLast) {}
    virtual void OnRspQryBrokerTradingParams(
        CThostFtdcBrokerTradingParamsField* pBrokerTradingParams, CThostFtdcRspInfoField* pRspInfo,
        int nRequestID, bool bIsLast) {}
    virtual void OnRspQryBrokerTradingAlgos(CThostFtdcBrokerTradingAlgosField* pBrokerTradingAlgos,
                                            CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                            bool bIsLast) {}
    virtual void OnRtnFromBankToFutureByBank(CThostFtdcRspTransferField* pRspTransfer) {}
    virtual void OnRtnFromFutureToBankByBank(CThostFtdcRspTransferField* pRspTransfer) {}
    virtual void OnRtnRepealFromBankToFutureByBank(CThostFtdcRspRepealField* pRspRepeal) {}
    virtual void OnRtnRepealFromFutureToBankByBank(CThostFtdcRspRepealField* pRspRepeal) {}
    virtual void OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* pRspTransfer) {}
    virtual void OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* pRspTransfer) {}
    virtual void OnRtnRepealFromBankToFutureByFutureManual(CThostFtdcRspRepealField* pRspRepeal) {}
    virtual void OnRtnRepealFromFutureToBankByFutureManual(CThostFtdcRspRepealField* pRspRepeal) {}
    virtual void OnRtnQueryBankBalanceByFuture(
        CThostFtdcNotifyQueryAccountField* pNotifyQueryAccount) {}
    virtual void OnErrRtnBankToFutureByFuture(CThostFtdcReqTransferField* pReqTransfer,
                                              CThostFtdcRspInfoField* pRspInfo) {}
    virtual void OnErrRtnFutureToBankByFuture(CThostFtdcReqTransferField* pReqTransfer,
                                              CThostFtdcRspInfoField* pRspInfo) {}
    virtual void OnErrRtnRepealBankToFutureByFutureManual(CThostFtdcReqRepealField* pReqRepeal,
                                                          CThostFtdcRspInfoField* pRspInfo) {}
    virtual void OnErrRtnRepealFutureToBankByFutureManual(CThostFtdcReqRepealField* pReqRepeal,
                                                          CThostFtdcRspInfoField* pRspInfo) {}
    virtual void OnErrRtnQueryBankBalanceByFuture(CThostFtdcReqQueryAccountField* pReqQueryAccount,
                                                  CThostFtdcRspInfoField* pRspInfo) {}
    virtual void OnRtnRepealFromBankToFutureByFuture(CThostFtdcRspRepealField* pRspRepeal) {}
    virtual void OnRtnRepealFromFutureToBankByFuture(CThostFtdcRspRepealField* pRspRepeal) {}
    virtual void OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField* pReqTransfer,
                                               CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                               bool bIsLast) {}
    virtual void OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField* pReqTransfer,
                                               CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                               bool bIsLast) {}
    virtual void OnRspQueryBankAccountMoneyByFuture(
        CThostFtdcReqQueryAccountField* pReqQueryAccount, CThostFtdcRspInfoField* pRspInfo,
        int nRequestID, bool bIsLast) {}
    virtual void OnRtnOpenAccountByBank(CThostFtdcOpenAccountField* pOpenAccount) {}
    virtual void OnRtnCancelAccountByBank(CThostFtdcCancelAccountField* pCancelAccount) {}
    virtual void OnRtnChangeAccountByBank(CThostFtdcChangeAccountField* pChangeAccount) {}
    // Answers of the two start-of-day position queries: the details and combination
    // legs as they stood when the trading day began.
    virtual void OnRspQueryInvestorOpenPosition(
        CThostFtdcInvestorPositionDetailField* pInvestorPositionDetail,
        CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQueryInvestorOpenCombinePosition(
        CThostFtdcInvestorPositionCombineDetailField* pInvestorPositionCombineDetail,
        CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}

protected:
    virtual ~CThostFtdcTraderSpi() = default;
};

class CThostFtdcTraderApi {
public:
    // pszFlowPath prefixes the files in which the API keeps where its flows stopped
    // (a folder ends in '/'); bIsUsingUdp is accepted for compatibility and ignored.
    static CThostFtdcTraderApi* CreateFtdcTraderApi(const char* pszFlowPath = "",
                                                    bool bIsUsingUdp = false);
    static const char* GetApiVersion();

    // Ends every connection and thread; no callback runs after it returns (when called
    // from a callback, none runs after that callback). The object is gone afterwards.
    virtual void Release() = 0;
    // Starts connecting to the registered fronts.
    virtual void Init() = 0;
    // Waits until the API's threads end (after Release from another thread).
    virtual int Join() = 0;
    // Trading day of the last login ("" before one).
    virtual const char* GetTradingDay() = 0;
    // "tcp://host:port", also "udp://host:port" and, through a proxy,
    // "socks4|socks5|http://host:port/user:password@proxyhost:proxyport" with user and
    // password percent-encoded. The text is copied during the call.
    virtual void RegisterFront(char* pszFrontAddress) = 0;
    virtual void RegisterSpi(CThostFtdcTraderSpi* pSpi) = 0;
    // Before Init; ResumeType values.
    virtual void SubscribePrivateTopic(int nResumeType) = 0;
    virtual void SubscribePublicTopic(int nResumeType) = 0;

    virtual int ReqAuthenticate(CThostFtdcReqAuthenticateField* pReqAuthenticateField,
                                int nRequestID) = 0;
    virtual int ReqUserLogin(CThostFtdcReqUserLoginField* pReqUserLoginField, int nRequestID) = 0;
    virtual int ReqUserLogout(CThostFtdcUserLogoutField* pUserLogout, int nRequestID) = 0;
    virtual int ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* pUserPasswordUpdate,
                                      int nRequestID) = 0;
    virtual int ReqTradingAccountPasswordUpdate(
        CThostFtdcTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate,
        int nRequestID) = 0;
    virtual int ReqOrderInsert(CThostFtdcInputOrderField* pInputOrder, int nRequestID) = 0;
    virtual int ReqOrderAction(CThostFtdcInputOrderActionField* pInputOrderAction,
                               int nRequestID) = 0;
    virtual int ReqQueryMaxOrderVolume(CThostFtdcQueryMaxOrderVolumeField* pQueryMaxOrderVolume,
                                       int nRequestID) = 0;
    virtual int ReqSettlementInfoConfirm(
        CThostFtdcSettlementInfoConfirmField* pSettlementInfoConfirm, int nRequestID) = 0;
    virtual int ReqQryOrder(CThostFtdcQryOrderField* pQryOrder, int nRequestID) = 0;
    virtual int ReqQryTrade(CThostFtdcQryTradeField* pQryTrade, int nRequestID) = 0;
    virtual int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField* pQryInvestorPosition,
                                       int nRequestID) = 0;
    virtual int ReqQryTradingAccount(CThostFtdcQryTradingAccountField* pQryTradingAccount,
                                     int nRequestID) = 0;
    virtual int ReqQryInvestor(CThostFtdcQryInvestorField* pQryInvestor, int nRequestID) = 0;
    virtual int ReqQryInstrumentMarginRate(
        CThostFtdcQryInstrumentMarginRateField* pQryInstrumentMarginRate, int nRequestID) = 0;
    virtual int ReqQryInstrumentCommissionRate(
        CThostFtdcQryInstrumentCommissionRateField* pQryInstrumentCommissionRate,
        int nRequestID) = 0;
    virtual int ReqQryInstrument(CThostFtdcQryInstrumentField* pQryInstrument, int nRequestID) = 0;
    virtual int ReqQryDepthMarketData(CThostFtdcQryDepthMarketDataField* pQryDepthMarketData,
                                      int nRequestID) = 0;
    virtual int ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField* pQrySettlementInfo,
                                     int nRequestID) = 0;
    virtual int ReqQryNotice(CThostFtdcQryNoticeField* pQryNotice, int nRequestID) = 0;
    virtual int ReqQrySettlementInfoConfirm(
        CThostFtdcQrySettlementInfoConfirmField* pQrySettlementInfoConfirm, int nRequestID) = 0;
    virtual int ReqQryCFMMCTradingAccountKey(
        CThostFtdcQryCFMMCTradingAccountKeyField* pQryCFMMCTradingAccountKey, int nRequestID) = 0;
    virtual int ReqQryTransferSerial(CThostFtdcQryTransferSerialField* pQryTransferSerial,
                                     int nRequestID) = 0;
    virtual int ReqQryAccountregister(CThostFtdcQryAccountregisterField* pQryAccountregister,
                                      int nRequestID) = 0;
    virtual int ReqQryContractBank(CThostFtdcQryContractBankField* pQryContractBank,
                                   int nRequestID) = 0;
    virtual int ReqQryTradingNotice(CThostFtdcQryTradingNoticeField* pQryTradingNotice,
                                    int nRequestID) = 0;
    virtual int ReqQryBrokerTradingParams(
        CThostFtdcQryBrokerTradingParamsField* pQryBrokerTradingParams, int nRequestID) = 0;
    virtual int ReqFromBankToFutureByFuture(CThostFtdcReqTransferField* pReqTransfer,
                                            int nRequestID) = 0;
    virtual int ReqFromFutureToBankByFuture(CThostFtdcReqTransferField* pReqTransfer,
                                            int nRequestID) = 0;
    virtual int ReqQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* pReqQueryAccount,
                                                 int nRequestID) = 0;
    virtual int ReqQryInvestorPositionDetail(
        CThostFtdcQryInvestorPositionDetailField* pQryInvestorPositionDetail, int nRequestID) = 0;
    virtual int ReqQryInvestorPositionCombineDetail(
        CThostFtdcQryInvestorPositionCombineDetailField* pQryInvestorPositionCombineDetail,
        int nRequestID) = 0;
    // The details and combination legs as they stood when the trading day began.
    virtual int ReqQueryInvestorOpenPosition(
        CThostFtdcQryInvestorOpenPositionField* pQryInvestorOpenPosition, int nRequestID) = 0;
    virtual int ReqQueryInvestorOpenCombinePosition(
        CThostFtdcQryInvestorOpenCombinePositionField* pQryInvestorOpenCombinePosition,
        int nRequestID) = 0;
    // Set-up call made right after creation: the prefix of the flow files again (the
    // creator's argument; an empty text keeps it).
    virtual void SetFlowPath(const char* pszFlowPath) = 0;

protected:
    virtual ~CThostFtdcTraderApi() = default;
};

class CThostFtdcMdSpi {
public:
    virtual void OnFrontConnected() {}
    virtual void OnFrontDisconnected(int nReason) {}
    virtual void OnHeartBeatWarning(int nTimeLapse) {}
    virtual void OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin,
                                CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspUserLogout(CThostFtdcUserLogoutField* pUserLogout,
                                 CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspSubMarketData(CThostFtdcSpecificInstrumentField* pSpecificInstrument,
                                    CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                    bool bIsLast) {}
    virtual void OnRspUnSubMarketData(CThostFtdcSpecificInstrumentField* pSpecificInstrument,
                                      CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                      bool bIsLast) {}
    virtual void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* pDepthMarketData) {}

protected:
    virtual ~CThostFtdcMdSpi() = default;
};

class CThostFtdcMdApi {
public:
    // bIsUsingUdp and bIsMulticast are accepted for compatibility; data comes over TCP.
    static CThostFtdcMdApi* CreateFtdcMdApi(const char* pszFlowPath = "", bool bIsUsingUdp = false,
                                            bool bIsMulticast = false);
    static const char* GetApiVersion();

    virtual void Release() = 0;
    virtual void Init() = 0;
    virtual int Join() = 0;
    virtual const char* GetTradingDay() = 0;
    virtual void RegisterFront(char* pszFrontAddress) = 0;
    virtual void RegisterSpi(CThostFtdcMdSpi* pSpi) = 0;
    // Each instrument is answered by OnRspSubMarketData (the last one marked bIsLast);
    // the request id of those answers is 0.
    virtual int SubscribeMarketData(char* ppInstrumentID[], int nCount) = 0;
    virtual int UnSubscribeMarketData(char* ppInstrumentID[], int nCount) = 0;
    virtual int ReqUserLogin(CThostFtdcReqUserLoginField* pReqUserLoginField, int nRequestID) = 0;
    virtual int ReqUserLogout(CThostFtdcUserLogoutField* pUserLogout, int nRequestID) = 0;

protected:
    virtual ~CThostFtdcMdApi() = default;
};

}  // namespace TradeApi

#pragma GCC diagnostic pop
