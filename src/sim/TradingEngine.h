// Orders: validation with the counter's error ids, the exchange's acceptance or
// rejection, matching against the broker's own book (Market.h: an order coming in takes
// the touch and the levels behind it, each at its price, out to its limit; what is left
// of a limit order rests until the market reaches it; market, FAK and FOK orders never
// rest), conditional orders held at the counter until the market meets their condition,
// cancels, and the order and trade returns of every step, each applied to the account
// and added to its private flow.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "sim/Account.h"
#include "tradeapi/FieldSchema.h"
#include "tradeapi/TradeApiStruct.h"

namespace Sim {

class BrokerCore;
class Peer;
struct ErrorCode;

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

    // A watched instrument took a step: conditional orders whose condition the market
    // meets are triggered, and resting orders trade where the market crosses.
    void OnQuote(int instrument);
    // A working order read back from the journal rests again (a conditional one waits
    // for its condition again).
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

    using Book = std::unordered_map<int, std::vector<Resting>>;  // by instrument

    // The counter's money and position checks of an order going to the exchange now:
    // null when it passes.
    const ErrorCode* CounterCheck(Account& account, const TradeApi::CThostFtdcInputOrderField& input,
                                  const Instrument& instrument);
    // The first return of a new order.
    TradeApi::CThostFtdcOrderField NewOrder(Account& account, const SessionRef& session,
                                            const TradeApi::CThostFtdcInputOrderField& input,
                                            const Instrument& instrument, int requestId);
    // The order passed the counter's checks: its returns up to where it rests or ends.
    void Accept(Account& account, const SessionRef& session, const TradeApi::CThostFtdcInputOrderField& input,
                const Instrument& instrument, int requestId);

    // Conditional orders (TradingEngineConditions.cpp). The conditions a counter holds
    // orders on: the last, ask 1 or bid 1 price against the stop price.
    static bool IsPriceCondition(char condition);
    // A new conditional order: its return, and it waits for its condition.
    void HoldConditional(Account& account, const SessionRef& session, const TradeApi::CThostFtdcInputOrderField& input,
                         const Instrument& instrument, int requestId);
    void WaitForCondition(Account& account, std::size_t orderIndex);
    // Triggers the conditional orders of the instrument whose condition the quote meets.
    void CheckConditions(int instrument);
    // The condition is met: the order goes to the exchange as an ordinary order at the
    // price its price type takes from the quote, or fails the counter's checks then.
    void Trigger(Account& account, std::size_t orderIndex);
    // Trades what the book offers now: a new order (`incoming`), or the rest of one that
    // took the book when it came in, at the book's prices; one that rested at or behind
    // the touch at its own. Rests what is left of a new limit order.
    void Match(Account& account, std::size_t orderIndex, bool incoming);
    void Rest(Account& account, std::size_t orderIndex);
    void Unrest(Account& account, std::size_t orderIndex);
    // The wire form of a field, in wire_ until the next call.
    const unsigned char* Encode(TradeApi::Wire::FieldId kind, const void* field);
    // Records the order's new state and sends its return; the order's place among the day's.
    std::size_t Update(Account& account, TradeApi::CThostFtdcOrderField order);
    void Fill(Account& account, std::size_t orderIndex, int volume, double price);
    void RejectInsert(Account& account, Peer& peer, const TradeApi::CThostFtdcInputOrderField& input, int requestId,
                      const ErrorCode& error);

    BrokerCore& core_;
    Book book_;        // orders resting at the exchange
    Book conditions_;  // conditional orders waiting at the counter
    std::string wire_;  // room for the wire form of one order or trade
};

}  // namespace Sim
