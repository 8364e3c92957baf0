// Orders in flight and the sends of the last second.
#include "tradeapi/RequestLimiter.h"

#include <algorithm>

#include "tradeapi/TradeApiCodes.h"

namespace TradeApi {

RequestLimiter::RequestLimiter(RequestLimits limits) : limits_(limits) {
    inFlight_.reserve(static_cast<std::size_t>(std::max(0, limits_.ordersInFlight)));
    sent_.reserve(static_cast<std::size_t>(std::max(0, limits_.perSecond)));
}

int RequestLimiter::Admit(bool order, int requestId, Clock::time_point now) {
    const bool trackOrder = order && limits_.ordersInFlight > 0;
    if (trackOrder && inFlight_.size() >= static_cast<std::size_t>(limits_.ordersInFlight)) return kTooManyPending;
    if (limits_.perSecond > 0) {
        // The ring holds the times of the last perSecond sends: the oldest must be a second old.
        if (sent_.size() < static_cast<std::size_t>(limits_.perSecond)) {
            sent_.push_back(now);
        } else {
            if (now - sent_[next_] < std::chrono::seconds(1)) return kTooManyPerSecond;
            sent_[next_] = now;
            next_ = (next_ + 1) % sent_.size();
        }
    }
    if (trackOrder) inFlight_.push_back(requestId);
    return kRequestSent;
}

void RequestLimiter::Answered(int requestId) {
    auto it = std::find(inFlight_.begin(), inFlight_.end(), requestId);
    if (it != inFlight_.end()) inFlight_.erase(it);
}

void RequestLimiter::Reset() { inFlight_.clear(); }

}  // namespace TradeApi
