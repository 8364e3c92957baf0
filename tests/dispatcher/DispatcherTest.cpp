// Dispatcher: matching by inclusion, targeted and chained publications, take-over,
// publications shared by their deliveries, sends, and the id counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Probe.h"
#include "dispatcher/Dispatcher.h"

using Dispatcher::CDispatcher;
using Dispatcher::CTopic;
using Dispatcher::Item;
using Dispatcher::set_of;
using VxDataType::CVxParam;

namespace {

const CTopic kShow(Item("GUI_MainFrame", "Show"));

// A bare window that counts the deliveries it gets, for subscriptions made without an agent.
struct CountingWindow {
    CountingWindow() {
        hwnd = Platform::CreateWindow([this](Platform::HWND, Platform::UINT m, Platform::WPARAM, Platform::LPARAM) {
            if (m == Dispatcher::WM_DISPATCH_POSTED || m == Dispatcher::WM_DISPATCH_SENT) ++count;
            return Platform::LRESULT(1);
        });
    }
    ~CountingWindow() { Platform::DestroyWindow(hwnd); }
    Platform::HWND hwnd = 0;
    int count = 0;
};

// A published value that counts its live copies, and names its poster and sequence.
struct Tracked {
    static std::atomic<int> live;
    Tracked(int p, int s) : poster(p), seq(s) { ++live; }
    Tracked(const Tracked& o) : poster(o.poster), seq(o.seq) { ++live; }
    Tracked& operator=(const Tracked&) = delete;
    ~Tracked() { --live; }
    int poster, seq;
};
std::atomic<int> Tracked::live{0};

}  // namespace

// Every subscription whose items are all in the publication gets it exactly once, in
// the index order (item lists compared lexicographically); compared here against the
// plain inclusion test over every subset of a pool of items.
TEST(Dispatcher, MatchingIsInclusionInIndexOrder) {
    const std::vector<Item> pool = {Item("A", "a"), Item("A", "b"), Item("B", "x", 1), Item("C", "y", -3),
                                    Item("TID", "", 30001)};
    const int n = static_cast<int>(pool.size());
    auto subset = [&](int mask) {
        CTopic t;
        for (int i = 0; i < n; ++i)
            if (mask & (1 << i)) t.AddItem(pool[i]);
        return t;
    };
    Probe probe("matcher");
    std::map<std::string, CTopic> subs;
    for (int mask = 1; mask < (1 << n); ++mask) {
        if (__builtin_popcount(mask) > 3) continue;
        subs[std::to_string(mask)] = subset(mask);
        probe.Listen(subset(mask), std::to_string(mask));
    }
    for (int mask = 0; mask < (1 << n); ++mask) {
        const CTopic published = subset(mask);
        std::vector<std::pair<CTopic, std::string>> expected;
        for (const auto& s : subs)
            if (s.second.IsSubsetOf(published)) expected.emplace_back(s.second, s.first);
        std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
            return std::lexicographical_compare(a.first.items().begin(), a.first.items().end(), b.first.items().begin(),
                                                b.first.items().end());
        });
        std::vector<std::string> expectedTags;
        for (const auto& e : expected) expectedTags.push_back(e.second);

        probe.got.clear();
        CVxParam param(mask);
        EXPECT_EQ(D().Post(published, param, "", 0), static_cast<long>(expected.size())) << published.ToString();
        Pump();
        EXPECT_EQ(probe.got, expectedTags) << published.ToString();
    }
}

TEST(Dispatcher, NumberIsPartOfTheAddressAndEmptyTopicsReachNobody) {
    Probe sender("sender"), receiver("receiver");
    receiver.Listen(kShow, "show");
    receiver.Listen(CTopic(Item("GUI_MainFrame", "Show", 1)), "show1");
    receiver.Listen(CTopic(), "empty");
    EXPECT_EQ(sender.Post(kShow), 1);
    Pump();
    EXPECT_EQ(receiver.got, std::vector<std::string>{"show"});
    EXPECT_EQ(receiver.topics.at(0), set_of(Item("GUI_MainFrame", "Show"), Item("_AgentName", "sender")));
    CVxParam param(1);
    EXPECT_EQ(D().Post(CTopic(), param, "", 0), 0);
    EXPECT_EQ(D().Send(CTopic(), param, "", 0), 0);
}

