// Bank-futures requests: the bank balance, the two transfers, the transfer list, and
// the registered banks with the broker's contract banks.
#include "api/ApiGateway.h"
#include "api/ApiText.h"
#include "api/RecordConvert.h"
#include "api/TraderCall.h"
#include "platform/MaskedSecret.h"

using Api::MakeTraderCall;
using Api::ToApiText;
using Dispatcher::CTopic;
using TradeApi::CThostFtdcTraderApi;
using namespace TradeApi;
using namespace VxDataType;

namespace {

// What the balance query and the transfers share. False (the field wiped) when a
// password does not fit its API field: such a request is refused, never sent with a
// cut password.
template <class Field>
bool FillBankFields(Field& field, int requestId, int tradeCode, const std::string& broker, const std::string& investor,
                    const CVxStructTransferRequest& request) {
    if (!Api::ToApiSecret(field.Password, Api::ApiBytes(request.FuturePassword)) ||
        !Api::ToApiSecret(field.BankPassWord, Api::ApiBytes(request.BankPassword))) {
        Api::WipeField(field);
        return false;
    }
    // The broker's answer is a return that carries the request's fields: the id tells the
    // gateway which request it ends.
    field.RequestID = requestId;
    Api::TradeCodeToApi(tradeCode, field.TradeCode);
    ToApiText(field.BrokerID, broker, 10);
    ToApiText(field.BankID, Api::ApiBytes(request.BankID), 3);
    ToApiText(field.BankBranchID, Api::ApiBytes(request.BankBranchID), 4);
    field.VerifyCertNoFlag = '1';
    field.BankPwdFlag = '0';
    field.SecuPwdFlag = '1';
    ToApiText(field.AccountID, investor, 12);
    ToApiText(field.CurrencyID, Api::ApiBytes(request.CurrencyID), 3);
    return true;
}

}  // namespace

void CThostApiGateway::ReqQueryBankAccountMoneyByFuture(const CTopic& topic,
                                                        const CVxStructTransferRequest& request) {
    const int id = NewRequestID(topic, ApiSide::Trader);
    CThostFtdcReqQueryAccountField field{};
    if (!FillBankFields(field, id, CVxEnumTradeCode::QueryBankBalance, m_BrokerID, m_InvestorID, request)) {
        ReportRequestError("ReqQueryBankAccountMoneyByFuture", kGatewayBadArgument, id);
        return;
    }
    // The field holds both passwords: sent from here, then overwritten.
    SendTraderRequest("ReqQueryBankAccountMoneyByFuture", id,
                      Api::MakeSecretCall(&CThostFtdcTraderApi::ReqQueryBankAccountMoneyByFuture, field, id));
    Api::WipeField(field);
    Platform::ScrubStack();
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
    const int id = NewRequestID(topic, ApiSide::Trader);
    CThostFtdcReqTransferField field{};
    if (!FillBankFields(field, id, tradeCode, m_BrokerID, m_InvestorID, request)) {
        ReportRequestError(errorName, kGatewayBadArgument, id);
        return;
    }
    field.TradeAmount = amount;
    SendTraderRequest(errorName, id, Api::MakeSecretCall(method, field, id));
    Api::WipeField(field);
    Platform::ScrubStack();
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
