// Repeated failed logins are slowed down, per investor id and client address (the same
// for both fronts): from the kFreeFailures-th failure in a row on, every attempt is
// refused unchecked until a pause has passed; each further failure doubles the pause,
// up to a ceiling.
// A successful login forgets the failures. Runs on the broker's I/O thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <utility>

namespace Sim {

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kFreeFailures = 3;
    static constexpr std::chrono::seconds kFirstPause{1};
    static constexpr std::chrono::seconds kLongestPause{300};
    static constexpr std::size_t kMaxEntries = 10000;  // oldest forgotten beyond

    // Whether an attempt may be checked now.
    bool Allowed(const std::string& investor, const std::string& address, Clock::time_point now = Clock::now()) const;
    void Failed(const std::string& investor, const std::string& address, Clock::time_point now = Clock::now());
    void Succeeded(const std::string& investor, const std::string& address);

private:
    struct Entry {
        int failures = 0;
        Clock::time_point until{};  // refused unchecked before this
        Clock::time_point last{};
    };

    std::map<std::pair<std::string, std::string>, Entry> entries_;
};

}  // namespace Sim
