// When an order request the trading API refused for its flow control may be tried
// again. The API says only that it refused (too many in flight, too many in the last
// second), not when it will take the next one; the door knows when the API took each of
// its requests. A refusal for the per-second count means that every request taken within
// the last second counts against it: the count drops the instant the oldest of them is a
// second old, so that is when the next try is due, not at a coarse retry tick. A refusal
// for the orders in flight ends with an answer to one of them; until one comes the door
// looks again after a short while. Plain C++ and clock-free (the caller passes the
// instants), so that a bench can run it on a clock of its own.
#pragma once

#include <chrono>
#include <deque>

namespace Api {

class COrderPace {
public:
    using Clock = std::chrono::steady_clock;

    // How soon the door looks again when it cannot tell when the API will take more: a
    // refusal for the orders in flight (an answer usually comes first), or a refusal for
    // the count with no request of the last second known to the door.
    static constexpr int kRetryMilliseconds = 50;

    // The API took an order request at `when` (read after its call returned: never
    // earlier than the instant the API counted it at).
    void Taken(Clock::time_point when);
    // Milliseconds from `now` until the API's count lets the next request out after it
    // refused one with `refusal` (TradeApi::kTooManyPerSecond or kTooManyPending), rounded
    // up: a try a fraction of a millisecond early would only be refused again.
    int MillisecondsToNextTry(int refusal, Clock::time_point now) const;

private:
    // The instants of the requests taken within the last second, oldest first.
    std::deque<Clock::time_point> taken_;
};

}  // namespace Api
