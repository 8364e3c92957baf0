// Bank requests of the trading front.
#include "sim/BankService.h"

#include <string.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "sim/BrokerCore.h"
#include "sim/ConfiguredPasswords.h"
#include "sim/FieldText.h"
#include "sim/Replies.h"

namespace Sim {

using namespace TradeApi;
using Wire::DecodedFrame;
using Wire::Msg;

namespace {

// The registered account at the request's bank, or null.
const BankAccountConfig* RegisteredAccount(const Account& account, const char* bankId) {
    // The first match wins if a bank is listed twice. The pointer goes into the account's
    // configured list, and the callbacks of Transfer and QueryBalance hold it until the passwords
    // are checked, so the list must stay in place that long.
    for (const BankAccountConfig& b : account.Config().bankAccounts)
        if (b.bankId == bankId) return &b;
    return nullptr;
}

// Works on request and answer types alike, as long as both members are arrays: sizeof would give
// the wrong length for a pointer. explicit_bzero is used because the compiler may drop a plain
// memset of memory that is not read again.
template <class Field>
void WipePasswords(Field& field) {
    ::explicit_bzero(field.Password, sizeof field.Password);
    ::explicit_bzero(field.BankPassWord, sizeof field.BankPassWord);
}

// What the answers to a request say back: the request without its passwords.
template <class Field>
Field WithoutPasswords(const Field& request) {
    // Only the copy is wiped. The caller's request still holds its passwords for PasswordsOf, and
    // the caller has to wipe it afterwards.
    Field said = request;
    WipePasswords(said);
    return said;
}

// The passwords the broker checks, whatever the request's flags say: the fund password
// always; the bank password where the bank account has one and the request takes money
// from the bank or asks its balance (`bankAsks`), and whenever the request gives one.
PasswordCheck PasswordsOf(const Account& account, const BankAccountConfig& bank, bool bankAsks, const char* fund,
                          const char* bankPassword, const char* what) {
    PasswordCheck check;
    check.pause = PasswordCheck::Pause::Fund;
    check.what = what;
    // The fund password must stay the first pair: RefusalOf takes index 0 of a wrong pair to mean
    // it.
    check.pairs.push_back({&account.fundPassword, {}, GivenPassword(fund), "fund password"});
    // A transfer to the bank with an empty bank password checks the fund password alone; if the
    // request fills the bank password in, both pairs are checked, even where the account has none
    // configured.
    if ((bankAsks && !bank.password.empty()) || bankPassword[0] != 0)
        check.pairs.push_back(
            {nullptr, ConfiguredPassword(account.Config(), bank.password), GivenPassword(bankPassword), "bank password"});
    return check;
}

// Why a request whose passwords were not right is refused.
const ErrorCode& RefusalOf(const PasswordOutcome& outcome) {
    // A pause is looked at before the index of the wrong pair, which follows the order of
    // PasswordsOf.
    if (outcome.result == PasswordOutcome::Result::Paused) return Error::PasswordsPaused;
    return outcome.wrong == 0 ? Error::FundPasswordWrong : Error::BankPasswordWrong;
}

// Whole fen, at least one: the amount is exactly the double nearest to its fen over 100
// (the division is rounded correctly, and fen up to 1e14 are exact doubles), so that any
// whole-fen amount is taken however large, and nothing finer rounds to a fen.
bool ValidAmount(double amount) {
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(amount > 0 && amount <= 1e12)) return false;
    // 0.29 * 100 comes out just under 29, rounds to 29, and 29 / 100 is the same double as 0.29:
    // taken. 0.295 rounds to a whole fen whose hundredth is not 0.295: refused. 0.004 rounds to 0
    // fen: refused.
    const double fen = std::round(amount * 100);
    return fen >= 1 && fen / 100 == amount;
}

// The account is caught up before its funds are worked out; Transfer asks this once before the
// password check and CarryOut asks again after it.
double WithdrawQuota(BrokerCore& core, Account& account) {
    core.CatchUpAccount(account);
    return account.Funds(core.GetUniverse(), core.GetMarket()).withdrawQuota;
}

// Pads the number to ten digits, so 7 with an empty prefix gives 0000000007. The buffer holds 15
// characters and snprintf cuts off anything beyond.
std::string Serial(const char* prefix, std::size_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%010zu", prefix, n);
    return buf;
}

using Refusal = std::function<void(Peer&, const ErrorCode&)>;

// The passwords were right: the bank and the broker move the money.
void CarryOut(BrokerCore& core, Account& account, Peer& peer, const SessionRef& session,
              const CThostFtdcReqTransferField& req, const BankAccountConfig& bank, bool toFutures,
              const Refusal& refuse) {
    const double amount = req.TradeAmount;
    // The money may have changed while the passwords were checked.
    if (!toFutures && amount > WithdrawQuota(core, account) + 1e-9) return refuse(peer, Error::WithdrawQuotaShort);

    // The bank's answer: it refuses a transfer from an account without the money.
    const ErrorCode* bankError = nullptr;
    // A bank's refusal does not go through refuse: the transfer is still recorded, with the
    // error's id and text in it, and goes out as a return. The 1e-9 is far below a fen and only
    // absorbs rounding in the balance.
    if (toFutures && account.bankBalances[bank.account] < amount - 1e-9) bankError = &Error::BankBalanceShort;

    // One number serves as plate, futures and bank serial: after four transfers the next has 5, 5
    // and 0000000005.
    std::size_t n = account.Transfers().size() + 1;
    TimeMs now = core.Now();
    CThostFtdcTransferSerialField t{};
    t.PlateSerial = static_cast<int>(n);
    SetText(t.TradeDate, DateText(now));
    SetText(t.TradingDay, core.TradingDay());
    SetText(t.TradeTime, TimeText(now));
    SetText(t.TradeCode, toFutures ? "202001" : "202002");
    t.SessionID = session.sessionId;
    SetText(t.BankID, bank.bankId);
    SetText(t.BankBranchID, bank.branchId);
    t.BankAccType = '1';
    SetText(t.BankAccount, bank.account);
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
    // Recording comes before applying: if the record fails, the account is left untouched and the
    // client is told so.
    if (!core.Record(account, Msg::RspQryTransferSerial, &t)) return refuse(peer, Error::NotStored);
    account.ApplyTransfer(t);

    CThostFtdcRspTransferField result{};
    // Copies the leading members, up to and including the one-byte TransferStatus. This relies on
    // both structs having the same layout that far; later members stay zero unless set below.
    std::memcpy(&result, &req, offsetof(CThostFtdcReqTransferField, TransferStatus) + 1);
    WipePasswords(result);
    result.SessionID = session.sessionId;
    SetText(result.TradeDate, t.TradeDate);
    SetText(result.TradeTime, t.TradeTime);
    SetText(result.TradingDay, t.TradingDay);
    SetText(result.BankSerial, t.BankSerial);
    SetText(result.BankAccount, bank.account);
    SetText(result.BankBranchID, bank.branchId);
    SetText(result.AccountID, account.Id());
    result.FutureSerial = t.FutureSerial;
    result.PlateSerial = t.PlateSerial;
    result.ErrorID = t.ErrorID;
    SetText(result.ErrorMsg, t.ErrorMsg);
    std::string frame;
    Wire::AppendFrame(frame, toFutures ? Msg::RtnFromBankToFutureByFuture : Msg::RtnFromFutureToBankByFuture, 0, true, 0,
                      nullptr, &result);
    // The return goes to the account's sessions, not just to the peer that asked; peer is used
    // here for refusals only.
    core.SendToSessions(account, frame);
}

// Refuses what it can at once, then hands the passwords to the door and leaves the rest to its
// callback, which ends in CarryOut or a refusal. The callback may run after this function has
// returned, so it takes the request, session and refusal by value.
void Transfer(BrokerCore& core, Account& account, Peer& peer, const SessionRef& session, const DecodedFrame& f,
              bool toFutures, const PasswordDoor& door) {
    CThostFtdcReqTransferField req{};
    f.Field(req);
    const CThostFtdcReqTransferField said = WithoutPasswords(req);
    const Msg rsp = toFutures ? Msg::RspFromBankToFutureByFuture : Msg::RspFromFutureToBankByFuture;
    const Msg errRtn = toFutures ? Msg::ErrRtnBankToFutureByFuture : Msg::ErrRtnFutureToBankByFuture;
    const int requestId = f.requestId;
    const Refusal refuse = [said, rsp, errRtn, requestId](Peer& p, const ErrorCode& error) {
        ReplyError(p, rsp, requestId, error, &said);
        CThostFtdcRspInfoField info = RspInfo(error);
        Reply(p, errRtn, 0, &said, &info);
    };
    // Refusals that need no password come first: they say nothing of the passwords.
    const BankAccountConfig* bank = RegisteredAccount(account, req.BankID);
    // The order matters: the later steps dereference bank, and the quota is compared only with a
    // valid amount. An empty AccountID is accepted as the account's own.
    const ErrorCode* refusal = nullptr;
    if (!bank || (req.AccountID[0] && account.Id() != req.AccountID))
        refusal = &Error::BankAccountUnknown;
    else if (!ValidAmount(req.TradeAmount))
        refusal = &Error::BadAmount;
    else if (!toFutures && req.TradeAmount > WithdrawQuota(core, account) + 1e-9)
        refusal = &Error::WithdrawQuotaShort;
    if (refusal) {
        WipePasswords(req);
        refuse(peer, *refusal);
        return;
    }
    // The passwords have to be read from req before the wipe below; from then on only the
    // password-free copy is used.
    PasswordCheck check = PasswordsOf(account, *bank, toFutures, req.Password, req.BankPassWord,
                                      toFutures ? "a transfer from the bank" : "a transfer to the bank");
    WipePasswords(req);
    Account* owner = &account;
    door(std::move(check), [&core, owner, session, said, bank, toFutures, refuse](Peer* p, PasswordOutcome& outcome) {
        // Without a peer nothing is moved or recorded, even if the passwords were right.
        if (!p) return;
        if (outcome.result != PasswordOutcome::Result::Right) return refuse(*p, RefusalOf(outcome));
        CarryOut(core, *owner, *p, session, said, *bank, toFutures, refuse);
    });
}

// Follows the same path as Transfer without an amount to check, and passes true for bankAsks, so a
// configured bank password is always checked.
void QueryBalance(BrokerCore& core, Account& account, Peer& peer, const DecodedFrame& f, const PasswordDoor& door) {
    CThostFtdcReqQueryAccountField req{};
    f.Field(req);
    const CThostFtdcReqQueryAccountField said = WithoutPasswords(req);
    const int requestId = f.requestId;
    const Refusal refuse = [said, requestId](Peer& p, const ErrorCode& error) {
        ReplyError(p, Msg::RspQueryBankAccountMoneyByFuture, requestId, error, &said);
        CThostFtdcRspInfoField info = RspInfo(error);
        Reply(p, Msg::ErrRtnQueryBankBalanceByFuture, 0, &said, &info);
    };
    const BankAccountConfig* bank = RegisteredAccount(account, req.BankID);
    if (!bank || (req.AccountID[0] && account.Id() != req.AccountID)) {
        WipePasswords(req);
        refuse(peer, Error::BankAccountUnknown);
        return;
    }
    PasswordCheck check = PasswordsOf(account, *bank, true, req.Password, req.BankPassWord, "a bank balance query");
    WipePasswords(req);
    Account* owner = &account;
    door(std::move(check), [&core, owner, said, bank, refuse](Peer* p, PasswordOutcome& outcome) {
        if (!p) return;
        if (outcome.result != PasswordOutcome::Result::Right) return refuse(*p, RefusalOf(outcome));
        CThostFtdcNotifyQueryAccountField n{};
        // Here the last shared member, TID, is wider than a byte, so its full size is added to the
        // offset.
        std::memcpy(&n, &said, offsetof(CThostFtdcReqQueryAccountField, TID) + sizeof said.TID);
        WipePasswords(n);
        SetText(n.BankAccount, bank->account);
        SetText(n.TradeDate, DateText(core.Now()));
        SetText(n.TradeTime, TimeText(core.Now()));
        SetText(n.TradingDay, core.TradingDay());
        n.BankUseAmount = n.BankFetchAmount = owner->bankBalances[bank->account];
        SetUtf8(n.ErrorMsg, "查询成功");
        // Unlike a transfer's return, the balance goes only to the session that asked.
        Reply(*p, Msg::RtnQueryBankBalanceByFuture, 0, &n);
    });
}

}  // namespace

// Returning does not mean the request was answered: that may wait for the door's callback. Other
// message types are ignored without an answer.
void HandleBankRequest(BrokerCore& core, Account& account, Peer& peer, const SessionRef& session,
                       const DecodedFrame& frame, const PasswordDoor& door) {
    switch (frame.msg) {
    case Msg::ReqFromBankToFutureByFuture: Transfer(core, account, peer, session, frame, true, door); break;
    case Msg::ReqFromFutureToBankByFuture: Transfer(core, account, peer, session, frame, false, door); break;
    case Msg::ReqQueryBankAccountMoneyByFuture: QueryBalance(core, account, peer, frame, door); break;
    default: break;
    }
}

}  // namespace Sim
