// Bank requests of the trading front.
#include "sim/BankService.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "sim/BrokerCore.h"
#include "sim/FieldText.h"
#include "sim/Replies.h"

namespace Sim {

using namespace TradeApi;
using Wire::DecodedFrame;
using Wire::Msg;

namespace {

// The registered account at the request's bank, or null.
const BankAccountConfig* RegisteredAccount(const Account& account, const char* bankId) {
    for (const BankAccountConfig& b : account.Config().bankAccounts)
        if (b.bankId == bankId) return &b;
    return nullptr;
}

// Passwords are checked as the request's flags ask ('0': not checked).
const ErrorCode* CheckPasswords(const Account& account, const BankAccountConfig& bank, char bankPwdFlag,
                                const char* bankPassword, char secuPwdFlag, const char* password) {
    if (secuPwdFlag != '0' && !account.fundPassword.Matches(password)) return &Error::FundPasswordWrong;
    if (bankPwdFlag != '0' && bank.password != bankPassword) return &Error::BankPasswordWrong;
    return nullptr;
}

std::string Serial(const char* prefix, std::size_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%010zu", prefix, n);
    return buf;
}

void Transfer(BrokerCore& core, Account& account, Peer& peer, const SessionRef& session, const DecodedFrame& f,
              bool toFutures) {
    CThostFtdcReqTransferField req{};
    f.Field(req);
    Msg rsp = toFutures ? Msg::RspFromBankToFutureByFuture : Msg::RspFromFutureToBankByFuture;
    Msg errRtn = toFutures ? Msg::ErrRtnBankToFutureByFuture : Msg::ErrRtnFutureToBankByFuture;
    auto refuse = [&](const ErrorCode& error) {
        ReplyError(peer, rsp, f.requestId, error, &req);
        CThostFtdcRspInfoField info = RspInfo(error);
        Reply(peer, errRtn, 0, &req, &info);
    };
    const BankAccountConfig* bank = RegisteredAccount(account, req.BankID);
    if (!bank || (req.AccountID[0] && account.Id() != req.AccountID)) return refuse(Error::BankAccountUnknown);
    if (const ErrorCode* e = CheckPasswords(account, *bank, req.BankPwdFlag, req.BankPassWord, req.SecuPwdFlag, req.Password))
        return refuse(*e);
    double amount = req.TradeAmount;
    if (!(amount > 0) || !std::isfinite(amount) || amount > 1e12 || std::fabs(amount * 100 - std::round(amount * 100)) > 1e-6)
        return refuse(Error::BadAmount);
    if (!toFutures) {
        core.CatchUpAccount(account);
        Money m = account.Funds(core.GetUniverse(), core.GetMarket());
        if (amount > m.withdrawQuota + 1e-9) return refuse(Error::WithdrawQuotaShort);
    }

    // The bank's answer: it refuses a transfer from an account without the money.
    const ErrorCode* bankError = nullptr;
    if (toFutures && account.bankBalances[bank->account] < amount - 1e-9) bankError = &Error::BankBalanceShort;

    std::size_t n = account.Transfers().size() + 1;
    TimeMs now = core.Now();
    CThostFtdcTransferSerialField t{};
    t.PlateSerial = static_cast<int>(n);
    SetText(t.TradeDate, DateText(now));
    SetText(t.TradingDay, core.TradingDay());
    SetText(t.TradeTime, TimeText(now));
    SetText(t.TradeCode, toFutures ? "202001" : "202002");
    t.SessionID = session.sessionId;
    SetText(t.BankID, bank->bankId);
    SetText(t.BankBranchID, bank->branchId);
    t.BankAccType = '1';
    SetText(t.BankAccount, bank->account);
    SetText(t.BankSerial, Serial("", n));
    SetText(t.BrokerID, core.Config().brokerId);
    t.FutureAccType = '1';
    SetText(t.AccountID, account.Id());
    SetText(t.InvestorID, account.Id());
    t.FutureSerial = static_cast<int>(n);
    t.IdCardType = '1';
    SetText(t.IdentifiedCardNo, account.Config().identifiedCardNo);
    SetText(t.CurrencyID, req.CurrencyID[0] ? req.CurrencyID : "RMB");
    t.TradeAmount = amount;
    t.AvailabilityFlag = '1';
    t.ErrorID = bankError ? bankError->id : 0;
    SetUtf8(t.ErrorMsg, bankError ? bankError->text : "转账成功");
    if (!core.Record(account, Msg::RspQryTransferSerial, &t)) return refuse(Error::NotStored);
    account.ApplyTransfer(t);

    CThostFtdcRspTransferField result{};
    std::memcpy(&result, &req, offsetof(CThostFtdcReqTransferField, TransferStatus) + 1);
    result.SessionID = session.sessionId;
    SetText(result.TradeDate, t.TradeDate);
    SetText(result.TradeTime, t.TradeTime);
    SetText(result.TradingDay, t.TradingDay);
    SetText(result.BankSerial, t.BankSerial);
    SetText(result.BankAccount, bank->account);
    SetText(result.BankBranchID, bank->branchId);
    SetText(result.AccountID, account.Id());
    result.FutureSerial = t.FutureSerial;
    result.PlateSerial = t.PlateSerial;
    result.Password[0] = result.BankPassWord[0] = 0;  // never echoed back
    result.ErrorID = t.ErrorID;
    SetText(result.ErrorMsg, t.ErrorMsg);
    std::string frame;
    Wire::AppendFrame(frame, toFutures ? Msg::RtnFromBankToFutureByFuture : Msg::RtnFromFutureToBankByFuture, 0, true, 0,
                      nullptr, &result);
    core.SendToSessions(account, frame);
}

void QueryBalance(BrokerCore& core, Account& account, Peer& peer, const DecodedFrame& f) {
    CThostFtdcReqQueryAccountField req{};
    f.Field(req);
    auto refuse = [&](const ErrorCode& error) {
        ReplyError(peer, Msg::RspQueryBankAccountMoneyByFuture, f.requestId, error, &req);
        CThostFtdcRspInfoField info = RspInfo(error);
        Reply(peer, Msg::ErrRtnQueryBankBalanceByFuture, 0, &req, &info);
    };
    const BankAccountConfig* bank = RegisteredAccount(account, req.BankID);
    if (!bank || (req.AccountID[0] && account.Id() != req.AccountID)) return refuse(Error::BankAccountUnknown);
    if (const ErrorCode* e = CheckPasswords(account, *bank, req.BankPwdFlag, req.BankPassWord, req.SecuPwdFlag, req.Password))
        return refuse(*e);
    CThostFtdcNotifyQueryAccountField n{};
    std::memcpy(&n, &req, offsetof(CThostFtdcReqQueryAccountField, TID) + sizeof req.TID);
    SetText(n.BankAccount, bank->account);
    SetText(n.TradeDate, DateText(core.Now()));
    SetText(n.TradeTime, TimeText(core.Now()));
    SetText(n.TradingDay, core.TradingDay());
    n.Password[0] = n.BankPassWord[0] = 0;
    n.BankUseAmount = n.BankFetchAmount = account.bankBalances[bank->account];
    SetUtf8(n.ErrorMsg, "查询成功");
    Reply(peer, Msg::RtnQueryBankBalanceByFuture, 0, &n);
}

}  // namespace

void HandleBankRequest(BrokerCore& core, Account& account, Peer& peer, const SessionRef& session,
                       const DecodedFrame& frame) {
    switch (frame.msg) {
    case Msg::ReqFromBankToFutureByFuture: Transfer(core, account, peer, session, frame, true); break;
    case Msg::ReqFromFutureToBankByFuture: Transfer(core, account, peer, session, frame, false); break;
    case Msg::ReqQueryBankAccountMoneyByFuture: QueryBalance(core, account, peer, frame); break;
    default: break;
    }
}

}  // namespace Sim
