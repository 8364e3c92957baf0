// Conversions between the trading API's field structures and one-character codes and
// the program's records: every answer the gateway publishes, and the order insertion
// and order action it sends. Plain functions without state; a code without a mapping
// leaves the target as the record's constructor made it.
#pragma once

#include "datatype/VxAccount.h"
#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"
#include "tradeapi/TradeApiStruct.h"

namespace Api {

// ---- Codes.

// "SHFE" 1, "DCE" 2, "CZCE" 3, "CFFEX" 4 (the whole text); false for any other text.
bool ExchangeFromApi(const char* exchangeId, std::size_t size, int& exchange);
template <std::size_t N>
void MapExchange(const char (&exchangeId)[N], VxDataType::CVxEnumExchangeType& target) {
    int exchange;
    if (ExchangeFromApi(exchangeId, N, exchange)) target = exchange;
}
// "204002" 1, "204999" 2, "202001" and "102001" 3, "202002" and "102002" 4; else 0.
int TradeCodeFromApi(const char (&tradeCode)[7]);
// 1 "204002", 2 "204999", 3 "202001", 4 "202002"; false (nothing written) for others.
bool TradeCodeToApi(int code, char (&tradeCode)[7]);
// Program to API: direction 1 '0', else '1'; hedge '1' '1', else '3'.
char DirectionToApi(int direction);
char HedgeToApi(int hedge);
// Offset 0..4 to '0'..'4' and true; any other offset '0' and false.
bool OffsetToApi(int offset, char& code);
// A combination order: an id longer than 8 characters in the combination form (legs
// joined by '&').
bool IsCombinationID(const char* instrumentId, std::size_t size);
// An exchange clock's offset from the local clock, both read as times of day, brought
// into [-43200, 43200) seconds (around midnight the plain difference is a day off).
int NormalizeClockOffset(long long seconds);

// ---- API field to program record (the record as default-constructed before).

void ConvertInstrument(const TradeApi::CThostFtdcInstrumentField& f, VxDataType::CVxStructInstrument& r);
void ConvertQuote(const TradeApi::CThostFtdcDepthMarketDataField& f, VxDataType::CVxStructQuote& r);
// The order's identity (unique id from OrderRef, session) is fixed later by the gateway.
void ConvertOrder(const TradeApi::CThostFtdcOrderField& f, VxDataType::CVxStructOrder& r);
void ConvertTrade(const TradeApi::CThostFtdcTradeField& f, VxDataType::CVxStructTrade& r);
void ConvertPosition(const TradeApi::CThostFtdcInvestorPositionField& f, VxDataType::CVxStructPosition& r);
void ConvertPositionDetail(const TradeApi::CThostFtdcInvestorPositionDetailField& f,
                           VxDataType::CVxStructPositionDetail& r);
void ConvertCombineDetail(const TradeApi::CThostFtdcInvestorPositionCombineDetailField& f,
                          VxDataType::CVxStructPositionDetail& r);
void ConvertAccount(const TradeApi::CThostFtdcTradingAccountField& f, VxDataType::CVxStructAccount& r);
void ConvertMarginRate(const TradeApi::CThostFtdcInstrumentMarginRateField& f, VxDataType::CVxStructMarginRate& r);
void ConvertCommissionRate(const TradeApi::CThostFtdcInstrumentCommissionRateField& f,
                           VxDataType::CVxStructCommissionRate& r);
void ConvertInvestor(const TradeApi::CThostFtdcInvestorField& f, VxDataType::CVxStructInvestor& r);
void ConvertInstrumentStatus(const TradeApi::CThostFtdcInstrumentStatusField& f,
                             VxDataType::CVxStructInstrumentStatus& r);
void ConvertTransferDetail(const TradeApi::CThostFtdcTransferSerialField& f, VxDataType::CVxStructTransferDetail& r);
void ConvertBankAccount(const TradeApi::CThostFtdcNotifyQueryAccountField& f, VxDataType::CVxStructBankAccount& r);
// The broker's bank: id, branch and name; the bank account is left as it is.
void ConvertContractBank(const TradeApi::CThostFtdcContractBankField& f, VxDataType::CVxStructContractBank& r);
// The investor's registered account at a bank: bank id, branch and the whole account number.
void ConvertAccountRegister(const TradeApi::CThostFtdcAccountregisterField& f, VxDataType::CVxStructContractBank& r);

// ---- Program order to API request (BrokerID and InvestorID are the caller's).

// An insert (request kind 1) other than a server-side conditional order: fills the
// field (RequestID and OrderRef from the unique id) and returns true. A conditional
// order is filled but refused; any other request kind is refused untouched.
bool ConvertInputOrder(const VxDataType::CVxStructOrder& order, TradeApi::CThostFtdcInputOrderField& f);
// A cancel: OrderSysID, ExchangeID and the delete flag; a modify is refused (false).
bool ConvertOrderAction(const VxDataType::CVxStructOrder& order, TradeApi::CThostFtdcInputOrderActionField& f);

}  // namespace Api
