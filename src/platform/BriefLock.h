// A lock for sections that last a few instructions, taken by threads on different
// processors: a thread finding it held tries again a few times before it sleeps, since
// the holder lets it go long before a sleep and a wake-up through the kernel are done.
#pragma once

#include <mutex>

namespace Platform {

inline std::unique_lock<std::mutex> LockBriefly(std::mutex& mutex) {
    for (int tries = 0; tries < 64; ++tries) {
        if (mutex.try_lock()) return std::unique_lock<std::mutex>(mutex, std::adopt_lock);
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    return std::unique_lock<std::mutex>(mutex);
}

}  // namespace Platform
