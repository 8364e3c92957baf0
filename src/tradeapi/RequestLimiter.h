// The client library's flow control of orders, as a vendor's API keeps it: how many orders
// may wait for the front's first answer, and how many orders and cancels may go out in any
// one second. Beyond either the request call fails at once (kTooManyPending,
// kTooManyPerSecond) instead of queueing behind a front that cannot keep up. A cancel never
// waits for the orders in flight: it takes risk away. Not thread-safe: its owner guards it.
#pragma once

#include <chrono>
#include <vector>

#include "tradeapi/ClientOptions.h"

namespace TradeApi {

class RequestLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit RequestLimiter(RequestLimits limits);

    // Whether an order (`order`) or a cancel may go out now: kRequestSent, and then it is
    // counted, or the reason it may not.
    int Admit(bool order, int requestId, Clock::time_point now);
    // The front's first answer to the order sent with `requestId` came (a no-op for others).
    void Answered(int requestId);
    // A new connection: nothing of the last one is in flight.
    void Reset();

private:
    RequestLimits limits_;
    std::vector<int> inFlight_;              // request ids of the orders waiting for an answer
    std::vector<Clock::time_point> sent_;    // times of the last sends, a ring of perSecond
    std::size_t next_ = 0;                   // where the ring's oldest is
};

}  // namespace TradeApi