TEST(Dispatcher, PostTakesTheParameterOnlyWhenSomethingWasPosted) {
    Probe receiver("receiver");
    CVxParam param(std::string("value"));
    const long live = D().LivePayloadCount();
    EXPECT_EQ(D().Post(CTopic(Item("nobody", "listens")), param, "", 0), 0);
    ASSERT_NE(param.get<std::string>(), nullptr);
    EXPECT_EQ(D().LivePayloadCount(), live);

    std::string seen;
    receiver.Subscribe<void(const std::string&)>(kShow, [&](const std::string& s) { seen = s; });
    receiver.Subscribe<void(const std::string&)>(kShow, [&](const std::string& s) { seen += s; });
    EXPECT_EQ(D().Post(kShow, param, "", 0), 2);
    EXPECT_TRUE(param.empty());
    EXPECT_EQ(D().LivePayloadCount(), live + 1);  // one publication shared by both deliveries
    Pump();
    EXPECT_EQ(seen, "valuevalue");
    EXPECT_EQ(D().LivePayloadCount(), live);
}

TEST(Dispatcher, TargetedPublicationsReachOnlyTheNamedAgent) {
    Probe sender("sender"), alpha("alpha"), beta("beta");
    alpha.Listen(kShow, "alpha");
    beta.Listen(kShow, "beta");
    EXPECT_EQ(sender.Post(kShow, CVxParam(), "beta"), 1);
    EXPECT_EQ(sender.Send(kShow, CVxParam(), "alpha"), 1);
    EXPECT_EQ(sender.Post(kShow, CVxParam(), "nobody"), 0);
    Pump();
    EXPECT_EQ(alpha.got, std::vector<std::string>{"alpha"});
    EXPECT_EQ(beta.got, std::vector<std::string>{"beta"});

    // A subscription made before its window was registered carries no name.
    CountingWindow early;
    const long id = D().Subscribe(kShow, early.hwnd, 0);
    D().RegisterAgent(early.hwnd, "early");
    EXPECT_EQ(sender.Post(kShow, CVxParam(), "early"), 0);
    EXPECT_EQ(sender.Post(kShow), 3);
    Pump();
    EXPECT_EQ(early.count, 1);
    EXPECT_TRUE(D().Unsubscribe(id));
    EXPECT_FALSE(D().Unsubscribe(id));
    EXPECT_TRUE(D().UnregisterAgent(early.hwnd));
    EXPECT_FALSE(D().UnregisterAgent(early.hwnd));
}

