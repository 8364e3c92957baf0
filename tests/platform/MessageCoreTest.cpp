// Message core: ordering, cross-thread posts, payload release, sends, timers, nesting.
#include "platform/MessageCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

// Counts live instances, so a test can see that a payload was released.
struct Counted {
    static std::atomic<int> live;
    Counted() { ++live; }
    ~Counted() { --live; }
};
std::atomic<int> Counted::live{0};

// A local payload that counts its live instances.
struct CountedLocal : LocalPayload {
    static int live;
    explicit CountedLocal(int v) : value(v) { ++live; }
    ~CountedLocal() override { --live; }
    int value;
};
int CountedLocal::live = 0;

struct Recorder {
    std::vector<std::pair<UINT, WPARAM>> seen;
    HWND Create() {
        return CreateWindow([this](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
            if (m >= WM_USER || m == WM_TIMER) seen.emplace_back(m, w);
            return 0;
        });
    }
};

}  // namespace

TEST(MessageCore, HandlesAreNeverReusedAndDestroyedWindowsAreGone) {
    HWND a = CreateWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    ASSERT_TRUE(IsWindow(a));
    EXPECT_TRUE(DestroyWindow(a));
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(DestroyWindow(a));
    HWND b = CreateWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    EXPECT_NE(a, b);
    EXPECT_FALSE(PostMessage(a, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(a, WM_USER, 0, 0), 0);
    DestroyWindow(b);
}

TEST(MessageCore, CreateAndDestroyReachTheProcedure) {
    std::vector<UINT> seen;
    HWND w = CreateWindow([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        seen.push_back(m);
        return 0;
    });
    DestroyWindow(w);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
}

TEST(MessageCore, PostsArriveInOrderPerTarget) {
    Recorder r1, r2;
    HWND w1 = r1.Create(), w2 = r2.Create();
    for (WPARAM i = 0; i < 100; ++i) {
        PostMessage(w1, WM_USER, i, 0);
        PostMessage(w2, WM_USER, 1000 + i, 0);
    }
    PumpMessages();
    ASSERT_EQ(r1.seen.size(), 100u);
    ASSERT_EQ(r2.seen.size(), 100u);
    for (WPARAM i = 0; i < 100; ++i) {
        EXPECT_EQ(r1.seen[i].second, i);
        EXPECT_EQ(r2.seen[i].second, 1000 + i);
    }
    DestroyWindow(w1);
    DestroyWindow(w2);
}

TEST(MessageCore, PostsFromFourThreadsArriveExactlyOnceInPerThreadOrder) {
    constexpr int kThreads = 4, kEach = 20000;
    std::vector<std::vector<int>> got(kThreads);
    int total = 0;
    HWND w = CreateWindow([&](HWND, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER) {
            got[wp].push_back(static_cast<int>(lp));
            ++total;
        }
        return 0;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([=] {
            for (int i = 0; i < kEach; ++i) PostMessage(w, WM_USER, t, i);
        });
    EXPECT_TRUE(PumpUntil([&] { return total == kThreads * kEach; }, 30s));
    for (auto& th : threads) th.join();
    PumpMessages();
    EXPECT_EQ(total, kThreads * kEach);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(got[t].size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(got[t][i], i);
    }
    DestroyWindow(w);
}

TEST(MessageCore, PayloadIsVisibleDuringDispatchAndReleasedAfter) {
    int seenLive = -1;
    HWND w = CreateWindow([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_USER) {
            seenLive = Counted::live;
            EXPECT_NE(CurrentPayload(), nullptr);
        }
        return 0;
    });
    PostMessage(w, WM_USER, 0, 0, std::make_shared<Counted>());
    EXPECT_EQ(Counted::live, 1);
    PumpMessages();
    EXPECT_EQ(seenLive, 1);
    EXPECT_EQ(Counted::live, 0);
    DestroyWindow(w);
}

// Messages taken while others are posted, so the queue runs round its memory and grows
// from the middle of it; then one window of two goes with its messages queued among
// the other's: the other's stay, in order, and the gone window's payloads are released.
TEST(MessageCore, AQueueTakenWhilePostedKeepsOrderAsItGrowsAndLosesAWindow) {
    Recorder kept, gone;
    HWND w = kept.Create(), g = gone.Create();
    WPARAM next = 0;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 10 << round; ++i) {
            PostMessage(w, WM_USER, next++, 0);
            PostMessage(g, WM_USER, 0, 0, std::make_shared<Counted>());
        }
        MSG msg;
        for (int i = 0; i < 7 && PeekMessage(msg); ++i) DispatchMessage(msg);
    }
    const std::size_t before = kept.seen.size();
    DestroyWindow(g);
    EXPECT_EQ(Counted::live, 0);
    PumpMessages();
    ASSERT_EQ(kept.seen.size(), next);
    for (WPARAM i = 0; i < next; ++i) EXPECT_EQ(kept.seen[i].second, i);
    EXPECT_LT(before, kept.seen.size());
    DestroyWindow(w);
}

