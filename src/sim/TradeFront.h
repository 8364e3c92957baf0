// The trading front's protocol: the hello, authentication, login and logout (session
// and front ids, trading day, exchange times, MaxOrderRef), the public and private
// flows after login (restart, resume or quick), password changes, the settlement
// confirmation, and the hand-over of queries, orders and bank requests.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "sim/FrontServer.h"
#include "sim/RequestFaults.h"
#include "sim/TradingEngine.h"
#include "tradeapi/WireStruct.h"

namespace Sim {

class Account;
class BrokerCore;

class TradeFront final : public FrontProtocol {
public:
    TradeFront(BrokerCore& core, int maxQueriesInFlight, int heartbeatSeconds)
        : core_(core), maxQueries_(maxQueriesInFlight), heartbeatSeconds_(heartbeatSeconds) {}

    void OnOpen(Peer& peer) override;
    void OnFrame(Peer& peer, const TradeApi::Wire::DecodedFrame& frame) override;
    void OnClose(Peer& peer) override;

    // Sends a trading notice, in pieces, to the investor's sessions.
    void PushTradingNotice(const std::string& investor, const std::string& utf8Text);
    // The test facility's armed faults.
    RequestFaults& Faults() { return faults_; }

private:
    struct Session {
        bool hello = false;
        TradeApi::Wire::ClientHelloField clientHello{};
        bool authenticated = false;
        Account* account = nullptr;
        SessionRef ref;
    };

    void Hello(Peer& peer, Session& s, const TradeApi::Wire::DecodedFrame& f);
    void Authenticate(Peer& peer, Session& s, const TradeApi::Wire::DecodedFrame& f);
    void Login(Peer& peer, Session& s, const TradeApi::Wire::DecodedFrame& f);
    void Logout(Peer& peer, Session& s, const TradeApi::Wire::DecodedFrame& f);
    void SendFlows(Peer& peer, Session& s);
    void UpdatePassword(Peer& peer, Session& s, const TradeApi::Wire::DecodedFrame& f);
    void UpdateFundPassword(Peer& peer, Session& s, const TradeApi::Wire::DecodedFrame& f);
    void ConfirmSettlement(Peer& peer, Session& s, const TradeApi::Wire::DecodedFrame& f);
    // Applies an armed fault to the request; true when the request is to be served still.
    bool ApplyFault(Peer& peer, const TradeApi::Wire::DecodedFrame& f, const RequestFault& fault);

    BrokerCore& core_;
    int maxQueries_;
    int heartbeatSeconds_;
    int noticeSequence_ = 1000;
    std::unordered_map<std::uint64_t, Session> sessions_;
    RequestFaults faults_;
};

}  // namespace Sim
