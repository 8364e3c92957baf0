// The callback handlers registered with the trader and market-data API objects. On the
// API's threads each callback becomes one record, copied and handed to the wrapper the
// handler is linked to; a handler whose link was cleared (its API object was replaced)
// drops what it receives.
#pragma once

#include <atomic>

#include "api/ApiRecord.h"
#include "tradeapi/TradeApi.h"

namespace Api {

class CThostApiWrapper;

// What both handlers share: the link to the wrapper and the serial of their API object.
class CThostSpiLink {
public:
    CThostSpiLink(CThostApiWrapper* link, int source) : m_pLink(link), m_nSource(source) {}
    // After this no record of the handler reaches the wrapper.
    void Detach() { m_pLink.store(nullptr); }
    int Source() const { return m_nSource; }

protected:
    // Stamps the record with the source and passes it on (or drops it when detached).
    void Post(CThostApiRecordPtr record);
    // A record of a callback by its kind (see the .cpp), made from one of the wrapper's
    // spare records when it has one.
    CThostApiRecordPtr MakeRecord(int type, const TradeApi::CThostFtdcRspInfoField* info, int requestId, bool isLast);
    template <class T>
    CThostApiRecordPtr MakeRecord(int type, const T* field, const TradeApi::CThostFtdcRspInfoField* info,
                                  int requestId, bool isLast) {
        CThostApiRecordPtr record = MakeRecord(type, info, requestId, isLast);
        if (field)
            record->SetField(*field);
        else
            record->m_Param = VxDataType::CVxParam();
        return record;
    }
    CThostApiRecordPtr MakeEvent(int type);
    CThostApiRecordPtr MakeEvent(int type, int value);
    CThostApiRecordPtr MakeError(int type, const TradeApi::CThostFtdcRspInfoField* info, int requestId, bool isLast);

private:
    std::atomic<CThostApiWrapper*> m_pLink;
    const int m_nSource;
};

// Overrides every trader callback except OnRspAuthenticate and the standard
// OnRspQryInvestorPositionCombineDetail, which produce no record.
class CThostTraderSpiHandler final : public TradeApi::CThostFtdcTraderSpi, public CThostSpiLink {
public:
    using CThostSpiLink::CThostSpiLink;
    ~CThostTraderSpiHandler() override = default;

