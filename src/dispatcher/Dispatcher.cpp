// Dispatcher tables and deliveries: the subscription index, take-over chains, posted
// publications shared by their queued deliveries, sends, and the timer thread.
#include "dispatcher/Dispatcher.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "dispatcher/SubCallback.h"

namespace Dispatcher {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long kCallCounterStart = 20000;

// Publications released so far. Each call id is one publication, so the live ones are
// the call ids handed out less these; a count of its own would cost every post one
// more atomic operation.
std::atomic<long> g_releasedPayloads{0};

// One posted publication. Every queued delivery holds a share of it (the message
// core's payload), so it lives exactly as long as some delivery may still run.
struct PostedPayload {
    PostedPayload(long id, std::shared_ptr<const CTopic> t) : callId(id), topic(std::move(t)) {}
    ~PostedPayload() { ++g_releasedPayloads; }
    PostedPayload(const PostedPayload&) = delete;
    PostedPayload& operator=(const PostedPayload&) = delete;

    long callId;
    VxDataType::CVxParam param;
    std::shared_ptr<const CTopic> topic;
};

struct Subscription {
    CTopic topic;
    long id = 0;
    long takenOverBy = 0;
    Platform::HWND window = 0;
    Platform::PostTarget target;  // the window, looked up once for the posts
    std::string agentName;
    std::set<long> takenOver;
};

// Each subscription sits at the node reached by following its items in order.
struct IndexNode {
    std::map<Item, std::unique_ptr<IndexNode>> children;
    std::map<long, Subscription*> subscribers;  // ascending id order
};

struct Timer {
    Clock::time_point due;
    Platform::HWND window;
    long id;
};

}  // namespace

struct CDispatcher::Impl {
    std::atomic<long> subscriptionCounter{10000};
    std::atomic<long> callCounter{kCallCounterStart};
    std::atomic<long> nodeCounter{30000};

    mutable std::mutex subscriptionLock;  // subscriptions and index
    std::map<long, Subscription> subscriptions;
    IndexNode index;

    mutable std::mutex nameLock;
    std::map<Platform::HWND, std::string> names;

    mutable std::mutex timerLock;
    std::list<Timer> timers;  // ascending due; the newest first among equal dues
    std::condition_variable timerChanged;
    bool stopping = false;
    std::thread timerThread;

    void Index(Subscription& s);
    void Unindex(const Subscription& s);
    template <class Visit>
    void Match(const IndexNode& node, CTopic::Items::const_iterator from, CTopic::Items::const_iterator end,
               const std::string& target, long chain, Visit& visit) const;
    void TimerLoop();
};

void CDispatcher::Impl::Index(Subscription& s) {
    IndexNode* node = &index;
    for (const Item& item : s.topic.items()) {
        auto& child = node->children[item];
        if (!child) child = std::make_unique<IndexNode>();
        node = child.get();
    }
    node->subscribers.emplace(s.id, &s);
}

void CDispatcher::Impl::Unindex(const Subscription& s) {
    std::vector<IndexNode*> path{&index};
    for (const Item& item : s.topic.items()) path.push_back(path.back()->children.at(item).get());
    path.back()->subscribers.erase(s.id);
    // Drop the nodes that hold nothing any more, deepest first.
    auto item = s.topic.items().rbegin();
    for (std::size_t depth = path.size() - 1; depth > 0; --depth, ++item) {
        IndexNode* node = path[depth];
        if (!node->subscribers.empty() || !node->children.empty()) break;
        path[depth - 1]->children.erase(*item);
    }
}

// Visits every subscription whose topic is a subset of the published items [from, end)
// exactly once: depth first over the index, in item order.
template <class Visit>
void CDispatcher::Impl::Match(const IndexNode& node, CTopic::Items::const_iterator from,
                              CTopic::Items::const_iterator end, const std::string& target, long chain,
                              Visit& visit) const {
    if (node.children.empty()) return;
    for (auto it = from; it != end; ++it) {
        auto found = node.children.find(*it);
        if (found == node.children.end()) continue;
        const IndexNode& child = *found->second;
        for (const auto& entry : child.subscribers) {
            const Subscription& s = *entry.second;
            if (s.takenOverBy == chain && (target.empty() || s.agentName == target)) visit(s);
        }
        Match(child, std::next(it), end, target, chain, visit);
    }
}

