// Agents: counted and one-shot subscriptions, callbacks that remove their own entry or
// destroy their agent, name stamping, timers, and what an agent leaves behind.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Probe.h"
#include "dispatcher/DispatcherAgent.h"

using Dispatcher::CDispatcher;
using Dispatcher::CTopic;
using Dispatcher::Item;
using Dispatcher::set_of;
using VxDataType::CVxParam;

namespace {

const Item kEvent("TEST", "Event");
const CTopic kTopic(kEvent);

bool PumpFor(const std::function<bool()>& done) { return Platform::PumpUntil(done, std::chrono::seconds(10)); }

}  // namespace

TEST(Agent, CountedSubscriptionsEndAfterTheirLastDelivery) {
    Probe sender("sender"), r("r");
    const long once = r.Listen(kTopic, "once", 1);
    const long twice = r.Listen(kTopic, "twice", 2);
    for (int i = 0; i < 3; ++i) sender.Post(kTopic);
    Pump();
    EXPECT_EQ(r.got, (std::vector<std::string>{"once", "twice", "twice"}));
    EXPECT_FALSE(D().HasSubscription(once));
    EXPECT_FALSE(D().HasSubscription(twice));
    EXPECT_FALSE(r.Unsubscribe(once));
}

TEST(Agent, OneShotSubscriptionRunsOnceEvenWhenItSendsToItself) {
    Probe sender("sender"), r("r");
    int runs = 0;
    long answered = -1;
    r.Subscribe<void()>(
        kTopic,
        [&] {
            ++runs;
            answered = r.Send(kTopic);
        },
        1);
    EXPECT_EQ(sender.Send(kTopic), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(answered, 1);  // the window answered, but the spent entry did not run again
}

TEST(Agent, CallbackThatUnsubscribesItselfCompletes) {
    Probe sender("sender"), r("r");
    long id = 0;
    std::string trace;
    const std::string tag(64, 'x');  // heap-held: a freed callback would be caught reading it
    id = r.Subscribe<void()>(kTopic, [&, tag] {
        EXPECT_TRUE(r.Unsubscribe(id));
        trace += tag.substr(0, 1);
    });
    const long live = D().LivePayloadCount();
    sender.Post(kTopic, CVxParam(std::string(100, 'p')));
    sender.Post(kTopic, CVxParam(std::string(100, 'q')));
    Pump();
    EXPECT_EQ(trace, "x");
    EXPECT_FALSE(D().HasSubscription(id));
    EXPECT_EQ(D().LivePayloadCount(), live);  // the second delivery found nothing and let go
}

TEST(Agent, AgentDestroyedInsideItsOwnDelivery) {
    Probe sender("sender");
    auto victim = std::make_unique<Probe>("victim");
    const Platform::HWND window = victim->GetAgentWindow();
    const std::string tag(64, 'v');
    std::string trace;
    const long id = victim->Subscribe<void(const std::string&)>(kTopic, [&, tag](const std::string& s) {
        victim.reset();
        trace = tag.substr(0, 1) + s;
    });
    victim->SetTimer([&] { trace += "timer"; }, 0);
    const long live = D().LivePayloadCount();
    EXPECT_EQ(sender.Post(kTopic, CVxParam(std::string("1"))), 1);
    EXPECT_EQ(sender.Post(kTopic, CVxParam(std::string("2"))), 1);  // still queued when it dies
    Pump();
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(trace, "v1");
    EXPECT_EQ(live, 0);
    EXPECT_EQ(D().LivePayloadCount(), 0);
    EXPECT_FALSE(D().HasSubscription(id));
    EXPECT_FALSE(D().HasAgentName(window));
    EXPECT_FALSE(Platform::IsWindow(window));
}

TEST(Agent, DestroyedAgentLeavesNothingBehind) {
    Probe sender("sender");
    const size_t subs = D().SubscriptionCount(), timers = D().TimerCount();
    const long live = D().LivePayloadCount();
    Platform::HWND window;
    {
        Probe gone("gone");
        window = gone.GetAgentWindow();
        EXPECT_TRUE(D().HasAgentName(window));
        gone.Listen(kTopic, "a");
        gone.Listen(set_of(kEvent, Item("more", "items")), "b");
        gone.SetTimer([] {}, 3600);
        gone.SetTimer([] {}, 7200);
        EXPECT_EQ(D().SubscriptionCount(), subs + 2);
        EXPECT_EQ(D().TimerCount(), timers + 2);
        EXPECT_EQ(sender.Post(kTopic, CVxParam(std::string("queued"))), 1);
        EXPECT_EQ(D().LivePayloadCount(), live + 1);
    }
    EXPECT_EQ(D().SubscriptionCount(), subs);
    EXPECT_EQ(D().TimerCount(), timers);
    EXPECT_FALSE(D().HasAgentName(window));
    EXPECT_EQ(live, 0);
    EXPECT_EQ(D().LivePayloadCount(), 0);
    EXPECT_EQ(sender.Post(kTopic), 0);
}

TEST(Agent, PublicationsCarryTheSendersNameOnly) {
    Probe sender("sender"), r("r");
    r.Listen(kTopic, "got");
    sender.Post(set_of(kEvent, Item("_AgentName", "forged"), Item("_AgentName", "twice", 3)));
    Pump();
    ASSERT_EQ(r.topics.size(), 1u);
    EXPECT_EQ(r.topics[0], set_of(kEvent, Item("_AgentName", "sender")));
    // Subscriptions may name a sender.
    r.Listen(set_of(kEvent, Item("_AgentName", "r")), "from r");
    r.got.clear();
    sender.Post(kTopic);
    r.Post(kTopic);
    Pump();
    EXPECT_EQ(r.got, (std::vector<std::string>{"got", "got", "from r"}));
}

// An agent keeps the last topic it stamped for the next publication of the same topic:
// every delivery still carries exactly what was published, stamped with the sender.
TEST(Agent, EachPublicationCarriesItsOwnTopic) {
    Probe sender("sender"), r("r");
    r.Listen(kTopic, "got");
    const CTopic published[] = {
        kTopic,
        kTopic,
        set_of(kEvent, Item("InstrumentID", "rb2501")),
        set_of(kEvent, Item("InstrumentID", "rb2505")),
        set_of(kEvent, Item("ask", "1")),
        set_of(kEvent, Item("ask", "1", 1)),
        kTopic,
        set_of(kEvent, Item("_AgentName", "forged")),
        set_of(kEvent, Item("_AgentName", "sender"), Item("_AgentName", "r", 2)),
        set_of(kEvent, Item("InstrumentID", "rb2501")),
    };
    for (std::size_t i = 0; i < std::size(published); ++i) {
        // Sends and posts share what the agent keeps.
        if (i % 3 == 2) EXPECT_EQ(sender.Send(published[i]), 1);
        else EXPECT_EQ(sender.Post(published[i]), 1);
        Pump();
        ASSERT_EQ(r.topics.size(), i + 1);
        EXPECT_EQ(r.topics[i].ToString(), published[i].CopyWithItem("_AgentName", "sender").ToString());
    }
}

// One topic object is given another instrument before each post, for more instruments
// than the agent keeps topics of, while the deliveries wait: each delivery carries the
// instrument it was posted with.
TEST(Agent, ATopicUsedAgainForEachInstrumentKeepsEachDeliverysOwn) {
    Probe sender("sender"), r("r");
    r.Listen(kTopic, "got");
    CTopic tick(kEvent);
    std::vector<std::string> posted;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 40; ++i) {
            posted.push_back("x" + std::to_string(i % (round + 1) == 0 ? i : 39 - i));
            tick.SetItem("InstrumentID", posted.back());
            EXPECT_EQ(sender.Post(tick, CVxParam(posted.back())), 1);
        }
    }
    Pump();
    ASSERT_EQ(r.topics.size(), posted.size());
    for (std::size_t k = 0; k < posted.size(); ++k) {
        EXPECT_EQ(r.topics[k], set_of(kEvent, Item("InstrumentID", posted[k]), Item("_AgentName", "sender"))) << k;
    }
}

