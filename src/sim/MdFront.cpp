// The market-data front's sessions and the quote fan-out.
#include "sim/MdFront.h"

#include <string.h>

#include <algorithm>

#include "sim/BrokerCore.h"
#include "sim/FieldText.h"
#include "sim/Replies.h"
#include "tradeapi/WireStruct.h"

namespace Sim {

using namespace TradeApi;
using Wire::DecodedFrame;
using Wire::Msg;

// The session holds a bare pointer to the peer, so it has to be gone before the peer is; OnClose
// sees to that.
void MdFront::OnOpen(Peer& peer) { sessions_[peer.Id()].peer = &peer; }

void MdFront::OnClose(Peer& peer) {
    auto it = sessions_.find(peer.Id());
    if (it == sessions_.end()) return;
    // Unwatch comes before the erase: it works on the session itself, and the subscriber lists
    // would otherwise keep a pointer to a peer that is gone.
    Unwatch(peer, it->second);
    sessions_.erase(it);
}

// Each index in a session's `subscribed` has the peer once in subscribers_[index], and the core is
// told of an instrument's first subscriber and of its last. This takes the peer out of both sides;
// the session itself stays.
void MdFront::Unwatch(Peer& peer, Session& s) {
    for (int index : s.subscribed) {
        auto& list = subscribers_[index];
        list.erase(std::remove(list.begin(), list.end(), &peer), list.end());
        if (list.empty()) {
            // `list` refers into the erased entry and must not be used after this.
            subscribers_.erase(index);
            core_.Watch(index, -1);
        }
    }
    // Cleared only after the loop, which walks this very set.
    s.subscribed.clear();
}

void MdFront::Reset() {
    subscribers_.clear();
    // The sessions stay logged in and can subscribe again. The indexes they held belong to the old
    // universe, so none may be kept. Unlike Unwatch, this makes no Watch call to the core.
    for (auto& kv : sessions_) kv.second.subscribed.clear();
}

void MdFront::EndSessionsOf(const Account& account, const std::string& why) {
    for (auto& [id, s] : sessions_) {
        // Accounts are compared by address, so a session that is not logged in, with a null
        // account, never matches.
        if (s.account != &account || s.peer->Closed()) continue;
        // Taken off the lists at once, so Publish no longer reaches the peer. The session's entry
        // stays in the map being walked, until OnClose erases it.
        Unwatch(*s.peer, s);
        s.peer->Close(why);
    }
}

void MdFront::OnFrame(Peer& peer, const DecodedFrame& f) {
    auto it = sessions_.find(peer.Id());
    if (it == sessions_.end()) return;
    Session& s = it->second;
    if (!s.hello) {
        Wire::ClientHelloField hello{};
        // A hello with another protocol version closes the connection just as a different first
        // message does.
        if (f.msg != Msg::ClientHello || !f.Field(hello) || hello.Version != Wire::kProtocolVersion) {
            peer.Close("the first frame was not a hello");
            return;
        }
        s.hello = true;
        Wire::ServerHelloField answer{};
        answer.Version = Wire::kProtocolVersion;
        answer.FrontID = core_.Config().frontId;
        answer.MaxQueriesInFlight = 1;
        answer.HeartbeatSeconds = heartbeatSeconds_;
        SetText(answer.TradingDay, core_.TradingDay());
        Reply(peer, Msg::ServerHello, 0, &answer);
        return;
    }
    switch (f.msg) {
    case Msg::MdReqUserLogin: {
        CThostFtdcReqUserLoginField req{};
        f.Field(req);
        // One password check at a time per session: a second login sent before the first is
        // decided gets an error and starts nothing.
        if (s.checking) {
            ReplyError(peer, Msg::MdRspUserLogin, f.requestId, Error::PasswordCheckPending);
            return;
        }
        s.checking = true;
        // The answer may come when the peer is gone, so the callback takes the session's id and
        // copies of what it needs, not references to `peer`, `s` or `f`.
        const std::uint64_t id = peer.Id();
        const int requestId = f.requestId;
        CThostFtdcReqUserLoginField named = req;  // all but the password
        ::explicit_bzero(named.Password, sizeof named.Password);
        core_.CheckLogin(req, passwords_, "market-data front: " + peer.Describe(),
                         [this, id, named, requestId](const ErrorCode* refusal, Account* account) {
                             // The session is looked up afresh; if it closed during the check, the
                             // result is dropped.
                             auto found = sessions_.find(id);
                             if (found == sessions_.end()) return;
                             Session& live = found->second;
                             // Cleared whatever the result, so that a refused client can try again
                             // on the same connection.
                             live.checking = false;
                             if (!live.peer->Closed()) LoggedIn(*live.peer, live, named, requestId, refusal, account);
                         });
        ::explicit_bzero(req.Password, sizeof req.Password);
        return;
    }
    case Msg::MdReqUserLogout: {
        CThostFtdcUserLogoutField req{};
        f.Field(req);
        // The connection and its hello outlast the logout, so the client can log in again, but
        // starts without subscriptions. A logout without a login is answered the same way.
        Unwatch(peer, s);
        s.loggedIn = false;
        s.account = nullptr;
        peer.SetLoggedIn(false);
        CThostFtdcRspInfoField ok = RspInfo(Error::None);
        Reply(peer, Msg::MdRspUserLogout, f.requestId, &req, &ok);
        return;
    }
    case Msg::MdReqSubscribe:
    case Msg::MdReqUnSubscribe:
        // The answers and the current quotes were asked for: they do not count as quotes
        // the client fails to read.
        peer.BeginAnswer(false);
        Subscribe(peer, s, f, f.msg == Msg::MdReqSubscribe);
        peer.EndAnswer();
        return;
    // A second hello ends up here too, and closes the connection.
    default:
        peer.Close(std::string("the market-data front does not take ") + Wire::InfoOf(f.msg)->name);
        return;
    }
}

void MdFront::LoggedIn(Peer& peer, Session& s, const CThostFtdcReqUserLoginField& req, int requestId,
                       const ErrorCode* refusal, Account* account) {
    // `account` is not touched on this path, so it need not be set when there is a refusal.
    if (refusal) {
        core_.RefusedLogins().Say("market-data front: " + peer.Describe() + ": login of \"" + Text(req.UserID) +
                                  "\" refused: " + refusal->text);
        ReplyError(peer, Msg::MdRspUserLogin, requestId, *refusal);
        return;
    }
    // The session's own entry is left out, so logging in again on the same connection does not
    // count against itself. With a limit of 2, one other open session lets this one in as the
    // second, while two others refuse it.
    std::size_t others = 0;
    // A session closed but not yet gone counts no more.
    for (const auto& kv : sessions_)
        others += kv.first != peer.Id() && kv.second.account == account && !kv.second.peer->Closed();
    if (others >= maxSessions_) {
        core_.RefusedLogins().Say("market-data front: " + peer.Describe() + ": login of \"" + account->Id() +
                                  "\" refused: " + std::to_string(maxSessions_) +
                                  " sessions of the investor are logged in, the most allowed");
        ReplyError(peer, Msg::MdRspUserLogin, requestId, Error::TooManySessions);
        return;
    }
    // Reached only when both the password and the session limit have passed, so a login turned
    // away for too many sessions is not recorded as a success.
    core_.Logins().Succeeded(account->Id());
    s.loggedIn = true;
    s.account = account;
    peer.SetLoggedIn(true);
    CThostFtdcRspUserLoginField rsp{};
    // The clock is read once, so the login time and the four exchange times in the reply agree.
    std::string now = TimeText(core_.Now());
    SetText(rsp.TradingDay, core_.TradingDay());
    SetText(rsp.LoginTime, now);
    SetText(rsp.BrokerID, req.BrokerID);
    SetText(rsp.UserID, req.UserID);
    SetUtf8(rsp.SystemName, core_.Config().systemName);
    rsp.FrontID = core_.Config().frontId;
    SetText(rsp.SHFETime, now);
    SetText(rsp.DCETime, now);
    SetText(rsp.CZCETime, now);
    SetText(rsp.FFEXTime, now);
    CThostFtdcRspInfoField ok = RspInfo(Error::None);
    Reply(peer, Msg::MdRspUserLogin, requestId, &rsp, &ok);
}

// Every path replies with the request's own field and its isLast flag, so the client can match
// each answer to its instrument and see the end of a batch. Unsubscribing needs a login as well.
void MdFront::Subscribe(Peer& peer, Session& s, const DecodedFrame& f, bool subscribe) {
    CThostFtdcSpecificInstrumentField req{};
    f.Field(req);
    Msg answer = subscribe ? Msg::MdRspSubMarketData : Msg::MdRspUnSubMarketData;
    CThostFtdcRspInfoField info;
    if (!s.loggedIn) {
        info = RspInfo(Error::NotLoggedIn);
        Reply(peer, answer, f.requestId, &req, &info, f.isLast);
        return;
    }
    const Instrument* in = core_.GetUniverse().Find(req.InstrumentID);
    if (!in) {
        info = RspInfo(Error::InstrumentNotFound);
        Reply(peer, answer, f.requestId, &req, &info, f.isLast);
        return;
    }
    info = RspInfo(Error::None);
    Reply(peer, answer, f.requestId, &req, &info, f.isLast);
    int index = in->index;
    if (subscribe) {
        // Subscribing again adds nothing, or the peer would stand in the list twice and get each
        // quote twice. The current quote is still sent again.
        if (s.subscribed.insert(index).second) {
            auto& list = subscribers_[index];
            list.push_back(&peer);
            // Only the first subscriber raises the core's watch; the matching -1 comes when the
            // last one leaves, here or in Unwatch.
            if (list.size() == 1) core_.Watch(index, +1);
        }
        // The current quote at once, as a front sends it after a subscription.
        core_.CatchUp(index);
        CThostFtdcDepthMarketDataField q;
        core_.FillQuote(index, q);
        Reply(peer, Msg::MdRtnDepthMarketData, 0, &q);
    } else if (s.subscribed.erase(index)) {
        // Reached only if the instrument was subscribed; otherwise the client has had its answer
        // without an error and nothing changes.
        auto& list = subscribers_[index];
        list.erase(std::remove(list.begin(), list.end(), &peer), list.end());
        if (list.empty()) {
            subscribers_.erase(index);
            core_.Watch(index, -1);
        }
    }
}

void MdFront::Publish(int instrument) {
    auto it = subscribers_.find(instrument);
    if (it == subscribers_.end() || it->second.empty()) return;
    CThostFtdcDepthMarketDataField q;
    core_.FillQuote(instrument, q);
    std::string frame;
    // The quote is encoded once and the same bytes go to every subscriber.
    Wire::AppendFrame(frame, Msg::MdRtnDepthMarketData, 0, true, 0, nullptr, &q);
    // A subscriber that falls behind is closed by its peer; iterate over a copy.
    std::vector<Peer*> peers = it->second;
    for (Peer* p : peers) p->Send(frame);
}

}  // namespace Sim
