// Failed-login bookkeeping.
#include "sim/LoginThrottle.h"

#include "sim/Errors.h"

namespace Sim {

static_assert(LoginThrottle::kFreeFailures == 3 && LoginThrottle::kFirstPause == std::chrono::seconds(1) &&
                  LoginThrottle::kLongestPause == std::chrono::minutes(5),
              "the texts of Error::LoginLocked and Error::PasswordsPaused tell the trader these pauses: change them "
              "with them");

bool LoginThrottle::Allowed(const std::string& name, Clock::time_point now) const {
    for (const auto* table : {&investors_, &unknown_}) {
        auto it = table->find(name);
        if (it != table->end()) return now >= it->second.until;
    }
    return true;
}

void LoginThrottle::Count(Entry& e, Clock::time_point now) {
    if (++e.failures < kFreeFailures) return;
    e.until = now + Platform::FailurePause::After(e.failures);
}

void LoginThrottle::Failed(const std::string& name, bool known, Clock::time_point now) {
    if (known) {
        Count(investors_[name], now);
        return;
    }
    auto it = unknown_.find(name);
    if (it != unknown_.end()) {
        unknownAges_.splice(unknownAges_.end(), unknownAges_, it->second.age);
    } else {
        if (unknown_.size() >= kMaxUnknownNames) {
            unknown_.erase(unknownAges_.front());
            unknownAges_.pop_front();
        }
        it = unknown_.emplace(name, Entry{}).first;
        it->second.age = unknownAges_.insert(unknownAges_.end(), name);
    }
    Count(it->second, now);
}

void LoginThrottle::Succeeded(const std::string& name) {
    investors_.erase(name);
    auto it = unknown_.find(name);
    if (it == unknown_.end()) return;
    unknownAges_.erase(it->second.age);
    unknown_.erase(it);
}

int LoginThrottle::Failures(const std::string& name) const {
    for (const auto* table : {&investors_, &unknown_}) {
        auto it = table->find(name);
        if (it != table->end()) return it->second.failures;
    }
    return 0;
}

}  // namespace Sim
