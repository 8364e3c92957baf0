// The instant the trading API's per-second count frees, from the requests it took.
#include "api/OrderPace.h"

#include "tradeapi/TradeApiCodes.h"

namespace Api {

namespace {
constexpr std::chrono::seconds kWindow(1);
}  // namespace

void COrderPace::Taken(Clock::time_point when) {
    // Only the last second's requests count; older ones go as new ones come.
    while (!taken_.empty() && taken_.front() + kWindow <= when) taken_.pop_front();
    taken_.push_back(when);
}

int COrderPace::MillisecondsToNextTry(int refusal, Clock::time_point now) const {
    if (refusal == TradeApi::kTooManyPerSecond) {
        for (const Clock::time_point when : taken_) {
            if (when + kWindow <= now) continue;  // counts no longer
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when + kWindow - now);
            return static_cast<int>(wait.count());
        }
    }
    return kRetryMilliseconds;
}

}  // namespace Api