// Topic objects moved away, copied and changed between publications: each publication
// reaches and carries exactly the items its topic holds then.
TEST(Agent, TopicsMovedOrCopiedBetweenPublicationsCarryTheirOwnItems) {
    Probe sender("sender"), r("r");
    r.Listen(kTopic, "got");
    CTopic t = set_of(kEvent, Item("InstrumentID", "a"));
    EXPECT_EQ(sender.Post(t), 1);
    CTopic kept = std::move(t);
    EXPECT_EQ(sender.Post(t), 0) << "a topic moved from holds nothing";  // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE(sender.Reaches(t));
    t.AddItem(kEvent);
    EXPECT_EQ(sender.Post(t), 1);
    CTopic copy = kept;
    copy.SetItem("InstrumentID", "b");
    EXPECT_EQ(sender.Post(copy), 1);
    EXPECT_EQ(sender.Post(kept), 1);
    Pump();
    const Item stamp("_AgentName", "sender");
    const std::vector<CTopic> expected = {
        set_of(kEvent, Item("InstrumentID", "a"), stamp),
        set_of(kEvent, stamp),
        set_of(kEvent, Item("InstrumentID", "b"), stamp),
        set_of(kEvent, Item("InstrumentID", "a"), stamp),
    };
    EXPECT_EQ(r.topics, expected);
}

