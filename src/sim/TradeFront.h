// The trading front's protocol: the hello, authentication, login and logout (session
// and front ids, trading day, exchange times, MaxOrderRef, at most a set number of
// sessions per investor), the public and private flows after login (restart, resume or
// quick; a client that saw more of the flow than the broker holds is told), password
// changes, the settlement confirmation, and the hand-over of queries, orders and bank
// requests. The passwords a request gives are checked off the broker's thread
// (PasswordChecks), one request of a session at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "sim/FrontServer.h"
#include "sim/FrontSeam.h"
#include "sim/PasswordChecks.h"
#include "sim/TradingEngine.h"
#include "tradeapi/WireStruct.h"

namespace Sim {

class Account;
class BrokerCore;

class TradeFront final : public FrontProtocol {
public:
    TradeFront(BrokerCore& core, PasswordChecks& passwords, int maxQueriesInFlight, int heartbeatSeconds,
               std::size_t maxSessionsPerInvestor)
        : core_(core),
          passwords_(passwords),
          maxQueries_(maxQueriesInFlight),
          heartbeatSeconds_(heartbeatSeconds),
          maxSessions_(maxSessionsPerInvestor) {}

    void OnOpen(Peer& peer) override;
    void OnFrame(Peer& peer, const TradeApi::Wire::DecodedFrame& frame) override;
    void OnClose(Peer& peer) override;

    // Sends a trading notice, in pieces, to the investor's sessions.
    void PushTradingNotice(const std::string& investor, const std::string& utf8Text);
    // Tells every logged-in session the notice and closes it, dropping what it was not
    // yet sent (answers held back among it): the broker ends.
    void Farewell(const std::string& utf8Text);
    // The seam asked whether to serve each request (null: none; FrontSeam.h).
    void SetSeam(IFrontSeam* seam) { seam_ = seam; }
    // Told of an investor's changed trading password once the front has ended the
    // investor's other trading sessions (the market-data front ends its own; `why` for the log).
    void SetPasswordChangeListener(std::function<void(const Account&, const std::string& why)> listener) {
        passwordChanged_ = std::move(listener);
    }

private:
    struct Session {
        Peer* peer = nullptr;
        bool hello = false;
        TradeApi::Wire::ClientHelloField clientHello{};
        bool authenticated = false;
        Account* account = nullptr;
        SessionRef ref;
        bool checking = false;  // a request's passwords (a login's included) are being checked
    };

    void Hello(Peer& peer, Session& s, const TradeApi::Wire::DecodedFrame& f);
    void Authenticate(Peer& peer, Session& s, const TradeApi::Wire::DecodedFrame& f);
    void Login(Peer& peer, Session& s, const TradeApi::Wire::DecodedFrame& f);
    // The login's password was checked (`refusal`: why it is refused): the rest of its
    // checks, and the session logged in.
    void LoggedIn(Peer& peer, Session& s, const TradeApi::CThostFtdcReqUserLoginField& req, int requestId,
                  const ErrorCode* refusal, Account* account);
    void Logout(Peer& peer, Session& s, const TradeApi::Wire::DecodedFrame& f);
    // The investor's logged-in sessions.
    std::size_t SessionsOf(const Account& account) const;
    // Where a session's private flow starts.
    struct FlowStart {
        std::size_t after = 0;    // how many of the day's returns come before it
        std::uint32_t seen = 0;   // the last sequence number the client saw (resume mode)
        bool lost = false;        // the client saw returns the broker no longer holds
    };
    // Where the session's private flow starts, by its resume mode. A client that saw a
    // number the flow does not hold (returns a crash took, or numbers past its end) goes on
    // from the first return after what it saw that the flow holds.
    FlowStart PrivateFlowStart(const Session& s) const;
    // The client saw returns the broker no longer holds: logged, and the client told.
    void FlowAhead(Peer& peer, const Account& account, const FlowStart& start);
    void SendFlows(Peer& peer, Session& s, std::size_t after);
    // A trading notice to the investor, in its pieces.
    std::string NoticeFrames(const std::string& investor, const std::string& utf8Text);
    // Has the request's passwords checked (PasswordChecks); `then` runs on the broker's
    // thread with the session's peer while it is still logged in as the same investor, null
    // once it is not.
    void CheckPasswords(Peer& peer, Session& s, PasswordCheck check,
                        std::function<void(Peer*, PasswordOutcome&)> then);
    // A change of the trading or the fund password: the old one checked, the new one
    // hashed, both off the broker's thread.
    template <class Field>
    struct PasswordChange;
    template <class Field>
    void ChangePassword(Peer& peer, Session& s, const TradeApi::Wire::DecodedFrame& f,
                        const PasswordChange<Field>& change);
    void UpdatePassword(Peer& peer, Session& s, const TradeApi::Wire::DecodedFrame& f);
    // The trading password changed through `changer`: every other session of the investor,
    // on both fronts, was opened with the old one and is ended.
    void EndSessionsOfTheOldPassword(const Peer& changer, const Account& account);
    void UpdateFundPassword(Peer& peer, Session& s, const TradeApi::Wire::DecodedFrame& f);
    void ConfirmSettlement(Peer& peer, Session& s, const TradeApi::Wire::DecodedFrame& f);

    BrokerCore& core_;
    PasswordChecks& passwords_;
    // Wrong AuthCodes in a row, by the address they come from: paced as passwords are.
    LoginThrottle authCodes_;
    int maxQueries_;
    int heartbeatSeconds_;
    std::size_t maxSessions_;
    int noticeSequence_ = 1000;
    std::unordered_map<std::uint64_t, Session> sessions_;
    IFrontSeam* seam_ = nullptr;
    std::function<void(const Account&, const std::string&)> passwordChanged_;
};

}  // namespace Sim
