// When the market ticker fires next: every period from its first tick, so that the
// ticks keep to their rate instead of falling behind by the time each tick's work and
// the wait for the processor take.
#pragma once

#include <chrono>

namespace Sim {

// The deadline after `last` (none yet: the default time point) when the timer fired at
// `now`. Behind by a whole period or more (a suspended or overloaded machine) the ticks
// start again from now instead of firing at once to catch up.
inline std::chrono::steady_clock::time_point NextTickAt(std::chrono::steady_clock::time_point last,
                                                        std::chrono::steady_clock::time_point now,
                                                        std::chrono::steady_clock::duration period) {
    if (last == std::chrono::steady_clock::time_point{} || now - last >= period) return now + period;
    return last + period;
}

}  // namespace Sim
