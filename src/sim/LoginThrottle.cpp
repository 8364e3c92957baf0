// Failed-login bookkeeping.
#include "sim/LoginThrottle.h"

#include <algorithm>

namespace Sim {

bool LoginThrottle::Allowed(const std::string& investor, const std::string& address, Clock::time_point now) const {
    auto it = entries_.find({investor, address});
    return it == entries_.end() || now >= it->second.until;
}

void LoginThrottle::Failed(const std::string& investor, const std::string& address, Clock::time_point now) {
    if (entries_.size() >= kMaxEntries && !entries_.count({investor, address})) {
        auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                       [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
        entries_.erase(oldest);
    }
    Entry& e = entries_[{investor, address}];
    e.last = now;
    if (++e.failures < kFreeFailures) return;
    auto pause = kFirstPause;
    for (int i = kFreeFailures; i < e.failures && pause < kLongestPause; ++i) pause *= 2;
    e.until = now + std::min<Clock::duration>(pause, kLongestPause);
}

void LoginThrottle::Succeeded(const std::string& investor, const std::string& address) {
    entries_.erase({investor, address});
}

}  // namespace Sim