TEST(MessageCore, PayloadsForDestroyedWindowsAreReleasedWithoutDelivery) {
    int delivered = 0;
    HWND w = CreateWindow([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_USER) ++delivered;
        return 0;
    });
    // Queued before the window dies: dropped with the window.
    for (int i = 0; i < 5; ++i) PostMessage(w, WM_USER, 0, 0, std::make_shared<Counted>());
    // Queued from another thread as well.
    std::thread([w] { PostMessage(w, WM_USER, 0, 0, std::make_shared<Counted>()); }).join();
    EXPECT_EQ(Counted::live, 6);
    DestroyWindow(w);
    EXPECT_EQ(Counted::live, 0);
    // Posted after: refused, released at once.
    EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0, std::make_shared<Counted>()));
    EXPECT_EQ(Counted::live, 0);
    PumpMessages();
    EXPECT_EQ(delivered, 0);
}

TEST(MessageCore, SendInsideADeliveryRunsAtOnce) {
    std::vector<int> order;
    HWND inner = CreateWindow([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m != WM_USER) return 0;
        order.push_back(2);
        EXPECT_EQ(CurrentPayload(), nullptr);
        return 42;
    });
    HWND outer = CreateWindow([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m != WM_USER) return 0;
        order.push_back(1);
        EXPECT_EQ(SendMessage(inner, WM_USER, 0, 0), 42);
        EXPECT_NE(CurrentPayload(), nullptr);  // restored after the inner send
        order.push_back(3);
        return 0;
    });
    PostMessage(outer, WM_USER, 0, 0, std::make_shared<int>(1));
    PumpMessages();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    DestroyWindow(inner);
    DestroyWindow(outer);
}

TEST(MessageCore, SendFromAnotherThreadIsRefused) {
    bool called = false;
    HWND w = CreateWindow([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_USER) called = true;
        return 7;
    });
    LRESULT r = -1;
    std::thread([&] { r = SendMessage(w, WM_USER, 0, 0); }).join();
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(called);
    DestroyWindow(w);
}

TEST(MessageCore, WindowDestroyingItselfInItsProcedure) {
    int calls = 0;
    HWND w = 0;
    w = CreateWindow([&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_USER) {
            ++calls;
            DestroyWindow(h);
        }
        return 0;
    });
    PostMessage(w, WM_USER, 0, 0);
    PostMessage(w, WM_USER, 0, 0);
    PumpMessages();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(IsWindow(w));
}

