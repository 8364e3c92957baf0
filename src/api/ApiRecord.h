// One callback of the trading API as a record that can cross from the API's threads to
// the GUI thread, the records of one request collected into a batch, and the callback
// type numbers that the marshalling and the response side share.
#pragma once

#include <memory>
#include <vector>

#include "datatype/VxParam.h"
#include "tradeapi/TradeApiStruct.h"

namespace Api {

// Callback types: 0 to 71 the trader API's callbacks, 72 to 80 the market-data API's.
enum ApiCallbackType : int {
    kOnFrontConnected = 0,
    kOnFrontDisconnected = 1,
    kOnHeartBeatWarning = 2,
    kOnRspUserLogin = 3,
    kOnRspUserLogout = 4,
    kOnRspUserPasswordUpdate = 5,
    kOnRspTradingAccountPasswordUpdate = 6,
    kOnRspOrderInsert = 7,
    kOnRspParkedOrderInsert = 8,
    kOnRspParkedOrderAction = 9,
    kOnRspOrderAction = 10,
    kOnRspQueryMaxOrderVolume = 11,
    kOnRspSettlementInfoConfirm = 12,
    kOnRspRemoveParkedOrder = 13,
    kOnRspRemoveParkedOrderAction = 14,
    kOnRspQryOrder = 15,
    kOnRspQryTrade = 16,
    kOnRspQryInvestorPosition = 17,
    kOnRspQryTradingAccount = 18,
    kOnRspQryInvestor = 19,
    kOnRspQryTradingCode = 20,
    kOnRspQryInstrumentMarginRate = 21,
    kOnRspQryInstrumentCommissionRate = 22,
    kOnRspQryExchange = 23,
    kOnRspQryInstrument = 24,
    kOnRspQryDepthMarketData = 25,
    kOnRspQrySettlementInfo = 26,
    kOnRspQryTransferBank = 27,
    kOnRspQryInvestorPositionDetail = 28,
    kOnRspQryNotice = 29,
    kOnRspQrySettlementInfoConfirm = 30,
    kOnRspQryInvestorPositionCombineDetail = 31,
    kOnRspQryCFMMCTradingAccountKey = 32,
    kOnRspQryEWarrantOffset = 33,
    kOnRspQryTransferSerial = 34,
    kOnRspQryAccountregister = 35,
    kOnRspError = 36,
    kOnRtnOrder = 37,
    kOnRtnTrade = 38,
    kOnErrRtnOrderInsert = 39,
    kOnErrRtnOrderAction = 40,
    kOnRtnInstrumentStatus = 41,
    kOnRtnTradingNotice = 42,
    kOnRtnErrorConditionalOrder = 43,
    kOnRspQryContractBank = 44,
    kOnRspQryParkedOrder = 45,
    kOnRspQryParkedOrderAction = 46,
    kOnRspQryTradingNotice = 47,
    kOnRspQryBrokerTradingParams = 48,
    kOnRspQryBrokerTradingAlgos = 49,
    kOnRtnFromBankToFutureByBank = 50,
    kOnRtnFromFutureToBankByBank = 51,
    kOnRtnRepealFromBankToFutureByBank = 52,
    kOnRtnRepealFromFutureToBankByBank = 53,
    kOnRtnFromBankToFutureByFuture = 54,
    kOnRtnFromFutureToBankByFuture = 55,
    kOnRtnRepealFromBankToFutureByFutureManual = 56,
    kOnRtnRepealFromFutureToBankByFutureManual = 57,
    kOnRtnQueryBankBalanceByFuture = 58,
    kOnErrRtnBankToFutureByFuture = 59,
    kOnErrRtnFutureToBankByFuture = 60,
    kOnErrRtnRepealBankToFutureByFutureManual = 61,
    kOnErrRtnRepealFutureToBankByFutureManual = 62,
    kOnErrRtnQueryBankBalanceByFuture = 63,
    kOnRtnRepealFromBankToFutureByFuture = 64,
    kOnRtnRepealFromFutureToBankByFuture = 65,
    kOnRspFromBankToFutureByFuture = 66,
    kOnRspFromFutureToBankByFuture = 67,
    kOnRspQueryBankAccountMoneyByFuture = 68,
    kOnRtnOpenAccountByBank = 69,
    kOnRtnCancelAccountByBank = 70,
    kOnRtnChangeAccountByBank = 71,
    kMdOnFrontConnected = 72,
    kMdOnFrontDisconnected = 73,
    kMdOnHeartBeatWarning = 74,
    kMdOnRspUserLogin = 75,
    kMdOnRspUserLogout = 76,
    kMdOnRspError = 77,
    kMdOnRspSubMarketData = 78,
    kMdOnRspUnSubMarketData = 79,
    kMdOnRtnDepthMarketData = 80,
};

// Connection events of either API (connected, disconnected, heartbeat warning).
inline bool IsConnectionEvent(int type) {
    return (type >= kOnFrontConnected && type <= kOnHeartBeatWarning) ||
           (type >= kMdOnFrontConnected && type <= kMdOnHeartBeatWarning);
}

// Everything one callback passed, copied: nothing refers to the API's memory.
struct CThostApiRecord {
    int m_nType = 0;
    int m_nRequestID = 0;   // 0 for callbacks without a request id
    bool m_bIsLast = true;  // true for callbacks without an is-last flag
    TradeApi::CThostFtdcRspInfoField m_RspInfo{};  // all zero without error information
    VxDataType::CVxParam m_Param;  // the field, the int of an event, or nothing
    int m_nSource = 0;  // the serial of the API object whose callback made the record

    int ErrorID() const { return m_RspInfo.ErrorID; }
    // Holds a copy of the field: in the holder the parameter has when that holds a T
    // already (a record used again), else in a new one.
    template <class T>
    void SetField(const T& field) {
        if (T* held = m_Param.get<T>())
            *held = field;
        else
            m_Param = field;
    }
    // The field when the record holds one of type T, else null.
    template <class T>
    const T* Field() const {
        return m_Param.get<T>();
    }
};

using CThostApiRecordPtr = std::shared_ptr<CThostApiRecord>;

// The records of one request id of one API object, in arrival order, up to the one
// marked last; or a single record without request id. Never empty when handed over.
struct CThostApiRecordBatch {
    std::vector<CThostApiRecordPtr> m_Records;

    const CThostApiRecord& First() const { return *m_Records.front(); }
    // The first record's field when it holds one of type T, else null.
    template <class T>
    const T* FirstField() const {
        return First().Field<T>();
    }
    // Calls f(field) for every record holding a field of type T, in batch order.
    template <class T, class F>
    void ForEachField(F&& f) const {
        for (const CThostApiRecordPtr& record : m_Records)
            if (const T* field = record->Field<T>()) f(*field);
    }
    template <class T>
    std::size_t CountFields() const {
        std::size_t n = 0;
        for (const CThostApiRecordPtr& record : m_Records) n += record->Field<T>() != nullptr;
        return n;
    }
};

}  // namespace Api
