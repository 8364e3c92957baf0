// Orders: validation with the counter's error ids, the exchange's acceptance or
// rejection, matching against the broker's own quotes (limit orders rest until the
// market crosses them; market, FAK and FOK orders never rest), cancels, and the order
// and trade returns of every step, each applied to the account and added to its
// private flow.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "sim/Account.h"
#include "tradeapi/TradeApiStruct.h"

namespace Sim {

class BrokerCore;
class Peer;

// Who sent a request: the session's front, number and client.
struct SessionRef {
    int frontId = 0;
    int sessionId = 0;
    std::string userId;
    std::string productInfo;
};

class TradingEngine {
public:
    explicit TradingEngine(BrokerCore& core) : core_(core) {}

    void Insert(Account& account, Peer& peer, const SessionRef& session,
                const TradeApi::CThostFtdcInputOrderField& input, int requestId);
    void Action(Account& account, Peer& peer, const SessionRef& session,
                const TradeApi::CThostFtdcInputOrderActionField& action, int requestId);
    // The largest volume an order could have now (0 when none).
    int MaxOrderVolume(Account& account, const TradeApi::CThostFtdcQueryMaxOrderVolumeField& query);

    // A watched instrument took a step: its resting orders trade where the market crosses.
    void OnQuote(int instrument);
    // A working order read back from the journal rests again.
    void Restore(Account& account, std::size_t orderIndex);
    // None of the account's orders rests any more (its day is being rebuilt).
    void Forget(const Account& account);
    // The day ended: nothing rests any more.
    void Clear();

private:
    struct Resting {
        Account* account;
        std::size_t order;
    };

    // The order passed the counter's checks: its returns up to where it rests or ends.
    void Accept(Account& account, const SessionRef& session, const TradeApi::CThostFtdcInputOrderField& input,
                const Instrument* instrument, int requestId);
    // Trades what the book offers now; returns false when the order left the book.
    void Match(Account& account, std::size_t orderIndex, bool incoming);
    void Rest(Account& account, std::size_t orderIndex);
    void Unrest(Account& account, std::size_t orderIndex);
    void Update(Account& account, TradeApi::CThostFtdcOrderField order);
    void Fill(Account& account, std::size_t orderIndex, int volume, double price);
    void RejectInsert(Account& account, Peer& peer, const TradeApi::CThostFtdcInputOrderField& input, int requestId,
                      const struct ErrorCode& error);

    BrokerCore& core_;
    std::unordered_map<int, std::vector<Resting>> book_;  // by instrument
};

}  // namespace Sim