// Timer 3 is set first and then restarted with the longest interval: whenever the thread
// stalls between the calls, the deadlines put it last, so the order holds on a busy
// machine too. Timer 1 repeats. Once killed, none comes again: a message posted after
// the kill is the next thing handled.
TEST(MessageCore, TimersFireInDeadlineOrderAndRepeatUntilKilled) {
    Recorder r;
    HWND w = r.Create();
    SetTimer(w, 3, 50);
    SetTimer(w, 1, 100);
    SetTimer(w, 2, 150);
    SetTimer(w, 3, 175);
    EXPECT_GE(NextTimerDelay(), 0);
    const auto firings = [&](WPARAM id) {
        return std::count(r.seen.begin(), r.seen.end(), std::make_pair(UINT(WM_TIMER), id));
    };
    EXPECT_TRUE(PumpUntil([&] { return firings(3) >= 1 && firings(1) >= 2; }, 10s));
    std::vector<WPARAM> firstFirings;
    for (const auto& [message, id] : r.seen)
        if (message == WM_TIMER && std::find(firstFirings.begin(), firstFirings.end(), id) == firstFirings.end())
            firstFirings.push_back(id);
    EXPECT_EQ(firstFirings, (std::vector<WPARAM>{1, 2, 3}));
    EXPECT_GE(firings(1), 2) << "timer 1 did not repeat";
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_TRUE(KillTimer(w, 2));
    EXPECT_TRUE(KillTimer(w, 3));
    EXPECT_FALSE(KillTimer(w, 3));
    EXPECT_EQ(NextTimerDelay(), -1);
    r.seen.clear();
    PostMessage(w, WM_USER, 7, 0);
    EXPECT_TRUE(PumpUntil([&] { return !r.seen.empty(); }, 5s));
    EXPECT_EQ(r.seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_USER, 7}}));
    DestroyWindow(w);
}

// Timers found due in one round are queued together; one that the handler of another
// kills before its turn does not fire. A message the handler posts comes after them.
TEST(MessageCore, ATimerKilledWhileItsRoundIsQueuedDoesNotFire) {
    std::vector<std::pair<UINT, WPARAM>> seen;
    HWND w = CreateWindow([&](HWND h, UINT m, WPARAM id, LPARAM) -> LRESULT {
        if (m != WM_TIMER && m != WM_USER) return 0;
        seen.emplace_back(m, id);
        if (m == WM_TIMER) {
            KillTimer(h, 1);
            KillTimer(h, 2);
            PostMessage(h, WM_USER, 0, 0);
        }
        return 0;
    });
    SetTimer(w, 1, 0);
    SetTimer(w, 2, 0);  // both due at the first look
    EXPECT_TRUE(PumpUntil([&] { return !seen.empty() && seen.back().first == WM_USER; }, 5s));
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_TIMER, 1}, {WM_USER, 0}}));
    DestroyWindow(w);
}

TEST(MessageCore, NestedLoopKeepsDeliveringInOrder) {
    std::vector<WPARAM> seen;
    bool modalDone = false;
    HWND w = CreateWindow([&](HWND h, UINT m, WPARAM wp, LPARAM) -> LRESULT {
        if (m != WM_USER) return 0;
        seen.push_back(wp);
        if (wp == 1) {
            // A modal loop inside a delivery: it takes the following messages in order.
            PostMessage(h, WM_USER, 99, 0);
            MSG msg;
            while (GetMessage(msg)) {
                DispatchMessage(msg);
                if (msg.wParam == 99) break;
            }
            modalDone = true;
        }
        return 0;
    });
    for (WPARAM i = 1; i <= 3; ++i) PostMessage(w, WM_USER, i, 0);
    PumpMessages();
    EXPECT_TRUE(modalDone);
    EXPECT_EQ(seen, (std::vector<WPARAM>{1, 2, 3, 99}));
    DestroyWindow(w);
}

TEST(MessageCore, QuitEndsTheLoopWithItsCode) {
    Recorder r;
    HWND w = r.Create();
    PostMessage(w, WM_USER, 5, 0);
    PostQuitMessage(3);
    EXPECT_EQ(RunMessageLoop(), 3);
    EXPECT_EQ(r.seen.size(), 1u);
    DestroyWindow(w);
}

TEST(MessageCore, WakeUpHookIsCalledFromThePostingThread) {
    std::atomic<int> wakes{0};
    SetWakeUpHook([&] { ++wakes; });
    Recorder r;
    HWND w = r.Create();
    std::thread([w] { PostMessage(w, WM_USER, 1, 0); }).join();
    EXPECT_GE(wakes.load(), 1);
    PumpMessages();
    EXPECT_EQ(r.seen.size(), 1u);
    // The owning thread's own post into an empty queue wakes the loop as well; one
    // behind it does not need to.
    wakes = 0;
    PostMessage(w, WM_USER, 2, 0);
    EXPECT_EQ(wakes.load(), 1);
    PostMessage(w, WM_USER, 3, 0);
    EXPECT_EQ(wakes.load(), 1);
    PumpMessages();
    EXPECT_EQ(r.seen.size(), 3u);
    SetWakeUpHook(nullptr);
    DestroyWindow(w);
}

