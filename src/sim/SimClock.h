// The broker's clock: real time (optionally running faster), or a manual clock that only
// moves when told, for tests that must not depend on timing.
#pragma once

#include <atomic>
#include <chrono>

#include "sim/ChinaTime.h"

namespace Sim {

class SimClock {
public:
    // Real time, `speed` times as fast from the moment of construction (1 = wall clock),
    // standing at `start` then (0: the wall clock's time).
    static SimClock Real(double speed = 1.0, TimeMs start = 0);
    // Stands at `start` until Advance().
    static SimClock Manual(TimeMs start);

    SimClock(const SimClock& other);
    SimClock& operator=(const SimClock& other);

    TimeMs Now() const;
    bool IsManual() const { return manual_; }
    double Speed() const { return speed_; }
    void Advance(TimeMs ms);

private:
    SimClock() = default;

    bool manual_ = false;
    double speed_ = 1.0;
    TimeMs origin_ = 0;  // simulated time at `steadyOrigin_`
    std::chrono::steady_clock::time_point steadyOrigin_{};
    std::atomic<TimeMs> manualNow_{0};
};

}  // namespace Sim