TEST(Dispatcher, TakeOverAllEqualSubscriptions) {
    Probe sender("sender"), r("r");
    const long a = r.Listen(kShow, "A");
    r.Listen(kShow, "B");
    r.Listen(CTopic(Item("other", "topic")), "other");
    const long c = r.Listen(kShow, "C", -1, -1);
    auto publish = [&](long chain) {
        r.got.clear();
        sender.Post(kShow, CVxParam(), "", chain);
        Pump();
        return r.got;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(publish(0), V{"C"});
    EXPECT_EQ(publish(c), (V{"A", "B"}));
    EXPECT_EQ(publish(a), V{});
    // A second take-over of all takes only the free one (C), not what C holds.
    const long d = r.Listen(kShow, "D", -1, -1);
    EXPECT_EQ(publish(0), V{"D"});
    EXPECT_EQ(publish(d), V{"C"});
    EXPECT_EQ(publish(c), (V{"A", "B"}));
    // Equal subscriptions made later stay free.
    r.Listen(kShow, "E");
    EXPECT_EQ(publish(0), (V{"D", "E"}));
    // Removing C hands A and B to D; removing D frees them.
    r.Unsubscribe(c);
    EXPECT_EQ(publish(d), (V{"A", "B"}));
    r.Unsubscribe(d);
    EXPECT_EQ(publish(0), (V{"A", "B", "E"}));
}

TEST(Dispatcher, TakeOverChainClosesOverARemovedLink) {
    Probe sender("sender"), r("r");
    const long b = r.Listen(kShow, "B");
    const long a = r.Listen(kShow, "A", -1, b);
    const long c = r.Listen(kShow, "C", -1, a);
    auto publish = [&](long chain) {
        r.got.clear();
        sender.Post(kShow, CVxParam(), "", chain);
        Pump();
        return r.got;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(publish(0), V{"C"});
    EXPECT_EQ(publish(c), V{"A"});
    EXPECT_EQ(publish(a), V{"B"});
    // Taking over what is already taken takes nothing; the subscription is made anyway.
    const long e = r.Listen(kShow, "E", -1, b);
    EXPECT_EQ(publish(0), (V{"C", "E"}));
    EXPECT_EQ(publish(e), V{});
    r.Unsubscribe(e);
    // Removing the middle link gives B to C.
    r.Unsubscribe(a);
    EXPECT_EQ(publish(c), V{"B"});
    EXPECT_EQ(publish(0), V{"C"});
    r.Unsubscribe(c);
    EXPECT_EQ(publish(0), V{"B"});
}

TEST(Dispatcher, SendCountsReceivingWindows) {
    Probe sender("sender"), r1("r1"), r2("r2");
    int typed = 0;
    r1.Subscribe<void(const std::string&)>(kShow, [&](const std::string&) { ++typed; });
    // An earlier receiver drops a later one's subscription: the send still counts it.
    long second = 0;
    r1.Subscribe<void()>(kShow, [&] { r2.Unsubscribe(second); });
    second = r2.Listen(kShow, "r2");
    EXPECT_EQ(sender.Send(kShow, CVxParam(5)), 3);
    EXPECT_EQ(typed, 0);  // type mismatch: skipped, still counted
    EXPECT_TRUE(r2.got.empty());
    EXPECT_EQ(sender.Send(kShow, CVxParam(std::string("s"))), 2);
    EXPECT_EQ(typed, 1);

    // A window that is gone answers nothing.
    auto gone = std::make_unique<CountingWindow>();
    const Platform::HWND dead = gone->hwnd;
    gone.reset();
    const long id = D().Subscribe(CTopic(Item("dead", "end")), dead, 0);
    CVxParam param;
    EXPECT_EQ(D().Send(CTopic(Item("dead", "end")), param, "", 0), 0);
    EXPECT_EQ(D().Post(CTopic(Item("dead", "end")), param, "", 0), 0);
    D().Unsubscribe(id);
}

TEST(Dispatcher, SendRunsAtOnceAndReturnsResultsThroughTheParameter) {
    Probe asker("asker"), service("service"), relay("relay");
    service.Subscribe<void(long*)>(CTopic(Item("SERVICE", "Count")), [](long* out) { *out = 42; });
    std::vector<long> answers;
    relay.Subscribe<void()>(kShow, [&] {
        long value = 0;
        answers.push_back(relay.Send(CTopic(Item("SERVICE", "Count")), CVxParam(&value)));
        answers.push_back(value);
    });
    asker.Post(kShow);
    EXPECT_TRUE(answers.empty());
    Pump();
    EXPECT_EQ(answers, (std::vector<long>{1, 42}));
}

TEST(Dispatcher, IdCountersShareTheirSequences) {
    Probe agent("ids");
    const long timer = agent.SetTimer([] {}, 100);
    const long sub = agent.Listen(kShow, "x");
    EXPECT_GT(timer, 10000);
    EXPECT_EQ(sub, timer + 1);
    const long node = D().NextNodeId();
    EXPECT_GT(node, 30000);
    EXPECT_EQ(D().NextNodeId(), node + 1);
    EXPECT_TRUE(agent.KillTimer(timer));
}

TEST(Dispatcher, PostsFromAnotherThreadArriveInOrder) {
    Probe receiver("receiver");
    std::vector<int> seen;
    receiver.Subscribe<void(int)>(kShow, [&](int v) { seen.push_back(v); });
    const long live = D().LivePayloadCount();
    std::thread worker([] {
        for (int i = 0; i < 1000; ++i) {
            CVxParam p(i);
            D().Post(kShow, p, "", 0);
        }
    });
    Platform::PumpUntil([&] { return seen.size() == 1000; }, std::chrono::seconds(30));
    worker.join();
    ASSERT_EQ(seen.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(seen[i], i);
    EXPECT_EQ(D().LivePayloadCount(), live);
}

// Three threads and the GUI thread's agent post at once to two receivers, one of which
// is destroyed with deliveries still queued: the other gets every publication once, in
// each poster's order, and every payload is released exactly once.
TEST(Dispatcher, ConcurrentPostsKeepOrderAndReleaseEveryPayloadOnce) {
    constexpr int kThreads = 3, kEach = 3000;
    const long live = D().LivePayloadCount();
    Probe gui("gui"), steady("steady");
    auto doomed = std::make_unique<Probe>("doomed");
    std::vector<std::vector<int>> seen(kThreads + 1);
    int total = 0, doomedGot = 0;
    steady.Subscribe<void(const Tracked&)>(kShow, [&](const Tracked& t) {
        seen[t.poster].push_back(t.seq);
        ++total;
    });
    doomed->Subscribe<void(const Tracked&)>(kShow, [&](const Tracked&) { ++doomedGot; });
    std::vector<std::thread> workers;
    for (int p = 0; p < kThreads; ++p) {
        workers.emplace_back([p] {
            for (int i = 0; i < kEach; ++i) {
                CVxParam param(Tracked(p, i));
                D().Post(kShow, param, "", 0);
            }
        });
    }
    for (int i = 0; i < kEach; ++i) {
        gui.Post(kShow, CVxParam(Tracked(kThreads, i)));
        if (i % 100 == 0) Platform::PumpMessages();
        if (i == kEach / 2) doomed.reset();
    }
    Platform::PumpUntil([&] { return total == (kThreads + 1) * kEach; }, std::chrono::seconds(60));
    for (auto& w : workers) w.join();
    Platform::PumpMessages();
    ASSERT_EQ(total, (kThreads + 1) * kEach);
    for (const auto& fromOne : seen) {
        ASSERT_EQ(fromOne.size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(fromOne[i], i);
    }
    EXPECT_LT(doomedGot, (kThreads + 1) * kEach);
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(D().LivePayloadCount(), live);
}

// A worker thread and this thread's agent post in turns, the agent only once it knows
// the worker's post before has been made: every delivery comes after the posts made
// before it by any thread, and each poster's come in its order.
TEST(Dispatcher, OwnThreadPostsComeAfterWhatOtherThreadsPostedBefore) {
    constexpr int kEach = 500;
    Probe gui("gui"), receiver("receiver");
    std::vector<std::pair<int, int>> seen;  // (poster, sequence)
    receiver.Subscribe<void(const Tracked&)>(kShow, [&](const Tracked& t) { seen.emplace_back(t.poster, t.seq); });
    std::atomic<int> posted{0};
    std::thread worker([&] {
        for (int i = 0; i < kEach; ++i) {
            CVxParam param(Tracked(0, i));
            EXPECT_EQ(D().Post(kShow, param, "", 0), 1);
            posted = i + 1;
            while (posted.load() != -(i + 1)) std::this_thread::yield();
        }
    });
    for (int i = 0; i < kEach; ++i) {
        while (posted.load() != i + 1) std::this_thread::yield();
        EXPECT_EQ(gui.Post(kShow, CVxParam(Tracked(1, i))), 1);
        posted = -(i + 1);
        if (i % 7 == 0) Platform::PumpMessages();
    }
    worker.join();
    Platform::PumpMessages();
    ASSERT_EQ(seen.size(), 2u * kEach);
    for (int i = 0; i < 2 * kEach; ++i) EXPECT_EQ(seen[i], std::make_pair(i % 2, i / 2)) << "delivery " << i;
    EXPECT_EQ(Tracked::live, 0);
}

// One publication reaches five subscriptions of three agents on this thread; one agent
// goes with its deliveries still queued. Every delivery reads the same value, which
// lives until the last delivery has run and is then released exactly once.
TEST(Dispatcher, APublicationOfManyDeliveriesIsReleasedOnceAfterTheLast) {
    Probe sender("sender"), a("a"), b("b");
    auto doomed = std::make_unique<Probe>("doomed");
    std::vector<const Tracked*> read;
    for (Probe* p : {&a, &b, &a, doomed.get(), &b}) {
        p->Subscribe<void(const Tracked&)>(kShow, [&](const Tracked& t) {
            read.push_back(&t);
            EXPECT_EQ(Tracked::live, 1);
        });
    }
    const long live = D().LivePayloadCount();
    EXPECT_EQ(sender.Post(kShow, CVxParam(Tracked(0, 0))), 5);
    EXPECT_EQ(D().LivePayloadCount(), live + 1);
    doomed.reset();
    Platform::MSG msg;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Platform::PeekMessage(msg));
        Platform::DispatchMessage(msg);
        msg = Platform::MSG{};
        EXPECT_EQ(Tracked::live, 1) << "after delivery " << i;
    }
    Pump();
    ASSERT_EQ(read.size(), 4u);
    for (const Tracked* t : read) EXPECT_EQ(t, read[0]);
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(D().LivePayloadCount(), live);
}

// What an agent's topic reached is remembered, so a post after a receiving window went
// (its subscription left behind) uses the remembered receiver: nothing is posted, the
// value is released, and no publication is left over.
TEST(Dispatcher, APostToAWindowGoneMeanwhileReachesNothing) {
    Probe sender("sender");
    auto window = std::make_unique<CountingWindow>();
    const long id = D().Subscribe(kShow, window->hwnd, 0);
    const long live = D().LivePayloadCount();
    EXPECT_EQ(sender.Post(kShow, CVxParam(Tracked(0, 0))), 1);
    Pump();
    EXPECT_EQ(window->count, 1);
    window.reset();
    EXPECT_TRUE(D().HasSubscription(id));
    EXPECT_EQ(sender.Post(kShow, CVxParam(Tracked(0, 1))), 0);
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(D().LivePayloadCount(), live);
    D().Unsubscribe(id);
}

// An agent's publication that reaches a subscription of an agent on another thread as
// well as one here: both get it, with the sender's stamp, each on its own thread, and
// the value is released once, whichever thread lets go last.
TEST(Dispatcher, APublicationReachingAnotherThreadIsSharedAcrossThreads) {
    Probe sender("sender"), here("here");
    std::vector<CTopic> gotHere;
    here.Subscribe<void(const CTopic&, const Tracked&)>(kShow, [&](const CTopic& t, const Tracked& v) {
        EXPECT_EQ(v.seq, 3);
        gotHere.push_back(t);
    });
    std::atomic<bool> subscribed{false}, done{false};
    CTopic gotThere;
    const long live = D().LivePayloadCount();
    std::thread worker([&] {
        Probe there("there");
        there.Subscribe<void(const CTopic&, const Tracked&)>(kShow, [&](const CTopic& t, const Tracked& v) {
            EXPECT_EQ(v.seq, 3);
            gotThere = t;
            done = true;
        });
        subscribed = true;
        EXPECT_TRUE(Platform::PumpUntil([&] { return done.load(); }, std::chrono::seconds(30)));
    });
    while (!subscribed) std::this_thread::yield();
    EXPECT_EQ(sender.Post(kShow, CVxParam(Tracked(0, 3))), 2);
    Pump();
    worker.join();
    const CTopic stamped = set_of(Item("GUI_MainFrame", "Show"), Item("_AgentName", "sender"));
    EXPECT_EQ(gotHere, std::vector<CTopic>{stamped});
    EXPECT_EQ(gotThere, stamped);
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(D().LivePayloadCount(), live);
}

// An agent on another thread publishes more topics than it keeps stamped copies of, to a
// subscriber here and to one that goes before its deliveries run; all are posted before
// any is delivered, and the agent and its thread are gone by then. Each delivery still
// reads its own stamped topic and value, in the order posted, and every value and
// publication is released once.
TEST(Dispatcher, AnAgentsPostsFromAnotherThreadOutliveItsStampedTopics) {
    constexpr int kTopics = 40, kRounds = 25;
    Probe here("here");
    auto doomed = std::make_unique<Probe>("doomed");
    std::vector<std::pair<std::string, int>> seen;  // (instrument, sequence)
    here.Subscribe<void(const CTopic&, const Tracked&)>(kShow, [&](const CTopic& t, const Tracked& v) {
        EXPECT_EQ(t.GetAgentName(), "poster");
        seen.emplace_back(t.GetValue("InstrumentID"), v.seq);
    });
    int doomedGot = 0;
    doomed->Subscribe<void(const Tracked&)>(kShow, [&](const Tracked&) { ++doomedGot; });
    const long live = D().LivePayloadCount();
    std::thread([] {
        Probe poster("poster");
        CTopic topic = kShow;
        for (int i = 0; i < kTopics * kRounds; ++i) {
            topic.SetItem("InstrumentID", "i" + std::to_string(i % kTopics));
            EXPECT_EQ(poster.Post(topic, CVxParam(Tracked(0, i))), 2);
        }
    }).join();
    EXPECT_EQ(Tracked::live, kTopics * kRounds);
    doomed.reset();
    Pump();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kTopics * kRounds));
    for (int i = 0; i < kTopics * kRounds; ++i)
        ASSERT_EQ(seen[i], std::make_pair("i" + std::to_string(i % kTopics), i)) << "delivery " << i;
    EXPECT_EQ(doomedGot, 0);
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(D().LivePayloadCount(), live);
}
