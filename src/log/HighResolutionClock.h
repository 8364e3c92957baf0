// Millisecond wall-clock time stamps that advance with the monotonic clock: the wall
// time is read once at start, so later changes of the system clock do not move them.
#pragma once

#include <chrono>
#include <cstdint>

namespace Utility {

class CHighResolutionClock {
public:
    CHighResolutionClock();
    // Milliseconds since the clock started, in 64 bits (no wrap after 49.7 days).
    std::int64_t GetElapsedMilliseconds() const;
    // Seconds since 1970 and the milliseconds within them.
    void GetTime(std::int64_t& seconds, int& milliseconds) const;

private:
    std::chrono::steady_clock::time_point reference_;
    std::int64_t startTime_;
};

}  // namespace Utility
