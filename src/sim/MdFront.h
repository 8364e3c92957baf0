// The market-data front's protocol: hello, login (checked as on the trading front, its
// password off the broker's thread, at most a set number of sessions per investor),
// subscriptions answered one instrument at a time and followed by the instrument's
// current quote, and a depth-market-data return to every subscriber at each step.
#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "sim/Errors.h"
#include "sim/FrontServer.h"
#include "sim/PasswordChecks.h"
#include "tradeapi/TradeApiStruct.h"

namespace Sim {

class Account;
class BrokerCore;

class MdFront final : public FrontProtocol {
public:
    MdFront(BrokerCore& core, PasswordChecks& passwords, int heartbeatSeconds, std::size_t maxSessionsPerInvestor)
        : core_(core), passwords_(passwords), heartbeatSeconds_(heartbeatSeconds), maxSessions_(maxSessionsPerInvestor) {}

    void OnOpen(Peer& peer) override;
    void OnFrame(Peer& peer, const TradeApi::Wire::DecodedFrame& frame) override;
    void OnClose(Peer& peer) override;

    // The instrument took a step: its subscribers receive the quote.
    void Publish(int instrument);
    // A new universe (new trading day): every subscription is gone.
    void Reset();
    // Closes every session logged in as the investor (`why` for the log).
    void EndSessionsOf(const Account& account, const std::string& why);

private:
    struct Session {
        Peer* peer = nullptr;
        bool hello = false;
        bool loggedIn = false;
        const Account* account = nullptr;  // logged in as
        std::set<int> subscribed;
        bool checking = false;  // its login's password is being checked
    };

    // The login's password was checked (`refusal`: why it is refused): the rest of its
    // checks, and the session logged in.
    void LoggedIn(Peer& peer, Session& s, const TradeApi::CThostFtdcReqUserLoginField& req, int requestId,
                  const ErrorCode* refusal, Account* account);
    void Subscribe(Peer& peer, Session& s, const TradeApi::Wire::DecodedFrame& f, bool subscribe);
    void Unwatch(Peer& peer, Session& s);

    BrokerCore& core_;
    PasswordChecks& passwords_;
    int heartbeatSeconds_;
    std::size_t maxSessions_;
    std::unordered_map<std::uint64_t, Session> sessions_;
    std::unordered_map<int, std::vector<Peer*>> subscribers_;
};

}  // namespace Sim
