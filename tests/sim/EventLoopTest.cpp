// The broker thread's loop: work handed in from other threads runs on the loop's thread
// in each poster's order; timers run once, in due order (those set first first among
// equal times), and one cancelled by a timer that runs before it never runs; Stop from
// another thread ends the loop.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/EventLoop.h"

using Sim::EventLoop;

TEST(EventLoop, PostsKeepEachPostersOrderAndTimersRunOnceInDueOrder) {
    constexpr int kPosters = 3, kEach = 2000;
    EventLoop loop;
    std::vector<std::vector<int>> posted(kPosters);
    std::vector<std::string> fired;
    std::thread::id ranOn;
    const auto start = EventLoop::Clock::now();
    auto at = [&](int ms, std::function<void()> work) { return loop.At(start + std::chrono::milliseconds(ms), work); };
    at(30, [&] { fired.push_back("30"); });
    at(10, [&] { fired.push_back("10"); });
    std::uint64_t cancelled = 0;
    at(20, [&] {
        fired.push_back("20 first");
        loop.Cancel(cancelled);
    });
    cancelled = at(20, [&] { fired.push_back("20 cancelled"); });
    const std::uint64_t never = at(25, [&] { fired.push_back("25 never"); });
    loop.Cancel(never);

    // Done once the last timer and the posts made after every poster's have run.
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
    auto finish = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        ++done;
        changed.notify_all();
    };
    at(40, finish);

    std::thread runner([&] {
        ranOn = std::this_thread::get_id();
        loop.Run();
    });
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i) loop.Post([&, p, i] {
                    EXPECT_EQ(std::this_thread::get_id(), ranOn);
                    posted[p].push_back(i);
                });
        });
    }
    for (auto& t : posters) t.join();
    loop.Post(finish);
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return done == 2; }));
    }
    loop.Stop();
    runner.join();
    for (const auto& fromOne : posted) {
        ASSERT_EQ(fromOne.size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(fromOne[i], i);
    }
    EXPECT_EQ(fired, (std::vector<std::string>{"10", "20 first", "30"}));
}
