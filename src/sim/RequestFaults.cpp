// The armed request faults of the trading front.
#include "sim/RequestFaults.h"

namespace Sim {

// Holds at most one fault per request kind with a count of uses left: arming sets the count,
// taking lowers it, and the entry goes at zero.
void RequestFaults::Arm(TradeApi::Wire::Msg request, const RequestFault& fault, int times) {
    if (times <= 0) {
        armed_.erase(request);
        return;
    }
    armed_[request] = Armed{fault, times};
}

std::optional<RequestFault> RequestFaults::Take(TradeApi::Wire::Msg request) {
    auto it = armed_.find(request);
    if (it == armed_.end()) return std::nullopt;
    // Copied out first, because the erase below may destroy the entry.
    const RequestFault fault = it->second.fault;
    if (--it->second.left <= 0) armed_.erase(it);
    return fault;
}

}  // namespace Sim
