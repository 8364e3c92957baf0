// The broker thread's loop: sockets watched for reading and writing, one-shot timers,
// and work handed in from other threads. Sockets are watched level-triggered (epoll): a
// socket with bytes left to read is reported again at the next wait, so one read per
// report is enough, where an edge-triggered reactor reads until the socket says it is
// empty. One thread runs the loop; every call but Post and Stop is made on it (or before
// it runs).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Sim {

class EventLoop {
public:
    using Clock = std::chrono::steady_clock;
    // EPOLLIN and EPOLLOUT, as epoll reports them (with EPOLLHUP and EPOLLERR).
    using Handler = std::function<void(std::uint32_t events)>;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // From any thread: runs `work` on the loop's thread, after what was posted before.
    void Post(std::function<void()> work);

    // Watches a socket for `events` (0: for nothing while it stays registered); the
    // handler runs on every wait that finds one of them. False when the socket cannot be
    // watched.
    bool Watch(int fd, std::uint32_t events, Handler handler);
    void Change(int fd, std::uint32_t events);
    // Stops watching; a report already taken for the socket is dropped. The handler may
    // forget its own socket.
    void Forget(int fd);

    // Runs `work` once the reports of the current round (and the timers due in it) are
    // handled, before the loop waits again: what the round's handlers did is ended
    // together, with no wake-up of its own. On the loop's thread only.
    void AtRoundEnd(std::function<void()> work) { roundEnd_.push_back(std::move(work)); }

    // Runs `work` once at `when`, unless cancelled first. Ids are never reused.
    std::uint64_t At(Clock::time_point when, std::function<void()> work);
    void Cancel(std::uint64_t timer);

    // Runs the loop on the calling thread until Stop.
    void Run();
    // From any thread: Run returns once the work it is doing is done.
    void Stop();

private:
    struct Watched {
        std::uint64_t id;
        Handler handler;
    };
    void RunPosted();
    void RunDueTimers();
    int Timeout() const;

    const int epoll_;
    const int wake_;  // an eventfd: posted work, or a stop
    bool stopping_ = false;  // under mutex_
    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;  // under mutex_
    std::vector<std::function<void()>> roundEnd_;
    std::unordered_map<int, std::shared_ptr<Watched>> watched_;
    std::uint64_t nextWatch_ = 1;
    std::multimap<Clock::time_point, std::uint64_t> due_;
    std::unordered_map<std::uint64_t, std::pair<Clock::time_point, std::function<void()>>> timers_;
    std::uint64_t nextTimer_ = 1;
};

}  // namespace Sim
