// Wall-clock time stamps advanced by the monotonic clock.
#include "log/HighResolutionClock.h"

#include <ctime>

namespace Utility {

// Reads the system clock once in whole seconds and derives each later stamp from the steady-clock
// time elapsed since.
CHighResolutionClock::CHighResolutionClock()
    : reference_(std::chrono::steady_clock::now()), startTime_(static_cast<std::int64_t>(std::time(nullptr))) {}

std::int64_t CHighResolutionClock::GetElapsedMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - reference_).count();
}

void CHighResolutionClock::GetTime(std::int64_t& seconds, int& milliseconds) const {
    std::int64_t elapsed = GetElapsedMilliseconds();
    // With startTime_ 1000 and 2345 ms elapsed, this gives second 1002 and 345 ms.
    seconds = startTime_ + elapsed / 1000;
    milliseconds = static_cast<int>(elapsed % 1000);
}

}  // namespace Utility
