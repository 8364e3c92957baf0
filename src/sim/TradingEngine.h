// Orders: validation with the counter's error ids, the exchange's acceptance or
// rejection, matching in one book per instrument that holds the market's own lots
// (Market.h) and every client's resting orders (OrderBook.h), as the exchanges' continuous
// auction does: an order coming in meets the book best price first and, at one price, the
// earliest first, each trade at the resting side's price, out to its limit; what is left
// of a limit order rests at its limit (market, FAK and FOK orders never rest); at each
// market step the market's new lots meet the resting orders they reach, at the orders'
// prices. Conditional orders are held at the counter until the market meets their
// condition; cancels; the order and trade returns, each applied to the account and added
// to its private flow.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "sim/Account.h"
#include "sim/OrderBook.h"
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

    // A watched instrument took a step: resting orders trade with the market's lots that
    // reach them, then conditional orders whose condition the market meets are triggered.
    void OnQuote(int instrument);
    // The quote as the book shows it: the touch of the market's lots and the resting
    // orders together.
    Quote Shown(int instrument) const;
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

    using Held = std::unordered_map<int, std::vector<Resting>>;  // by instrument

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
    // Triggers the conditional orders of the instrument whose condition the quote meets
    // (what a triggered order trades may meet the condition of another).
    void CheckConditions(int instrument);
    // The condition is met: the order goes to the exchange as an ordinary order at the
    // price its price type takes from the quote, or fails the counter's checks then.
    void Trigger(Account& account, std::size_t orderIndex);
    // A new order meets the book; what is left of a limit order rests, that of another is
    // cancelled.
    void Take(Account& account, std::size_t orderIndex);
    // The lots a new order finds from the touch out to its limit, counted up to `enough`.
    int Available(int instrument, bool buyer, double limit, int enough) const;
    // Whether the order would meet a resting order of its own investor.
    bool MeetsItself(const Account& account, int instrument, bool buyer, double limit) const;
    // The market's lots of a step meet the resting orders that they reach.
    void MeetTheMarket(int instrument);
    // The best resting order of a side trades `volume` lots at its price, as one change
    // of its account; false when that change could not be written.
    bool FillBest(int instrument, bool bids, int volume, int tradeSequence);
    // A trade of `volume` lots at `price` counted in the day's market; `opens`: how many
    // of its sides (of clients' orders) open a position, `closes` how many close one.
    void CountTrade(int instrument, int volume, double price, int opens, int closes);
    // The order rests in the book, having come at the market's `step` (BookOrder::step).
    void Rest(Account& account, std::size_t orderIndex, std::int64_t step);
    void Unrest(Account& account, std::size_t orderIndex);
    // The wire form of a field, in wire_ until the next call.
    const unsigned char* Encode(TradeApi::Wire::FieldId kind, const void* field);
    // Records the order's new state and sends its return; the order's place among the day's.
    std::size_t Update(Account& account, TradeApi::CThostFtdcOrderField order);
    // The order trades: its return and its trade (numbered `tradeSequence`, both sides of a
    // trade between two clients carry one number; 0: a new number).
    void Fill(Account& account, std::size_t orderIndex, int volume, double price, int tradeSequence = 0);
    void RejectInsert(Account& account, Peer& peer, const TradeApi::CThostFtdcInputOrderField& input, int requestId,
                      const ErrorCode& error);

    BrokerCore& core_;
    OrderBook book_;   // orders resting at the exchange
    Held conditions_;  // conditional orders waiting at the counter
    std::string wire_;  // room for the wire form of one order or trade
};

}  // namespace Sim