// What a topic reached is remembered only while no subscription is made or removed.
TEST(Agent, ReachesFollowsSubscriptionsMadeAndRemovedAfterAPublication) {
    Probe sender("sender"), r("r");
    const CTopic one = set_of(kEvent, Item("InstrumentID", "rb2501"));
    EXPECT_FALSE(sender.Reaches(one));
    EXPECT_EQ(sender.Post(one), 0);
    const long id = r.Listen(CTopic(Item("InstrumentID", "rb2501")), "one");
    EXPECT_TRUE(sender.Reaches(one));
    EXPECT_FALSE(sender.Reaches(one, "someone else"));
    EXPECT_FALSE(sender.Reaches(set_of(kEvent, Item("InstrumentID", "rb2505"))));
    EXPECT_EQ(sender.Post(one), 1);
    EXPECT_EQ(sender.Send(one), 1);
    r.Unsubscribe(id);
    EXPECT_FALSE(sender.Reaches(one));
    EXPECT_EQ(sender.Post(one), 0);
    EXPECT_EQ(sender.Send(one), 0);
    Pump();  // the send ran at once; the post found its subscription gone
    EXPECT_EQ(r.got, (std::vector<std::string>{"one"}));
}

// A tick topic given instrument after instrument, reaching nobody, then subscribed by
// topics whose paths start at each of its items in turn (the sender's stamp among them),
// and by two sharing one start of which one goes: it reaches exactly while some
// subscription is a part of it.
TEST(Agent, ATopicReachesWhileASubscriptionStartingAtAnyOfItsItemsIsMade) {
    Probe sender("sender"), r("r");
    CTopic tick(kEvent);
    auto reaches = [&](const std::string& instrument) {
        tick.SetItem("InstrumentID", instrument);
        return sender.Reaches(tick);
    };
    for (int i = 0; i < 40; ++i) EXPECT_FALSE(reaches("x" + std::to_string(i)));
    const CTopic starts[] = {
        CTopic(kEvent),
        CTopic(Item("InstrumentID", "x7")),
        CTopic(Item("_AgentName", "sender")),
        set_of(Item("InstrumentID", "x7"), Item("_AgentName", "sender")),
    };
    for (const CTopic& start : starts) {
        const long id = r.Listen(start, "start");
        EXPECT_TRUE(reaches("x7")) << start.ToString();
        EXPECT_EQ(reaches("x8"), start.HasKey("TEST") || !start.HasKey("InstrumentID")) << start.ToString();
        r.Unsubscribe(id);
        EXPECT_FALSE(reaches("x7")) << start.ToString();
    }
    const long first = r.Listen(set_of(Item("InstrumentID", "x7"), Item("other", "1")), "first");
    const long second = r.Listen(CTopic(Item("InstrumentID", "x7")), "second");
    r.Unsubscribe(first);
    EXPECT_TRUE(reaches("x7"));
    EXPECT_EQ(sender.Post(tick), 1);
    Pump();
    EXPECT_EQ(r.got, (std::vector<std::string>{"second"}));
    r.Unsubscribe(second);
    EXPECT_FALSE(reaches("x7"));
}

// The first receiver of a send publishes other topics through the sending agent; the
// later receivers still get the send's own topic.
TEST(Agent, SendKeepsItsTopicWhileReceiversPublish) {
    Probe sender("sender"), first("first"), second("second");
    first.Subscribe<void()>(kTopic, [&] {
        sender.Post(CTopic(Item("OTHER", "Post")));
        sender.Send(CTopic(Item("OTHER", "Send")));
    });
    second.Listen(kTopic, "second");
    EXPECT_EQ(sender.Send(set_of(kEvent, Item("k", std::string(40, 'v')))), 2);
    ASSERT_EQ(second.topics.size(), 1u);
    EXPECT_EQ(second.topics[0], set_of(kEvent, Item("k", std::string(40, 'v')), Item("_AgentName", "sender")));
    Pump();
}