void CDispatcher::Impl::TimerLoop() {
    std::unique_lock<std::mutex> lock(timerLock);
    while (!stopping) {
        if (timers.empty()) {
            timerChanged.wait(lock);
            continue;
        }
        const auto now = Clock::now();
        while (!timers.empty() && timers.front().due <= now) {
            // A window that is gone just misses its timer.
            Platform::PostMessage(timers.front().window, WM_DISPATCH_POSTED,
                                  static_cast<Platform::WPARAM>(timers.front().id), 0);
            timers.pop_front();
        }
        if (timers.empty()) continue;
        const Clock::time_point next = timers.front().due;  // the front may go while we wait
        timerChanged.wait_until(lock, next);
    }
}

CDispatcher* CDispatcher::GetInstance() {
    static CDispatcher instance;
    return &instance;
}

CDispatcher::CDispatcher() : impl_(std::make_unique<Impl>()) {
    impl_->timerThread = std::thread([impl = impl_.get()] { impl->TimerLoop(); });
}

CDispatcher::~CDispatcher() {
    {
        std::lock_guard<std::mutex> lock(impl_->timerLock);
        impl_->stopping = true;
    }
    impl_->timerChanged.notify_all();
    impl_->timerThread.join();
}

void CDispatcher::RegisterAgent(Platform::HWND window, const std::string& name) {
    std::lock_guard<std::mutex> lock(impl_->nameLock);
    impl_->names[window] = name;
}

bool CDispatcher::UnregisterAgent(Platform::HWND window) {
    std::lock_guard<std::mutex> lock(impl_->nameLock);
    return impl_->names.erase(window) > 0;
}

long CDispatcher::Subscribe(const CTopic& topic, Platform::HWND window, long takeOverMode) {
    const long id = ++impl_->subscriptionCounter;
    std::lock_guard<std::mutex> lock(impl_->subscriptionLock);
    Subscription& s = impl_->subscriptions[id];
    s.topic = topic;
    s.id = id;
    s.window = window;
    s.target = Platform::FindPostTarget(window);
    {
        std::lock_guard<std::mutex> names(impl_->nameLock);
        auto it = impl_->names.find(window);
        if (it != impl_->names.end()) s.agentName = it->second;
    }
    impl_->Index(s);

    auto takeOver = [&](Subscription& other) {
        s.takenOver.insert(other.id);
        other.takenOverBy = id;
    };
    if (takeOverMode == -1) {
        for (auto& entry : impl_->subscriptions) {
            Subscription& other = entry.second;
            if (other.id != id && other.takenOverBy == 0 && other.topic == topic) takeOver(other);
        }
    } else if (takeOverMode != 0) {
        auto it = impl_->subscriptions.find(takeOverMode);
        if (it != impl_->subscriptions.end() && it->first != id && it->second.takenOverBy == 0) takeOver(it->second);
    }
    return id;
}

bool CDispatcher::Unsubscribe(long id) {
    std::lock_guard<std::mutex> lock(impl_->subscriptionLock);
    auto& table = impl_->subscriptions;
    auto it = table.find(id);
    if (it == table.end()) return false;
    Subscription& s = it->second;
    // What s took over goes to s's own taker, or becomes free.
    for (long taken : s.takenOver) {
        auto t = table.find(taken);
        if (t != table.end()) t->second.takenOverBy = s.takenOverBy;
    }
    if (s.takenOverBy != 0) {
        auto p = table.find(s.takenOverBy);
        if (p != table.end()) {
            p->second.takenOver.erase(id);
            p->second.takenOver.insert(s.takenOver.begin(), s.takenOver.end());
        }
    }
    impl_->Unindex(s);
    table.erase(it);
    return true;
}

long CDispatcher::Post(CTopic topic, VxDataType::CVxParam& param, const std::string& target, long chain) {
    return Post(std::make_shared<const CTopic>(std::move(topic)), param, target, chain);
}