TEST(MessageCore, PostsThroughATargetAreThoseToTheHandle) {
    Recorder r;
    HWND w = r.Create();
    const PostTarget target = FindPostTarget(w);
    EXPECT_EQ(target.hwnd(), w);
    for (WPARAM i = 0; i < 6; ++i) {
        EXPECT_TRUE(i % 2 ? PostMessage(target, WM_USER, i, 0) : PostMessage(w, WM_USER, i, 0));
    }
    PostMessage(target, WM_USER, 6, 0, std::make_shared<Counted>());
    PumpMessages();
    ASSERT_EQ(r.seen.size(), 7u);
    for (WPARAM i = 0; i < 7; ++i) EXPECT_EQ(r.seen[i].second, i);
    EXPECT_EQ(Counted::live, 0);

    // Once the window is gone: queued posts go with it, later ones are refused and
    // their payloads released at once.
    PostMessage(target, WM_USER, 7, 0, std::make_shared<Counted>());
    DestroyWindow(w);
    EXPECT_EQ(Counted::live, 0);
    EXPECT_FALSE(PostMessage(target, WM_USER, 8, 0, std::make_shared<Counted>()));
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(FindPostTarget(w).hwnd(), 0u);
    EXPECT_FALSE(PostMessage(FindPostTarget(w), WM_USER, 9, 0, std::make_shared<Counted>()));
    EXPECT_FALSE(PostMessage(PostTarget(), WM_USER, 9, 0, std::make_shared<Counted>()));
    EXPECT_EQ(Counted::live, 0);
    PumpMessages();
    EXPECT_EQ(r.seen.size(), 7u);
}

// The window's own thread and another thread post in turns, each post finished before
// the next begins (the other thread is joined), with the queue drained now and then:
// the messages arrive in the order they were posted.
TEST(MessageCore, PostsOfTheOwningAndOtherThreadsArriveInTheOrderMade) {
    Recorder r;
    HWND w = r.Create();
    const PostTarget target = FindPostTarget(w);
    const std::string pattern = "oOoooOOOpoOpOOoopOoOppoO";  // o own, O other thread, p pump
    WPARAM next = 0;
    for (char step : pattern) {
        if (step == 'p') {
            PumpMessages();
        } else if (step == 'o') {
            PostMessage(next % 2 ? target : FindPostTarget(w), WM_USER, next, 0);
            ++next;
        } else {
            std::thread([&] { PostMessage(w, WM_USER, next, 0); }).join();
            ++next;
        }
    }
    PumpMessages();
    ASSERT_EQ(r.seen.size(), next);
    for (WPARAM i = 0; i < next; ++i) EXPECT_EQ(r.seen[i].second, i);
    DestroyWindow(w);
}

// Threads keep posting, through a target and through the handle, while the window is
// destroyed: nothing is delivered after, and every payload is released exactly once.
TEST(MessageCore, WindowDestroyedWhileOtherThreadsPost) {
    std::atomic<bool> destroyed{false}, stop{false};
    std::atomic<int> delivered{0}, accepted{0};
    HWND w = CreateWindow([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_USER) {
            EXPECT_FALSE(destroyed.load());
            ++delivered;
        }
        return 0;
    });
    const PostTarget target = FindPostTarget(w);
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&, t] {
            while (!stop) {
                const bool ok = t % 2 ? PostMessage(target, WM_USER, 0, 0, std::make_shared<Counted>())
                                      : PostMessage(w, WM_USER, 0, 0, std::make_shared<Counted>());
                if (ok) ++accepted;
            }
        });
    }
    EXPECT_TRUE(PumpUntil([&] { return delivered > 1000; }, 30s));
    DestroyWindow(w);
    destroyed = true;
    const int acceptedBefore = accepted;
    std::this_thread::sleep_for(20ms);
    stop = true;
    for (auto& th : posters) th.join();
    PumpMessages();
    EXPECT_EQ(Counted::live, 0);
    // At most the posts under way when the window went were accepted afterwards.
    EXPECT_LE(accepted - acceptedBefore, 4);
}

