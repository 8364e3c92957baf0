// Repeated failed logins are slowed down per investor id, from whatever address they come
// (the same for both fronts): from the kFreeFailures-th failure in a row on, every attempt
// is refused unchecked until a pause has passed (Platform::FailurePause: each further
// failure doubles it, up to a ceiling). A success forgets the name's failures.
// The counts of the broker's own investors are always kept. Names it does not know are
// counted too (so that they are answered as a wrong password is), and beyond a number
// the one not heard of for the longest is forgotten; that never touches an investor's
// count. Runs on the broker's I/O thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

#include "platform/FailurePause.h"

namespace Sim {

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kFreeFailures = Platform::FailurePause::kFreeFailures;
    static constexpr std::chrono::seconds kFirstPause = Platform::FailurePause::kFirst;
    static constexpr std::chrono::seconds kLongestPause = Platform::FailurePause::kLongest;
    static constexpr std::size_t kMaxUnknownNames = 10000;

    // Whether an attempt for the name may be checked now.
    bool Allowed(const std::string& name, Clock::time_point now = Clock::now()) const;
    // `known`: the name is one of the broker's investors.
    void Failed(const std::string& name, bool known, Clock::time_point now = Clock::now());
    void Succeeded(const std::string& name);
    // The failures in a row counted for the name.
    int Failures(const std::string& name) const;

private:
    struct Entry {
        int failures = 0;
        Clock::time_point until{};            // refused unchecked before this
        std::list<std::string>::iterator age;  // unknown names: place in unknownAges_
    };

    static void Count(Entry& e, Clock::time_point now);

    std::unordered_map<std::string, Entry> investors_;
    std::unordered_map<std::string, Entry> unknown_;
    std::list<std::string> unknownAges_;  // the unknown names, the one heard of last at the back
};

}  // namespace Sim
