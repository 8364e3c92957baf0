// The ends of marks that all last as long (the colours of a changed list cell or of a
// quote tile after a tick), kept in due order and served by one timer of an agent: a
// burst of ticks sets one timer, not one per mark.
#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <utility>

#include <boost/function.hpp>

#include "dispatcher/DispatcherAgent.h"

namespace Dispatcher {

template <class Key>
class CMarkEnds {
public:
    using Clock = std::chrono::steady_clock;
    // How long a mark lasts; a timer due within the grace ends the marks due by then in
    // the same pass (ticks come in bursts).
    static constexpr std::chrono::milliseconds kMarkTime{500};
    static constexpr std::chrono::milliseconds kGrace{20};

    // `end(key, due)` is called for each mark that comes due. A key marked again since
    // has a later due time of its own, which its owner compares with `due`.
    CMarkEnds(CDispatcherAgent& agent, std::function<void(const Key&, Clock::time_point)> end)
        : agent_(agent), end_(std::move(end)) {}
    ~CMarkEnds() {
        if (timer_ != 0) agent_.KillTimer(timer_);
    }
    CMarkEnds(const CMarkEnds&) = delete;
    CMarkEnds& operator=(const CMarkEnds&) = delete;

    // Queues the end of a mark made now; returns its due time.
    Clock::time_point Add(const Key& key) {
        const Clock::time_point due = Clock::now() + kMarkTime;
        queue_.emplace_back(due, key);
        if (timer_ == 0) Arm(kMarkTime);
        return due;
    }

    // Ends the marks due by `until` and, unless it is pending, sets the timer for the
    // next one. The timer calls it when it fires.
    void EndDue(Clock::time_point until = Clock::now()) {
        while (!queue_.empty() && queue_.front().first <= until) {
            const std::pair<Clock::time_point, Key> mark = std::move(queue_.front());
            queue_.pop_front();
            end_(mark.second, mark.first);
        }
        if (!queue_.empty() && timer_ == 0)
            Arm(std::max(queue_.front().first - Clock::now(), Clock::duration::zero()));
    }

    // Forgets every queued end (the marked things are gone).
    void Clear() { queue_.clear(); }

private:
    void Arm(Clock::duration wait) {
        const double seconds = std::chrono::duration<double>(wait + kGrace).count();
        timer_ = agent_.SetTimer(boost::function<void()>([this] {
            timer_ = 0;
            EndDue();
        }), seconds);
    }

    CDispatcherAgent& agent_;
    std::function<void(const Key&, Clock::time_point)> end_;
    std::deque<std::pair<Clock::time_point, Key>> queue_;
    long timer_ = 0;
};

}  // namespace Dispatcher