TEST(Agent, TimersFireOnceInDueOrder) {
    Probe agent("timers");
    std::vector<std::string> fired;
    const size_t timers = D().TimerCount();
    agent.SetTimer([&] { fired.push_back("late"); }, 0.05);
    agent.SetTimer([&] { fired.push_back("soon"); }, 0);
    agent.SetTimer([&] { fired.push_back("third"); }, 0.01);
    ASSERT_TRUE(PumpFor([&] { return fired.size() == 3; }));
    EXPECT_EQ(fired, (std::vector<std::string>{"soon", "third", "late"}));
    EXPECT_EQ(D().TimerCount(), timers);

    // A repeating activity re-arms its timer from the timer's own callback.
    int ticks = 0;
    boost::function<void()> tick = [&] {
        if (++ticks < 3) agent.SetTimer(tick, 0);
    };
    agent.SetTimer(tick, 0);
    ASSERT_TRUE(PumpFor([&] { return ticks == 3; }));
}

// A timer never fires before its period has passed, however the thread that looks at the
// timers wakes (a wait may end early): each of timers set together runs no sooner than its
// period after it was set, the periods taken in whole milliseconds.
TEST(Agent, ATimerNeverFiresBeforeItsPeriod) {
    using Clock = std::chrono::steady_clock;
    Probe agent("timers");
    const double periods[] = {0.5, 0.2, 0.05, 0.0129, 0.001};
    std::vector<Clock::duration> waited(std::size(periods), Clock::duration::zero());
    int fired = 0;
    for (std::size_t i = 0; i < std::size(periods); ++i) {
        const Clock::time_point set = Clock::now();
        agent.SetTimer(
            [&, i, set] {
                waited[i] = Clock::now() - set;
                ++fired;
            },
            periods[i]);
    }
    ASSERT_TRUE(PumpFor([&] { return fired == static_cast<int>(std::size(periods)); }));
    for (std::size_t i = 0; i < std::size(periods); ++i) {
        const auto period = std::chrono::milliseconds(static_cast<long long>(periods[i] * 1000));
        EXPECT_GE(waited[i], period) << periods[i] << " s";
    }
}

TEST(Agent, KilledTimerNeverRuns) {
    Probe agent("timers");
    bool ran = false;
    const long early = agent.SetTimer([&] { ran = true; }, 3600);
    EXPECT_TRUE(agent.KillTimer(early));
    EXPECT_FALSE(agent.KillTimer(early));

    // Killed after the thread posted it but before the message was handled.
    const size_t timers = D().TimerCount();
    const long late = agent.SetTimer([&] { ran = true; }, 0);
    for (int i = 0; i < 10000 && D().TimerCount() > timers; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(D().TimerCount(), timers);
    EXPECT_FALSE(agent.KillTimer(late));
    bool marker = false;
    agent.SetTimer([&] { marker = true; }, 0);
    ASSERT_TRUE(PumpFor([&] { return marker; }));
    EXPECT_FALSE(ran);
}

// An agent mixed into an owner that has its own window: the owner's procedure hands
// messages to the agent, registration happens on WM_CREATE.
TEST(Agent, OwnerWindowChainsToTheAgent) {
    struct Owner : Dispatcher::CDispatcherAgent {
        Owner() : CDispatcherAgent(&hwnd, "owner") {
            hwnd = Platform::CreateWindow(
                [this](Platform::HWND h, Platform::UINT m, Platform::WPARAM w, Platform::LPARAM l) {
                    if (hwnd == 0) hwnd = h;
                    Platform::LRESULT result = 0;
                    if (!ProcessAgentMessage(m, w, l, result) && m == Platform::WM_CREATE) created = true;
                    return result;
                });
        }
        ~Owner() override { Platform::DestroyWindow(hwnd); }
        Platform::HWND hwnd = 0;
        bool created = false;
    };
    Owner owner;
    EXPECT_TRUE(owner.created);
    EXPECT_TRUE(D().HasAgentName(owner.hwnd));
    int got = 0;
    owner.Subscribe<void(int)>(kTopic, [&](int v) { got = v; });
    Probe sender("sender");
    EXPECT_EQ(sender.Post(kTopic, CVxParam(7), "owner"), 1);
    Pump();
    EXPECT_EQ(got, 7);
}
