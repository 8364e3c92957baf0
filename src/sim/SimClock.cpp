// The broker's real or manual clock.
#include "sim/SimClock.h"

namespace Sim {

// Gives simulated time in milliseconds. A real clock adds the steady time since its creation,
// multiplied by the speed, to its origin, so later changes of the system time do not move it: at
// speed 60, 1,000 ms elapsed add 60,000 ms. A manual clock returns a stored value that moves only
// through Advance(), which ignores real clocks and steps not above zero.
SimClock SimClock::Real(double speed, TimeMs start) {
    SimClock c;
    c.speed_ = speed > 0 ? speed : 1.0;
    c.origin_ = start ? start
                      : std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    c.steadyOrigin_ = std::chrono::steady_clock::now();
    return c;
}

SimClock SimClock::Manual(TimeMs start) {
    SimClock c;
    c.manual_ = true;
    c.manualNow_ = start;
    return c;
}

SimClock::SimClock(const SimClock& other) { *this = other; }

SimClock& SimClock::operator=(const SimClock& other) {
    manual_ = other.manual_;
    speed_ = other.speed_;
    origin_ = other.origin_;
    steadyOrigin_ = other.steadyOrigin_;
    // An atomic has no copy assignment, so its value is loaded and stored.
    manualNow_ = other.manualNow_.load();
    return *this;
}

TimeMs SimClock::Now() const {
    if (manual_) return manualNow_;
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - steadyOrigin_)
                       .count();
    return origin_ + static_cast<TimeMs>(static_cast<double>(elapsed) * speed_);
}

void SimClock::Advance(TimeMs ms) {
    if (manual_ && ms > 0) manualNow_ += ms;
}

}  // namespace Sim
