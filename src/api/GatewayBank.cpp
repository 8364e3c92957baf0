// Bank-futures requests: the bank balance, the two transfers, the transfer list, and
// the registered banks with the broker's contract banks.
#include "api/ApiGateway.h"
#include "api/ApiText.h"
#include "api/RecordConvert.h"
#include "api/TraderCall.h"

using Api::MakeTraderCall;
using Api::ToApiText;
using Dispatcher::CTopic;
using TradeApi::CThostFtdcTraderApi;
using namespace TradeApi;
using namespace VxDataType;

namespace {

// What the balance query and the transfers share.
template <class Field>
void FillBankFields(Field& field, int tradeCode, const std::string& broker, const std::string& investor,
                    const CVxStructTransferRequest& request) {
    Api::TradeCodeToApi(tradeCode, field.TradeCode);
    ToApiText(field.BrokerID, broker, 10);
    ToApiText(field.BankID, Api::ApiBytes(request.BankID), 3);
    ToApiText(field.BankBranchID, Api::ApiBytes(request.BankBranchID), 4);
    field.VerifyCertNoFlag = '1';
    field.BankPwdFlag = '0';
    field.SecuPwdFlag = '1';
    ToApiText(field.AccountID, investor, 12);
    ToApiText(field.Password, Api::ApiBytes(request.FuturePassword), 40);
    ToApiText(field.BankPassWord, Api::ApiBytes(request.BankPassword), 40);
    ToApiText(field.CurrencyID, Api::ApiBytes(request.CurrencyID), 3);
}

}  // namespace

void CThostApiGateway::ReqQueryBankAccountMoneyByFuture(const CTopic& topic,
                                                        const CVxStructTransferRequest& request) {
    const int id = NewRequestID(topic, ApiSide::Trader);
    CThostFtdcReqQueryAccountField field{};
    FillBankFields(field, CVxEnumTradeCode::QueryBankBalance, m_BrokerID, m_InvestorID, request);
    SendTraderRequest("ReqQueryBankAccountMoneyByFuture", id,
                      MakeTraderCall(&CThostFtdcTraderApi::ReqQueryBankAccountMoneyByFuture, field, id));
}

void CThostApiGateway::ReqFromBankToFutureByFuture(const CTopic& topic, const CVxStructTransferRequest& request,
                                                   const double& amount) {
    ReqTransfer(topic, request, amount, CVxEnumTradeCode::BankToFuture, "ReqFromBankToFutureByFuture",
                &CThostFtdcTraderApi::ReqFromBankToFutureByFuture);
}

void CThostApiGateway::ReqFromFutureToBankByFuture(const CTopic& topic, const CVxStructTransferRequest& request,
                                                   const double& amount) {
    ReqTransfer(topic, request, amount, CVxEnumTradeCode::FutureToBank, "ReqFromFutureToBankByFuture",
                &CThostFtdcTraderApi::ReqFromFutureToBankByFuture);
}

void CThostApiGateway::ReqTransfer(const CTopic& topic, const CVxStructTransferRequest& request, double amount,
                                   int tradeCode, const char* errorName,
                                   int (CThostFtdcTraderApi::*method)(CThostFtdcReqTransferField*, int)) {
    CThostFtdcReqTransferField field{};
    FillBankFields(field, tradeCode, m_BrokerID, m_InvestorID, request);
    field.TradeAmount = amount;
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderRequest(errorName, id, MakeTraderCall(method, field, id));
}

void CThostApiGateway::ReqQryTransferSerial(const CTopic& topic, const CVxStructTransferRequest& request) {
    CThostFtdcQryTransferSerialField field{};
    ToApiText(field.BrokerID, m_BrokerID, 10);
    ToApiText(field.AccountID, m_InvestorID, 12);
    ToApiText(field.BankID, Api::ApiBytes(request.BankID), 3);
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQryTransferSerial", id, MakeTraderCall(&CThostFtdcTraderApi::ReqQryTransferSerial, field, id));
}

void CThostApiGateway::ReqQryContractBank(const CTopic& topic) {
    // The registered banks first (no asker: the answer only fills the filter), then the
    // broker's banks, filtered by them, for the asker.
    CThostFtdcQryAccountregisterField registered{};
    ToApiText(registered.BrokerID, m_BrokerID, 10);
    const int registerId = NewRequestID(CTopic(), ApiSide::Trader);
    SendTraderQuery("ReqQryAccountregister", registerId,
                    MakeTraderCall(&CThostFtdcTraderApi::ReqQryAccountregister, registered, registerId));

    CThostFtdcQryContractBankField banks{};
    ToApiText(banks.BrokerID, m_BrokerID, 10);
    const int id = NewRequestID(topic, ApiSide::Trader);
    SendTraderQuery("ReqQryContractBank", id, MakeTraderCall(&CThostFtdcTraderApi::ReqQryContractBank, banks, id));
}