// One local payload shared by messages to three windows of this thread, one of which
// is destroyed with its message queued: each procedure sees it while it runs (and not
// inside a send it makes), and it is released exactly once, when the last message goes.
TEST(MessageCore, ALocalPayloadLivesUntilItsLastMessageIsDispatchedOrDropped) {
    std::vector<int> seen;
    auto procedure = [&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_USER) {
            const auto* payload = static_cast<const CountedLocal*>(CurrentLocalPayload());
            seen.push_back(payload ? payload->value : -1);
            EXPECT_EQ(CountedLocal::live, payload ? 1 : 0);
            SendMessage(h, WM_USER + 1, 0, 0);
            EXPECT_EQ(CurrentLocalPayload(), payload);  // restored after the send
        } else if (m == WM_USER + 1) {
            EXPECT_EQ(CurrentLocalPayload(), nullptr);
        }
        return 0;
    };
    HWND a = CreateWindow(procedure), b = CreateWindow(procedure), c = CreateWindow(procedure);
    {
        const LocalShare payload(new CountedLocal(7));
        for (HWND w : {a, b, c}) EXPECT_TRUE(PostLocalMessage(FindPostTarget(w), WM_USER, 0, 0, payload));
        EXPECT_TRUE(PostMessage(a, WM_USER, 0, 0));  // no payload of either kind
    }
    EXPECT_EQ(CountedLocal::live, 1);
    DestroyWindow(b);
    EXPECT_EQ(CountedLocal::live, 1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(msg));
    DispatchMessage(msg);
    msg = MSG{};
    EXPECT_EQ(CountedLocal::live, 1);
    PumpMessages();
    EXPECT_EQ(seen, (std::vector<int>{7, 7, -1}));
    EXPECT_EQ(CountedLocal::live, 0);
    DestroyWindow(a);
    DestroyWindow(c);
}

// A local payload is refused, and released at once, for a window of another thread, a
// window that is gone, no window, and from a thread that does not own the window.
TEST(MessageCore, ALocalPayloadIsRefusedOffItsThread) {
    Recorder here;
    HWND own = here.Create();
    HWND gone = here.Create();
    DestroyWindow(gone);
    PostTarget elsewhere;
    std::thread([&] {
        HWND w = CreateWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
        elsewhere = FindPostTarget(w);
        EXPECT_FALSE(PostLocalMessage(FindPostTarget(own), WM_USER, 0, 0, LocalShare(new CountedLocal(1))));
        EXPECT_TRUE(elsewhere.IsOnThisThread());
        EXPECT_FALSE(FindPostTarget(own).IsOnThisThread());
    }).join();
    EXPECT_FALSE(elsewhere.IsOnThisThread());
    for (const PostTarget& target : {elsewhere, FindPostTarget(gone), PostTarget()})
        EXPECT_FALSE(PostLocalMessage(target, WM_USER, 0, 0, LocalShare(new CountedLocal(2))));
    EXPECT_EQ(CountedLocal::live, 0);
    PumpMessages();
    EXPECT_TRUE(here.seen.empty());
    DestroyWindow(own);
}

// A procedure that destroys its own window goes on running with what it holds (a heap
// string here, which a freed procedure would lose under the sanitizer), also through a
// send to itself before and after; the window is gone for everyone else at once.
TEST(MessageCore, AProcedureThatDestroysItsWindowKeepsItsStateUntilItReturns) {
    std::string trace;
    const std::string held(64, 'h');
    HWND w = CreateWindow([&trace, held](HWND h, UINT m, WPARAM wp, LPARAM) -> LRESULT {
        if (m == WM_USER && wp == 0) {
            EXPECT_EQ(SendMessage(h, WM_USER, 1, 0), 1);
            DestroyWindow(h);
            EXPECT_FALSE(IsWindow(h));
            EXPECT_EQ(SendMessage(h, WM_USER, 1, 0), 0);
            trace += held.substr(0, 1);
        } else if (m == WM_USER && wp == 1) {
            trace += "s";
            return 1;
        }
        return 0;
    });
    PostMessage(w, WM_USER, 0, 0);
    PumpMessages();
    EXPECT_EQ(trace, "sh");
    EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
}
