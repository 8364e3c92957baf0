// The wait after failed tries of a secret.
#include "platform/FailurePause.h"

#include <algorithm>

namespace Platform {

std::chrono::seconds FailurePause::After(int failures) {
    if (failures < kFreeFailures) return std::chrono::seconds(0);
    std::chrono::seconds pause = kFirst;
    for (int i = kFreeFailures; i < failures && pause < kLongest; ++i) pause *= 2;
    return std::min(pause, kLongest);
}

}  // namespace Platform
