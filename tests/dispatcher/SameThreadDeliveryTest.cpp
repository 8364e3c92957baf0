// Publications of an agent that reach one subscription of an agent on the same thread:
// the message loop hands them to the subscription past the window procedure, yet they
// stay ordinary queued messages (their place in the queue, peeks and filters, drops).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Probe.h"
#include "dispatcher/DispatcherAgent.h"

using Dispatcher::CDispatcher;
using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;

namespace {

const CTopic kDirect(Item("TEST", "Direct"));
constexpr Platform::UINT kPlain = Platform::WM_USER + 7;

// An agent mixed into an owner with a window of its own, which outlives the agent when
// `agent` is reset; the procedure notes the plain messages it gets in `trace`.
struct Owner {
    explicit Owner(std::string& t) : trace(t) {
        hwnd = Platform::CreateWindow([this](Platform::HWND h, Platform::UINT m, Platform::WPARAM w, Platform::LPARAM l) {
            if (hwnd == 0) hwnd = h;
            Platform::LRESULT result = 0;
            if (agent && agent->ProcessAgentMessage(m, w, l, result)) return result;
            if (m == kPlain) trace += "plain" + std::to_string(w) + " ";
            return result;
        });
        agent = std::make_unique<Dispatcher::CDispatcherAgent>(&hwnd, "owner");
    }
    ~Owner() {
        agent.reset();
        Platform::DestroyWindow(hwnd);
    }
    std::string& trace;
    Platform::HWND hwnd = 0;
    std::unique_ptr<Dispatcher::CDispatcherAgent> agent;
};

// Subscribes `to` to kDirect, noting each int delivered in `trace`; the callback holds
// `token`, so the test sees when the callback itself is let go.
long Note(Dispatcher::CDispatcherAgent& to, std::string& trace, const std::shared_ptr<int>& token,
          long remaining = -1) {
    return to.Subscribe<void(int)>(
        kDirect, [&trace, token](int v) { trace += "got" + std::to_string(v) + " "; }, remaining);
}

}  // namespace

// Publications to one subscription, to two, and plain posts to the same window keep the
// order in which they were posted, whichever way each is delivered.
TEST(SameThreadDelivery, KeepsItsPlaceAmongPlainMessagesAndSharedPublications) {
    std::string trace;
    Owner owner(trace);
    Probe sender("sender"), other("other");
    const CTopic wide(Item("TEST", "Wide"));
    Note(*owner.agent, trace, nullptr);
    owner.agent->Subscribe<void(int)>(wide, [&](int v) { trace += "wide" + std::to_string(v) + " "; });
    other.Subscribe<void(int)>(wide, [&](int v) { trace += "other" + std::to_string(v) + " "; });

    EXPECT_EQ(sender.Post(kDirect, CVxParam(1)), 1);
    ASSERT_TRUE(Platform::PostMessage(owner.hwnd, kPlain, 2, 0));
    EXPECT_EQ(sender.Post(wide, CVxParam(3)), 2);
    EXPECT_EQ(sender.Post(kDirect, CVxParam(4)), 1);
    ASSERT_TRUE(Platform::PostMessage(owner.hwnd, kPlain, 5, 0));
    Pump();
    EXPECT_EQ(trace, "got1 plain2 wide3 other3 got4 plain5 ");
}

// However a subscription goes while deliveries to it wait in the queue, none of them
// runs, its callback is let go at once (not when the queue is drained), and every
// publication is released once the queue is drained.
TEST(SameThreadDelivery, ASubscriptionDroppedWithDeliveriesQueuedRunsNoneOfThem) {
    struct Case {
        const char* name;
        long remaining;
        std::function<void(Owner&, long id)> drop;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"unsubscribed", -1, [](Owner& o, long id) { EXPECT_TRUE(o.agent->Unsubscribe(id)); }, ""},
        {"agent destroyed, window kept", -1, [](Owner& o, long) { o.agent.reset(); }, ""},
        {"one-shot spent by the first", 1, [](Owner&, long) {}, "got1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string trace;
        Owner owner(trace);
        Probe sender("sender");
        auto token = std::make_shared<int>(0);
        const long id = Note(*owner.agent, trace, token, c.remaining);
        const long live = D().LivePayloadCount();
        EXPECT_EQ(sender.Post(kDirect, CVxParam(1)), 1);
        EXPECT_EQ(sender.Post(kDirect, CVxParam(2)), 1);
        EXPECT_EQ(D().LivePayloadCount(), live + 2);
        c.drop(owner, id);
        if (c.remaining < 0) {
            EXPECT_EQ(token.use_count(), 1) << "the callback outlived its subscription";
        }
        Pump();
        EXPECT_EQ(trace, c.expected);
        EXPECT_EQ(token.use_count(), 1);
        EXPECT_FALSE(D().HasSubscription(id));
        EXPECT_EQ(D().LivePayloadCount(), live);
    }
}

