// The broker thread's loop over epoll, an eventfd and a timer queue.
#include "sim/EventLoop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Sim {

namespace {

// A report names the socket and its watch: a socket forgotten and another opened under
// its number meanwhile does not take the first one's report.
std::uint64_t ReportData(int fd, std::uint64_t watch) {
    return watch << 32 | static_cast<std::uint32_t>(fd);
}

}  // namespace

EventLoop::EventLoop() : epoll_(::epoll_create1(EPOLL_CLOEXEC)), wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u64 = ReportData(wake_, 0);
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &e);
}

EventLoop::~EventLoop() {
    ::close(wake_);
    ::close(epoll_);
}

void EventLoop::Post(std::function<void()> work) {
    bool first;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        first = posted_.empty();
        posted_.push_back(std::move(work));
    }
    if (first) ::eventfd_write(wake_, 1);
}

bool EventLoop::Watch(int fd, std::uint32_t events, Handler handler) {
    auto watched = std::make_shared<Watched>(Watched{nextWatch_++ & 0xFFFFFFFFu, std::move(handler)});
    epoll_event e{};
    e.events = events;
    e.data.u64 = ReportData(fd, watched->id);
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) != 0) return false;
    watched_[fd] = std::move(watched);
    return true;
}

void EventLoop::Change(int fd, std::uint32_t events) {
    auto it = watched_.find(fd);
    if (it == watched_.end()) return;
    epoll_event e{};
    e.events = events;
    e.data.u64 = ReportData(fd, it->second->id);
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &e);
}

void EventLoop::Forget(int fd) {
    if (watched_.erase(fd) == 0) return;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
}

std::uint64_t EventLoop::At(Clock::time_point when, std::function<void()> work) {
    const std::uint64_t id = nextTimer_++;
    timers_.emplace(id, std::make_pair(when, std::move(work)));
    due_.emplace(when, id);
    return id;
}

void EventLoop::Cancel(std::uint64_t timer) {
    auto it = timers_.find(timer);
    if (it == timers_.end()) return;
    auto range = due_.equal_range(it->second.first);
    for (auto d = range.first; d != range.second; ++d) {
        if (d->second == timer) {
            due_.erase(d);
            break;
        }
    }
    timers_.erase(it);
}

void EventLoop::Run() {
    epoll_event reports[64];
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
        }
        const int n = ::epoll_wait(epoll_, reports, 64, Timeout());
        for (int i = 0; i < n; ++i) {
            const int fd = static_cast<int>(reports[i].data.u64 & 0xFFFFFFFFu);
            if (fd == wake_) {
                eventfd_t count;
                ::eventfd_read(wake_, &count);
                RunPosted();
                continue;
            }
            auto it = watched_.find(fd);
            if (it == watched_.end() || it->second->id != reports[i].data.u64 >> 32) continue;
            const std::shared_ptr<Watched> watched = it->second;  // the handler may forget it
            watched->handler(reports[i].events);
        }
        RunDueTimers();
        // Work a round-end work adds runs in this round too.
        while (!roundEnd_.empty()) {
            std::vector<std::function<void()>> work;
            work.swap(roundEnd_);
            for (auto& w : work) w();
        }
    }
}

void EventLoop::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    ::eventfd_write(wake_, 1);
}

void EventLoop::RunPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work.swap(posted_);
    }
    for (auto& w : work) w();
}

void EventLoop::RunDueTimers() {
    const Clock::time_point now = Clock::now();
    // Those due now, taken first: a timer set meanwhile for now runs in the next round.
    std::vector<std::uint64_t> due;
    for (auto it = due_.begin(); it != due_.end() && it->first <= now; ++it) due.push_back(it->second);
    for (std::uint64_t id : due) {
        auto it = timers_.find(id);
        if (it == timers_.end()) continue;  // cancelled by one that ran before it
        std::function<void()> work = std::move(it->second.second);
        Cancel(id);
        work();
    }
}

int EventLoop::Timeout() const {
    if (due_.empty()) return -1;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due_.begin()->first - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(wait, 0, 1 << 30));
}

}  // namespace Sim