long CDispatcher::Post(std::shared_ptr<const CTopic> topic, VxDataType::CVxParam& param, const std::string& target,
                       long chain) {
    const long callId = ++impl_->callCounter;
    auto publication = std::make_shared<PostedPayload>(callId, std::move(topic));
    publication->param.swap(param);
    long count = 0;
    {
        std::lock_guard<std::mutex> lock(impl_->subscriptionLock);
        const auto& items = publication->topic->items();
        auto post = [&](const Subscription& s) {
            if (Platform::PostMessage(s.target, WM_DISPATCH_POSTED, static_cast<Platform::WPARAM>(s.id), callId,
                                      publication))
                ++count;
        };
        impl_->Match(impl_->index, items.begin(), items.end(), target, chain, post);
    }
    if (count == 0) publication->param.swap(param);
    return count;
}

long CDispatcher::Send(const CTopic& topic, const VxDataType::CVxParam& param, const std::string& target, long chain) {
    std::vector<std::pair<long, Platform::HWND>> receivers;
    {
        std::lock_guard<std::mutex> lock(impl_->subscriptionLock);
        auto collect = [&](const Subscription& s) { receivers.emplace_back(s.id, s.window); };
        impl_->Match(impl_->index, topic.items().begin(), topic.items().end(), target, chain, collect);
    }
    SentDelivery delivery{&topic, &param};
    long count = 0;
    for (const auto& r : receivers) {
        if (Platform::SendMessage(r.second, WM_DISPATCH_SENT, static_cast<Platform::WPARAM>(r.first),
                                  reinterpret_cast<Platform::LPARAM>(&delivery)) != 0)
            ++count;
    }
    return count;
}

bool CDispatcher::Deliver(long callId, SubCallbackBase* callback) {
    // Only the dispatcher posts WM_DISPATCH_POSTED with a payload, always a PostedPayload.
    const auto* publication = static_cast<const PostedPayload*>(Platform::CurrentPayload().get());
    if (!publication || publication->callId != callId) return false;
    callback->Invoke(&publication->param, *publication->topic);
    return true;
}

long CDispatcher::SetTimer(Platform::HWND window, double seconds) {
    // Whole milliseconds, truncated; nonsense periods fire at once, huge ones in ~31 years.
    double ms = std::isfinite(seconds) && seconds > 0 ? std::trunc(std::min(seconds, 1e9) * 1000.0) : 0.0;
    const Timer timer{Clock::now() + std::chrono::milliseconds(static_cast<long long>(ms)), window,
                      ++impl_->subscriptionCounter};
    bool first;
    {
        std::lock_guard<std::mutex> lock(impl_->timerLock);
        auto& timers = impl_->timers;
        // Before the first timer due no earlier, searched from the back: a new timer is
        // mostly the latest, and thousands may be pending (one per changed quote tile).
        auto at = timers.end();
        while (at != timers.begin() && !(std::prev(at)->due < timer.due)) --at;
        first = at == timers.begin();
        timers.insert(at, timer);
    }
    if (first) impl_->timerChanged.notify_all();
    return timer.id;
}

bool CDispatcher::KillTimer(long id) {
    std::lock_guard<std::mutex> lock(impl_->timerLock);
    auto& timers = impl_->timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.id == id; });
    if (it == timers.end()) return false;
    timers.erase(it);
    return true;
}

long CDispatcher::NextNodeId() { return ++impl_->nodeCounter; }

std::size_t CDispatcher::SubscriptionCount() const {
    std::lock_guard<std::mutex> lock(impl_->subscriptionLock);
    return impl_->subscriptions.size();
}

bool CDispatcher::HasSubscription(long id) const {
    std::lock_guard<std::mutex> lock(impl_->subscriptionLock);
    return impl_->subscriptions.count(id) > 0;
}

std::size_t CDispatcher::TimerCount() const {
    std::lock_guard<std::mutex> lock(impl_->timerLock);
    return impl_->timers.size();
}

bool CDispatcher::HasAgentName(Platform::HWND window) const {
    std::lock_guard<std::mutex> lock(impl_->nameLock);
    return impl_->names.count(window) > 0;
}

long CDispatcher::LivePayloadCount() const {
    return impl_->callCounter.load() - kCallCounterStart - g_releasedPayloads.load();
}

}  // namespace Dispatcher