// A filter or modal loop that takes messages itself sees a delivery as the message it
// always was; one it drops never runs, one it dispatches runs once.
TEST(SameThreadDelivery, APeekedDeliveryIsAnOrdinaryPostedMessage) {
    std::string trace;
    Owner owner(trace);
    Probe sender("sender");
    const long id = Note(*owner.agent, trace, nullptr);
    const long live = D().LivePayloadCount();
    EXPECT_EQ(sender.Post(kDirect, CVxParam(1)), 1);
    EXPECT_EQ(sender.Post(kDirect, CVxParam(2)), 1);

    Platform::MSG msg;
    ASSERT_TRUE(Platform::PeekMessage(msg));
    EXPECT_EQ(msg.hwnd, owner.hwnd);
    EXPECT_EQ(msg.message, Dispatcher::WM_DISPATCH_POSTED);
    EXPECT_EQ(msg.wParam, static_cast<Platform::WPARAM>(id));
    EXPECT_NE(msg.lParam, 0);
    msg = Platform::MSG{};  // dropped by the filter
    EXPECT_EQ(D().LivePayloadCount(), live + 1);

    ASSERT_TRUE(Platform::PeekMessage(msg));
    Platform::DispatchMessage(msg);
    msg = Platform::MSG{};
    EXPECT_EQ(trace, "got2 ");
    EXPECT_FALSE(Platform::PeekMessage(msg));
    EXPECT_EQ(D().LivePayloadCount(), live);
}

// A delivery that runs a nested loop lets the later ones run inside it, in order, while
// the agent tells it is delivering.
TEST(SameThreadDelivery, ANestedLoopInsideADeliveryRunsTheNextInOrder) {
    Probe sender("sender"), receiver("receiver");
    std::string trace;
    receiver.Subscribe<void(int)>(kDirect, [&](int v) {
        EXPECT_TRUE(receiver.IsDelivering());
        trace += "[" + std::to_string(v);
        if (v == 1) Pump();
        trace += "]";
    });
    for (int v = 1; v <= 3; ++v) EXPECT_EQ(sender.Post(kDirect, CVxParam(v)), 1);
    Pump();
    EXPECT_EQ(trace, "[1[2][3]]");
    EXPECT_FALSE(receiver.IsDelivering());
}

// Subscriptions made and removed between queued publications: each publication goes to
// the subscriptions there were when it was posted, and only while they last.
TEST(SameThreadDelivery, EachPublicationKeepsTheReceiversOfItsPost) {
    Probe sender("sender"), first("first"), second("second");
    std::string trace;
    auto note = [&trace](const std::string& who) { return [&trace, who](int v) { trace += who + std::to_string(v) + " "; }; };
    const long a = first.Subscribe<void(int)>(kDirect, note("a"));
    EXPECT_EQ(sender.Post(kDirect, CVxParam(1)), 1);  // a alone
    const long b = second.Subscribe<void(int)>(kDirect, note("b"));
    EXPECT_EQ(sender.Post(kDirect, CVxParam(2)), 2);  // a and b
    EXPECT_TRUE(first.Unsubscribe(a));
    EXPECT_EQ(sender.Post(kDirect, CVxParam(3)), 1);  // b alone
    Pump();
    EXPECT_EQ(trace, "b2 b3 ");
    const long c = first.Subscribe<void(int)>(kDirect, note("c"));
    EXPECT_EQ(sender.Post(kDirect, CVxParam(4)), 2);  // b and c
    EXPECT_TRUE(second.Unsubscribe(b));
    EXPECT_EQ(sender.Post(kDirect, CVxParam(5)), 1);  // c alone
    Pump();
    EXPECT_EQ(trace, "b2 b3 c4 c5 ");
    EXPECT_TRUE(first.Unsubscribe(c));
}

// A subscription made inside a delivery gets only what is posted after it; one dropped
// there gets nothing more, though its deliveries were queued before.
TEST(SameThreadDelivery, SubscriptionsMadeOrDroppedInsideADelivery) {
    Probe sender("sender"), receiver("receiver");
    std::string trace;
    long late = 0, dropped = 0;
    dropped = receiver.Subscribe<void(int)>(kDirect, [&](int v) { trace += "d" + std::to_string(v) + " "; });
    receiver.Subscribe<void(int)>(Item("TEST", "Switch"), [&](int) {
        EXPECT_TRUE(receiver.Unsubscribe(dropped));
        late = receiver.Subscribe<void(int)>(kDirect, [&](int v) { trace += "l" + std::to_string(v) + " "; });
        EXPECT_EQ(sender.Post(kDirect, CVxParam(3)), 1);
    });
    EXPECT_EQ(sender.Post(Item("TEST", "Switch"), CVxParam(0)), 1);
    EXPECT_EQ(sender.Post(kDirect, CVxParam(1)), 1);
    EXPECT_EQ(sender.Post(kDirect, CVxParam(2)), 1);
    Pump();
    EXPECT_EQ(trace, "l3 ");
    EXPECT_TRUE(receiver.Unsubscribe(late));
}
