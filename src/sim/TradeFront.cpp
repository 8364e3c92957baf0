// The trading front's sessions.
#include "sim/TradeFront.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/TextCodec.h"
#include "sim/BankService.h"
#include "sim/BrokerCore.h"
#include "sim/FieldText.h"
#include "sim/Queries.h"
#include "sim/Replies.h"
#include "sim/SimLog.h"
#include "tradeapi/PasswordFields.h"
#include "tradeapi/TradeApi.h"

namespace Sim {

using namespace TradeApi;
using Wire::DecodedFrame;
using Wire::Msg;

namespace {

// A session's replay of the private flow: the returns after `from` up to `to` (the
// flow's end at login; later ones reach the session as they happen), read back from the
// journal a piece at a time.
class FlowReplay final : public AnswerSource {
public:
    FlowReplay(BrokerCore& core, const Account& account, std::size_t from, std::size_t to)
        : core_(core), account_(account), from_(from), to_(to) {}

    Made Next(std::string& out, std::size_t bytes, std::string& why) override {
        const std::size_t was = from_;
        if (from_ < to_ && (!core_.FlowFrames(account_, from_, to_, bytes, out) || from_ == was)) {
            // The client would miss returns: it is told by losing the connection.
            why = "the private flow cannot be read back from the journal";
            return Made::Failed;
        }
        return from_ < to_ ? Made::More : Made::Whole;
    }

private:
    BrokerCore& core_;
    const Account& account_;
    std::size_t from_, to_;
};

}  // namespace

void TradeFront::OnOpen(Peer& peer) { sessions_[peer.Id()].peer = &peer; }

void TradeFront::OnClose(Peer& peer) {
    core_.Detach(peer);
    sessions_.erase(peer.Id());
}

void TradeFront::OnFrame(Peer& peer, const DecodedFrame& f) {
    auto it = sessions_.find(peer.Id());
    if (it == sessions_.end()) return;
    Session& s = it->second;
    if (!s.hello) {
        Hello(peer, s, f);
        return;
    }
    auto code = static_cast<unsigned>(f.msg);
    if (code < 100 || code >= 200) {
        peer.Close(std::string("a client may not send ") + Wire::InfoOf(f.msg)->name);
        return;
    }
    if (seam_ && !seam_->Serves(peer, f)) return;
    switch (f.msg) {
    case Msg::ReqAuthenticate: Authenticate(peer, s, f); return;
    case Msg::ReqUserLogin: Login(peer, s, f); return;
    default: break;
    }
    if (!s.account) {
        ReplyError(peer, AnswerOf(f.msg), f.requestId, Error::NotLoggedIn);
        return;
    }
    Account& account = *s.account;
    switch (f.msg) {
    case Msg::ReqUserPasswordUpdate:
    case Msg::ReqTradingAccountPasswordUpdate:
    case Msg::ReqFromBankToFutureByFuture:
    case Msg::ReqFromFutureToBankByFuture:
    case Msg::ReqQueryBankAccountMoneyByFuture:
        // Requests whose passwords are checked: one of a session at a time.
        if (s.checking) {
            ReplyError(peer, AnswerOf(f.msg), f.requestId, Error::PasswordCheckPending);
            return;
        }
        break;
    default:
        break;
    }
    switch (f.msg) {
    case Msg::ReqUserLogout: Logout(peer, s, f); return;
    case Msg::ReqUserPasswordUpdate: UpdatePassword(peer, s, f); return;
    case Msg::ReqTradingAccountPasswordUpdate: UpdateFundPassword(peer, s, f); return;
    case Msg::ReqSettlementInfoConfirm: ConfirmSettlement(peer, s, f); return;
    case Msg::ReqOrderInsert: {
        CThostFtdcInputOrderField order{};
        if (f.Field(order)) core_.Engine().Insert(account, peer, s.ref, order, f.requestId);
        return;
    }
    case Msg::ReqOrderAction: {
        CThostFtdcInputOrderActionField action{};
        if (f.Field(action)) core_.Engine().Action(account, peer, s.ref, action, f.requestId);
        return;
    }
    case Msg::ReqFromBankToFutureByFuture:
    case Msg::ReqFromFutureToBankByFuture:
    case Msg::ReqQueryBankAccountMoneyByFuture:
        HandleBankRequest(core_, account, peer, s.ref, f,
                          [this, &peer, &s](PasswordCheck check, std::function<void(Peer*, PasswordOutcome&)> then) {
                              CheckPasswords(peer, s, std::move(check), std::move(then));
                          });
        return;
    default:
        break;
    }
    // Queries wait for their answers as at a counter: one beyond the limit is refused.
    const bool query = Wire::InfoOf(f.msg)->query;
    if (query && peer.QueriesInFlight() >= static_cast<std::size_t>(maxQueries_)) {
        ReplyError(peer, AnswerOf(f.msg), f.requestId, Error::QueryNotReady);
        return;
    }
    peer.BeginAnswer(query);
    if (!AnswerQuery(core_, account, peer, f)) ReplyError(peer, AnswerOf(f.msg), f.requestId, Error::Unsupported);
    peer.EndAnswer();
}

void TradeFront::Hello(Peer& peer, Session& s, const DecodedFrame& f) {
    if (f.msg != Msg::ClientHello || !f.Field(s.clientHello)) {
        peer.Close("the first frame was not a hello");
        return;
    }
    if (s.clientHello.Version != Wire::kProtocolVersion) {
        peer.Close("protocol version " + std::to_string(s.clientHello.Version) + " is not spoken here");
        return;
    }
    s.hello = true;
    Wire::ServerHelloField hello{};
    hello.Version = Wire::kProtocolVersion;
    hello.FrontID = core_.Config().frontId;
    hello.MaxQueriesInFlight = maxQueries_;
    hello.HeartbeatSeconds = heartbeatSeconds_;
    SetText(hello.TradingDay, core_.TradingDay());
    Reply(peer, Msg::ServerHello, 0, &hello);
}

void TradeFront::Authenticate(Peer& peer, Session& s, const DecodedFrame& f) {
    CThostFtdcReqAuthenticateField req{};
    f.Field(req);
    CThostFtdcRspAuthenticateField rsp{};
    SetText(rsp.BrokerID, req.BrokerID);
    SetText(rsp.UserID, req.UserID);
    SetText(rsp.UserProductInfo, req.UserProductInfo);
    SetText(rsp.AppID, req.AppID);
    rsp.AppType = '1';
    const std::string& code = core_.Config().authCode;
    if (!code.empty()) {
        // Guesses from one address are paced as a password's, and answered alike.
        const std::string from = peer.Address();
        const bool paused = !authCodes_.Allowed(from);
        const bool wrong = !paused && code != req.AuthCode;
        ::explicit_bzero(req.AuthCode, sizeof req.AuthCode);
        if (wrong) authCodes_.Failed(from, false);
        if (paused || wrong) {
            const int failures = authCodes_.Failures(from);
            const auto pause = Platform::FailurePause::After(failures);
            core_.RefusedLogins().Say(
                "trading front: " + peer.Describe() + ": authentication refused: " +
                (paused ? std::string("wrong AuthCodes from ") + from + " are paused"
                        : "wrong AuthCode, " + std::to_string(failures) + " wrong in a row from " + from +
                              (pause.count() > 0 ? ", not checked for " + std::to_string(pause.count()) + " s" : "")));
            ReplyError(peer, Msg::RspAuthenticate, f.requestId, Error::AuthFailed, &rsp);
            return;
        }
        authCodes_.Succeeded(from);
    }
    s.authenticated = true;
    CThostFtdcRspInfoField ok = RspInfo(Error::None);
    Reply(peer, Msg::RspAuthenticate, f.requestId, &rsp, &ok);
}

void TradeFront::Login(Peer& peer, Session& s, const DecodedFrame& f) {
    CThostFtdcReqUserLoginField req{};
    f.Field(req);
    if (s.account) {
        ReplyError(peer, Msg::RspUserLogin, f.requestId, Error::DuplicateLogin);
        return;
    }
    if (s.checking) {
        ReplyError(peer, Msg::RspUserLogin, f.requestId, Error::PasswordCheckPending);
        return;
    }
    if (!core_.Config().authCode.empty() && !s.authenticated) {
        ReplyError(peer, Msg::RspUserLogin, f.requestId, Error::NotAuthenticated);
        return;
    }
    s.checking = true;
    const std::uint64_t id = peer.Id();
    const int requestId = f.requestId;
    // What the login goes on with once its password is checked: all but the password.
    CThostFtdcReqUserLoginField named = req;
    ::explicit_bzero(named.Password, sizeof named.Password);
    ::explicit_bzero(named.OneTimePassword, sizeof named.OneTimePassword);
    const std::string who = "trading front: " + peer.Describe();
    core_.CheckLogin(
        req, passwords_, who,
        [this, id, named, requestId](const ErrorCode* refusal, Account* account) {
            auto it = sessions_.find(id);
            if (it == sessions_.end()) return;
            Session& s = it->second;
            s.checking = false;
            if (s.peer->Closed() || s.account) return;
            LoggedIn(*s.peer, s, named, requestId, refusal, account);
        },
        true);
    ::explicit_bzero(req.Password, sizeof req.Password);
    ::explicit_bzero(req.OneTimePassword, sizeof req.OneTimePassword);
}

void TradeFront::LoggedIn(Peer& peer, Session& s, const CThostFtdcReqUserLoginField& req, int requestId,
                          const ErrorCode* refusal, Account* account) {
    if (refusal) {
        core_.RefusedLogins().Say("trading front: " + peer.Describe() + ": login of \"" + Text(req.UserID) +
                                  "\" refused: " + refusal->text);
        ReplyError(peer, Msg::RspUserLogin, requestId, *refusal);
        return;
    }
    if (SessionsOf(*account) >= maxSessions_) {
        core_.RefusedLogins().Say("trading front: " + peer.Describe() + ": login of \"" + account->Id() +
                                  "\" refused: " + std::to_string(maxSessions_) +
                                  " sessions of the investor are logged in, the most allowed");
        ReplyError(peer, Msg::RspUserLogin, requestId, Error::TooManySessions);
        return;
    }
    core_.Logins().Succeeded(account->Id());
    peer.SetLoggedIn(true);
    s.account = account;
    s.ref.frontId = core_.Config().frontId;
    s.ref.sessionId = core_.NewSessionId();
    s.ref.userId = req.UserID;
    s.ref.productInfo = req.UserProductInfo;

    CThostFtdcRspUserLoginField rsp{};
    std::string now = TimeText(core_.Now());
    SetText(rsp.TradingDay, core_.TradingDay());
    SetText(rsp.LoginTime, now);
    SetText(rsp.BrokerID, core_.Config().brokerId);
    SetText(rsp.UserID, account->Id());
    SetUtf8(rsp.SystemName, core_.Config().systemName);
    rsp.FrontID = s.ref.frontId;
    rsp.SessionID = s.ref.sessionId;
    SetText(rsp.MaxOrderRef, std::to_string(account->MaxOrderRef()));
    SetText(rsp.SHFETime, now);
    SetText(rsp.DCETime, now);
    SetText(rsp.CZCETime, now);
    SetText(rsp.FFEXTime, now);
    CThostFtdcRspInfoField ok = RspInfo(Error::None);
    // The answer says where the session's private flow starts, as the sequence number of
    // the return before it: a client that connects again resumes from there at the earliest.
    const FlowStart start = PrivateFlowStart(s);
    std::string answer;
    Wire::AppendFrame(answer, Msg::RspUserLogin, requestId, true, account->Flow().SequenceOf(start.after), &ok,
                      &rsp);
    peer.Send(answer);
    Log("trading front: " + peer.Describe() + ": " + account->Id() + " logged in, session " +
        std::to_string(s.ref.sessionId));
    if (start.lost) FlowAhead(peer, *account, start);
    core_.Attach(*account, peer);
    peer.BeginAnswer(false);
    SendFlows(peer, s, start.after);
    peer.EndAnswer();
}

std::size_t TradeFront::SessionsOf(const Account& account) const {
    std::size_t n = 0;
    // A session closed but not yet gone counts no more.
    for (const auto& kv : sessions_) n += kv.second.account == &account && !kv.second.peer->Closed();
    return n;
}

TradeFront::FlowStart TradeFront::PrivateFlowStart(const Session& s) const {
    const FlowLog& flow = s.account->Flow();
    const Wire::ClientHelloField& h = s.clientHello;
    FlowStart start;
    if (h.PrivateResume == kResumeQuick) start.after = flow.Size();
    if (h.PrivateResume != kResumeResume) return start;  // quick: from now on; restart: the day from its start
    // Where the client's flow stopped counts only for the same day, broker and user:
    // otherwise it saw nothing of this day's flow.
    if (core_.TradingDay() != Text(h.FlowTradingDay) || core_.Config().brokerId != Text(h.FlowBrokerID) ||
        s.account->Id() != Text(h.FlowUserID) || h.FlowPrivateSeq <= 0)
        return start;
    start.seen = static_cast<std::uint32_t>(h.FlowPrivateSeq);
    bool held = false;
    start.after = flow.CountThrough(start.seen, held);
    start.lost = !held;
    return start;
}

void TradeFront::FlowAhead(Peer& peer, const Account& account, const FlowStart& start) {
    // Counted as the client counts them: what it saw of the returns held, then those lost.
    const std::size_t size = start.after;
    const std::uint32_t lostCount = start.seen - account.Flow().SequenceOf(size);
    const std::size_t seen = size + lostCount;
    const std::string lost = std::to_string(lostCount);
    const bool copy = !core_.CopiedFrom().empty() || core_.PutBack();
    const std::string why =
        !core_.CopiedFrom().empty()
            ? " (the data folder is a copy of " + core_.CopiedFrom() +
                  " made while a broker kept it: what that broker acknowledged after the copy was made is not in it)"
        : core_.PutBack()
            ? " (the data folder is a copy put back in its place, made while a broker kept it: what that broker "
              "acknowledged after the copy was made is not in it)"
        : core_.SyncWrites() ? ""
                             : " (the broker started from journals that were not on the disk when it stopped: --fsync "
                               "keeps them)";
    Log("trading front: " + peer.Describe() + ": " + account.Id() + " saw " + std::to_string(seen) +
        " returns of its private flow of " + core_.TradingDay() + ", but the broker holds " + std::to_string(size) +
        ": the last " + lost + " it was sent are lost" + why + "; it is told so and sent the returns after " +
        std::to_string(size));
    const std::string notice = "柜台的私有流只有 " + std::to_string(size) + " 条回报，少于本客户端已收到的 " +
                               std::to_string(seen) + " 条：" +
                               (copy ? "柜台的数据目录是柜台运行中复制的副本，复制之后的最后 "
                                     : "柜台停止前未写入磁盘的最后 ") +
                               lost + " 条回报已丢失。此后的回报从第 " + std::to_string(size + 1) +
                               " 条起推送，请核对报单和成交。";
    peer.Send(NoticeFrames(account.Id(), notice));
}

void TradeFront::SendFlows(Peer& peer, Session& s, std::size_t after) {
    // Public flow: the trading status of every exchange, as it stands (the changes a
    // client missed fold into it), unless only what happens from now on was asked for.
    if (s.clientHello.PublicResume != kResumeQuick) {
        std::string frames;
        for (const CThostFtdcInstrumentStatusField& st : core_.StatusFields())
            Wire::AppendFrame(frames, Msg::RtnInstrumentStatus, 0, true, 0, nullptr, &st);
        peer.Send(frames);
    }
    // Private flow: the day's returns after the first `after`, read back as the client takes them.
    peer.SendLater(std::make_unique<FlowReplay>(core_, *s.account, after, s.account->Flow().Size()));
}

void TradeFront::Logout(Peer& peer, Session& s, const DecodedFrame& f) {
    CThostFtdcUserLogoutField rsp{};
    SetText(rsp.BrokerID, core_.Config().brokerId);
    SetText(rsp.UserID, s.account->Id());
    core_.Detach(peer);
    s.account = nullptr;
    peer.SetLoggedIn(false);
    CThostFtdcRspInfoField ok = RspInfo(Error::None);
    Reply(peer, Msg::RspUserLogout, f.requestId, &rsp, &ok);
}

void TradeFront::CheckPasswords(Peer& peer, Session& s, PasswordCheck check,
                                std::function<void(Peer*, PasswordOutcome&)> then) {
    s.checking = true;
    check.investor = s.account->Id();
    check.who = "trading front: " + peer.Describe();
    const std::uint64_t id = peer.Id();
    const Account* account = s.account;
    passwords_.Check(std::move(check), [this, id, account, then = std::move(then)](PasswordOutcome& outcome) {
        auto it = sessions_.find(id);
        Session* live = it == sessions_.end() ? nullptr : &it->second;
        if (live) live->checking = false;
        then(live && live->account == account && !live->peer->Closed() ? live->peer : nullptr, outcome);
    });
}

// The parts in which the two password changes differ.
template <class Field>
struct TradeFront::PasswordChange {
    Msg answer;
    Secret Account::*which;
    PasswordCheck::Pause pause;
    const char* name;  // for the log
    const ErrorCode& paused;
    const char* (*owner)(const Field&);
};

template <class Field>
void TradeFront::ChangePassword(Peer& peer, Session& s, const DecodedFrame& f, const PasswordChange<Field>& change) {
    Field req{};
    f.Field(req);
    // The answer names the change without its passwords.
    Field answer = req;
    WipePasswords(answer);
    const int requestId = f.requestId;
    Account& a = *s.account;
    const ErrorCode* refusal = a.Id() != change.owner(req) ? &Error::NoPrivilege
                               : req.NewPassword[0] == 0   ? &Error::EmptyPassword
                                                           : nullptr;
    if (refusal) {
        WipePasswords(req);
        ReplyError(peer, change.answer, requestId, *refusal, &answer);
        return;
    }
    PasswordCheck check;
    check.pause = change.pause;
    check.what = std::string("a change of the ") + change.name;
    check.pairs.push_back({&(a.*change.which), {}, GivenPassword(req.OldPassword), change.name});
    check.fresh = GivenPassword(req.NewPassword);
    check.alongside = change.which == &Account::password ? &a.fundPassword : &a.password;
    // The sessions a trading password opened end when it is replaced, not when it is
    // given again: those sessions were opened with the password that stays.
    const bool endsSessions = change.which == &Account::password &&
                              std::strncmp(req.OldPassword, req.NewPassword, sizeof req.NewPassword) != 0;
    WipePasswords(req);
    Account* owner = &a;
    CheckPasswords(peer, s, std::move(check),
                   [this, owner, answer, requestId, change, endsSessions](Peer* p, PasswordOutcome& outcome) {
        if (!p) return;
        const ErrorCode* error = nullptr;
        if (outcome.result == PasswordOutcome::Result::Paused) {
            error = &change.paused;
        } else if (outcome.result == PasswordOutcome::Result::Wrong) {
            error = &Error::OldPasswordMismatch;
        } else if (!outcome.fresh.IsHashed()) {
            Log("cannot change a password of " + owner->Id() + ": " + outcome.freshError);
            error = &Error::NotStored;
        } else if (!core_.ChangePassword(*owner, change.which, std::move(outcome.fresh),
                                         std::move(outcome.alongside))) {
            error = &Error::NotStored;
        }
        if (error) return ReplyError(*p, change.answer, requestId, *error, &answer);
        CThostFtdcRspInfoField ok = RspInfo(Error::None);
        Reply(*p, change.answer, requestId, &answer, &ok);
        if (endsSessions) EndSessionsOfTheOldPassword(*p, *owner);
    });
}

void TradeFront::EndSessionsOfTheOldPassword(const Peer& changer, const Account& account) {
    const std::string why = "the trading password of " + account.Id() + " was changed by " + changer.Describe() +
                            ": the sessions the old one opened are ended";
    const std::string notice = NoticeFrames(
        account.Id(), "本账户的交易密码已修改，此前用原密码登录的本会话已被柜台结束，请用新密码重新登录。");
    std::size_t ended = 0;
    for (auto& [id, s] : sessions_) {
        if (s.account != &account || id == changer.Id() || s.peer->Closed()) continue;
        s.peer->CloseAfter(notice, why);
        ++ended;
    }
    Log("trading front: " + changer.Describe() + ": the trading password of " + account.Id() + " changed: " +
        std::to_string(ended) + " other trading session(s) ended");
    if (passwordChanged_) passwordChanged_(account, why);
}

void TradeFront::UpdatePassword(Peer& peer, Session& s, const DecodedFrame& f) {
    static const PasswordChange<CThostFtdcUserPasswordUpdateField> change{
        Msg::RspUserPasswordUpdate, &Account::password, PasswordCheck::Pause::Login, "trading password",
        Error::LoginLocked, [](const CThostFtdcUserPasswordUpdateField& r) -> const char* { return r.UserID; }};
    ChangePassword(peer, s, f, change);
}

void TradeFront::UpdateFundPassword(Peer& peer, Session& s, const DecodedFrame& f) {
    static const PasswordChange<CThostFtdcTradingAccountPasswordUpdateField> change{
        Msg::RspTradingAccountPasswordUpdate, &Account::fundPassword, PasswordCheck::Pause::Fund, "fund password",
        Error::PasswordsPaused,
        [](const CThostFtdcTradingAccountPasswordUpdateField& r) -> const char* { return r.AccountID; }};
    ChangePassword(peer, s, f, change);
}

void TradeFront::ConfirmSettlement(Peer& peer, Session& s, const DecodedFrame& f) {
    CThostFtdcSettlementInfoConfirmField c{};
    if (!core_.ConfirmSettlement(*s.account, c)) {
        ReplyError(peer, Msg::RspSettlementInfoConfirm, f.requestId, Error::NotStored, &c);
        return;
    }
    CThostFtdcRspInfoField ok = RspInfo(Error::None);
    Reply(peer, Msg::RspSettlementInfoConfirm, f.requestId, &c, &ok);
}

std::string TradeFront::NoticeFrames(const std::string& investor, const std::string& utf8Text) {
    int sequence = ++noticeSequence_;
    std::string frames;
    CThostFtdcTradingNoticeInfoField piece{};
    SetText(piece.BrokerID, core_.Config().brokerId);
    SetText(piece.InvestorID, investor);
    SetText(piece.SendTime, TimeText(core_.Now()));
    piece.SequenceSeries = 1;
    piece.SequenceNo = sequence;
    // The pieces of one notice share a sequence number; an empty piece ends it.
    for (const std::string& chunk : GbkChunks(Platform::Utf8ToGbk(utf8Text), sizeof piece.FieldContent - 1)) {
        SetText(piece.FieldContent, chunk);
        Wire::AppendFrame(frames, Msg::RtnTradingNotice, 0, true, 0, nullptr, &piece);
    }
    piece.FieldContent[0] = 0;
    Wire::AppendFrame(frames, Msg::RtnTradingNotice, 0, true, 0, nullptr, &piece);
    return frames;
}

void TradeFront::Farewell(const std::string& utf8Text) {
    for (auto& [id, s] : sessions_)
        if (s.account && s.peer) s.peer->CloseAfter(NoticeFrames(s.account->Id(), utf8Text), "the broker ends");
}

void TradeFront::PushTradingNotice(const std::string& investor, const std::string& utf8Text) {
    Account* a = core_.FindAccount(investor);
    if (!a) return;
    core_.SendToSessions(*a, NoticeFrames(investor, utf8Text));
}

}  // namespace Sim