    void OnFrontConnected() override;
    void OnFrontDisconnected(int nReason) override;
    void OnHeartBeatWarning(int nTimeLapse) override;
    void OnRspUserLogin(TradeApi::CThostFtdcRspUserLoginField*, TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspUserLogout(TradeApi::CThostFtdcUserLogoutField*, TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspUserPasswordUpdate(TradeApi::CThostFtdcUserPasswordUpdateField*, TradeApi::CThostFtdcRspInfoField*, int,
                                 bool) override;
    void OnRspTradingAccountPasswordUpdate(TradeApi::CThostFtdcTradingAccountPasswordUpdateField*,
                                           TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspOrderInsert(TradeApi::CThostFtdcInputOrderField*, TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspParkedOrderInsert(TradeApi::CThostFtdcParkedOrderField*, TradeApi::CThostFtdcRspInfoField*, int,
                                bool) override;
    void OnRspParkedOrderAction(TradeApi::CThostFtdcParkedOrderActionField*, TradeApi::CThostFtdcRspInfoField*, int,
                                bool) override;
    void OnRspOrderAction(TradeApi::CThostFtdcInputOrderActionField*, TradeApi::CThostFtdcRspInfoField*, int,
                          bool) override;
    void OnRspQueryMaxOrderVolume(TradeApi::CThostFtdcQueryMaxOrderVolumeField*, TradeApi::CThostFtdcRspInfoField*,
                                  int, bool) override;
    void OnRspSettlementInfoConfirm(TradeApi::CThostFtdcSettlementInfoConfirmField*,
                                    TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspRemoveParkedOrder(TradeApi::CThostFtdcRemoveParkedOrderField*, TradeApi::CThostFtdcRspInfoField*, int,
                                bool) override;
    void OnRspRemoveParkedOrderAction(TradeApi::CThostFtdcRemoveParkedOrderActionField*,
                                      TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspQryOrder(TradeApi::CThostFtdcOrderField*, TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspQryTrade(TradeApi::CThostFtdcTradeField*, TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspQryInvestorPosition(TradeApi::CThostFtdcInvestorPositionField*, TradeApi::CThostFtdcRspInfoField*, int,
                                  bool) override;
    void OnRspQryTradingAccount(TradeApi::CThostFtdcTradingAccountField*, TradeApi::CThostFtdcRspInfoField*, int,
                                bool) override;
    void OnRspQryInvestor(TradeApi::CThostFtdcInvestorField*, TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspQryTradingCode(TradeApi::CThostFtdcTradingCodeField*, TradeApi::CThostFtdcRspInfoField*, int,
                             bool) override;
    void OnRspQryInstrumentMarginRate(TradeApi::CThostFtdcInstrumentMarginRateField*,
                                      TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspQryInstrumentCommissionRate(TradeApi::CThostFtdcInstrumentCommissionRateField*,
                                          TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspQryExchange(TradeApi::CThostFtdcExchangeField*, TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspQryInstrument(TradeApi::CThostFtdcInstrumentField*, TradeApi::CThostFtdcRspInfoField*, int,
                            bool) override;
    void OnRspQryDepthMarketData(TradeApi::CThostFtdcDepthMarketDataField*, TradeApi::CThostFtdcRspInfoField*, int,
                                 bool) override;
    void OnRspQrySettlementInfo(TradeApi::CThostFtdcSettlementInfoField*, TradeApi::CThostFtdcRspInfoField*, int,
                                bool) override;
    void OnRspQryTransferBank(TradeApi::CThostFtdcTransferBankField*, TradeApi::CThostFtdcRspInfoField*, int,
                              bool) override;
    void OnRspQryInvestorPositionDetail(TradeApi::CThostFtdcInvestorPositionDetailField*,
                                        TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspQryNotice(TradeApi::CThostFtdcNoticeField*, TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspQrySettlementInfoConfirm(TradeApi::CThostFtdcSettlementInfoConfirmField*,
                                       TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspQryCFMMCTradingAccountKey(TradeApi::CThostFtdcCFMMCTradingAccountKeyField*,
                                        TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspQryEWarrantOffset(TradeApi::CThostFtdcEWarrantOffsetField*, TradeApi::CThostFtdcRspInfoField*, int,
                                bool) override;
    void OnRspQryTransferSerial(TradeApi::CThostFtdcTransferSerialField*, TradeApi::CThostFtdcRspInfoField*, int,
                                bool) override;
    void OnRspQryAccountregister(TradeApi::CThostFtdcAccountregisterField*, TradeApi::CThostFtdcRspInfoField*, int,
                                 bool) override;
    void OnRspError(TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRtnOrder(TradeApi::CThostFtdcOrderField*) override;
    void OnRtnTrade(TradeApi::CThostFtdcTradeField*) override;
    void OnErrRtnOrderInsert(TradeApi::CThostFtdcInputOrderField*, TradeApi::CThostFtdcRspInfoField*) override;
    void OnErrRtnOrderAction(TradeApi::CThostFtdcOrderActionField*, TradeApi::CThostFtdcRspInfoField*) override;
    void OnRtnInstrumentStatus(TradeApi::CThostFtdcInstrumentStatusField*) override;
    void OnRtnTradingNotice(TradeApi::CThostFtdcTradingNoticeInfoField*) override;
    void OnRtnErrorConditionalOrder(TradeApi::CThostFtdcErrorConditionalOrderField*) override;
    void OnRspQryContractBank(TradeApi::CThostFtdcContractBankField*, TradeApi::CThostFtdcRspInfoField*, int,
                              bool) override;
    void OnRspQryParkedOrder(TradeApi::CThostFtdcParkedOrderField*, TradeApi::CThostFtdcRspInfoField*, int,
                             bool) override;
    void OnRspQryParkedOrderAction(TradeApi::CThostFtdcParkedOrderActionField*, TradeApi::CThostFtdcRspInfoField*,
                                   int, bool) override;
    void OnRspQryTradingNotice(TradeApi::CThostFtdcTradingNoticeField*, TradeApi::CThostFtdcRspInfoField*, int,
                               bool) override;
    void OnRspQryBrokerTradingParams(TradeApi::CThostFtdcBrokerTradingParamsField*, TradeApi::CThostFtdcRspInfoField*,
                                     int, bool) override;
    void OnRspQryBrokerTradingAlgos(TradeApi::CThostFtdcBrokerTradingAlgosField*, TradeApi::CThostFtdcRspInfoField*,
                                    int, bool) override;
    void OnRtnFromBankToFutureByBank(TradeApi::CThostFtdcRspTransferField*) override;
    void OnRtnFromFutureToBankByBank(TradeApi::CThostFtdcRspTransferField*) override;
    void OnRtnRepealFromBankToFutureByBank(TradeApi::CThostFtdcRspRepealField*) override;
    void OnRtnRepealFromFutureToBankByBank(TradeApi::CThostFtdcRspRepealField*) override;
    void OnRtnFromBankToFutureByFuture(TradeApi::CThostFtdcRspTransferField*) override;
    void OnRtnFromFutureToBankByFuture(TradeApi::CThostFtdcRspTransferField*) override;
    void OnRtnRepealFromBankToFutureByFutureManual(TradeApi::CThostFtdcRspRepealField*) override;
    void OnRtnRepealFromFutureToBankByFutureManual(TradeApi::CThostFtdcRspRepealField*) override;
    void OnRtnQueryBankBalanceByFuture(TradeApi::CThostFtdcNotifyQueryAccountField*) override;
    void OnErrRtnBankToFutureByFuture(TradeApi::CThostFtdcReqTransferField*, TradeApi::CThostFtdcRspInfoField*) override;
    void OnErrRtnFutureToBankByFuture(TradeApi::CThostFtdcReqTransferField*, TradeApi::CThostFtdcRspInfoField*) override;
    void OnErrRtnRepealBankToFutureByFutureManual(TradeApi::CThostFtdcReqRepealField*,
                                                  TradeApi::CThostFtdcRspInfoField*) override;
    void OnErrRtnRepealFutureToBankByFutureManual(TradeApi::CThostFtdcReqRepealField*,
                                                  TradeApi::CThostFtdcRspInfoField*) override;
    void OnErrRtnQueryBankBalanceByFuture(TradeApi::CThostFtdcReqQueryAccountField*,
                                          TradeApi::CThostFtdcRspInfoField*) override;
    void OnRtnRepealFromBankToFutureByFuture(TradeApi::CThostFtdcRspRepealField*) override;
    void OnRtnRepealFromFutureToBankByFuture(TradeApi::CThostFtdcRspRepealField*) override;
    void OnRspFromBankToFutureByFuture(TradeApi::CThostFtdcReqTransferField*, TradeApi::CThostFtdcRspInfoField*, int,
                                       bool) override;
    void OnRspFromFutureToBankByFuture(TradeApi::CThostFtdcReqTransferField*, TradeApi::CThostFtdcRspInfoField*, int,
                                       bool) override;
    void OnRspQueryBankAccountMoneyByFuture(TradeApi::CThostFtdcReqQueryAccountField*,
                                            TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRtnOpenAccountByBank(TradeApi::CThostFtdcOpenAccountField*) override;
    void OnRtnCancelAccountByBank(TradeApi::CThostFtdcCancelAccountField*) override;
    void OnRtnChangeAccountByBank(TradeApi::CThostFtdcChangeAccountField*) override;
    void OnRspQueryInvestorOpenPosition(TradeApi::CThostFtdcInvestorPositionDetailField*,
                                        TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspQueryInvestorOpenCombinePosition(TradeApi::CThostFtdcInvestorPositionCombineDetailField*,
                                               TradeApi::CThostFtdcRspInfoField*, int, bool) override;
};

class CThostMdSpiHandler final : public TradeApi::CThostFtdcMdSpi, public CThostSpiLink {
public:
    using CThostSpiLink::CThostSpiLink;
    ~CThostMdSpiHandler() override = default;

    void OnFrontConnected() override;
    void OnFrontDisconnected(int nReason) override;
    void OnHeartBeatWarning(int nTimeLapse) override;
    void OnRspUserLogin(TradeApi::CThostFtdcRspUserLoginField*, TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspUserLogout(TradeApi::CThostFtdcUserLogoutField*, TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspError(TradeApi::CThostFtdcRspInfoField*, int, bool) override;
    void OnRspSubMarketData(TradeApi::CThostFtdcSpecificInstrumentField*, TradeApi::CThostFtdcRspInfoField*, int,
                            bool) override;
    void OnRspUnSubMarketData(TradeApi::CThostFtdcSpecificInstrumentField*, TradeApi::CThostFtdcRspInfoField*, int,
                              bool) override;
    void OnRtnDepthMarketData(TradeApi::CThostFtdcDepthMarketDataField*) override;
};

}  // namespace Api
