// How long the next try of a secret waits after failed tries in a row, the same for the
// broker's log-ins and the terminal's unlock: the first failures cost nothing; from the
// kFreeFailures-th on, the next try waits kFirst, each further failure doubles the wait, up
// to kLongest.
#pragma once

#include <chrono>

namespace Platform {

struct FailurePause {
    static constexpr int kFreeFailures = 3;
    static constexpr std::chrono::seconds kFirst{1};
    static constexpr std::chrono::seconds kLongest{300};

    // The wait after `failures` failures in a row: zero before the kFreeFailures-th.
    static std::chrono::seconds After(int failures);
};

}  // namespace Platform
