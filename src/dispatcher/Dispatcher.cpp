// Dispatcher tables and deliveries: the subscription index, take-over chains, posted
// publications shared by their queued deliveries, sends, the agents' stamped topics
// with what they reached, and the timer thread.
#include "dispatcher/Dispatcher.h"

#include <algorithm>
#include <atomic>
#include <boost/container/small_vector.hpp>
#include <boost/smart_ptr/intrusive_ptr.hpp>
#include <boost/smart_ptr/make_local_shared.hpp>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>

#include "dispatcher/SubCallback.h"
#include "platform/SpareBlocks.h"

namespace Dispatcher {

namespace detail {

struct Subscription {
    CTopic topic;
    long id = 0;
    long takenOverBy = 0;
    Platform::HWND window = 0;
    Platform::PostTarget target;  // the window, looked up once for the posts
    CSubscriber* subscriber = nullptr;  // an agent's, or null
    std::string agentName;
    std::set<long> takenOver;
};

}  // namespace detail

namespace {

using Clock = std::chrono::steady_clock;
using detail::Subscription;

constexpr long kCallCounterStart = 20000;
// Each thread that posts numbers its publications in a range of its own.
constexpr long kCallIdsPerThread = 1L << 40;

// The publications one thread made and released. Only that thread writes its record, a
// plain load and store that no other thread's post waits on; LivePayloadCount adds them
// all up. Records stay for the life of the process: a publication may be released at
// any time, even while a thread ends.
struct PublicationCounts {
    std::atomic<long> made{0};
    std::atomic<long> released{0};
    long firstCallId = 0;
};

std::mutex g_countsLock;
std::vector<PublicationCounts*>* const g_counts = new std::vector<PublicationCounts*>;
thread_local PublicationCounts* t_counts = nullptr;

[[gnu::noinline]] PublicationCounts& AddThreadCounts() {
    std::lock_guard<std::mutex> lock(g_countsLock);
    auto* counts = new PublicationCounts;
    counts->firstCallId = kCallCounterStart + 1 + static_cast<long>(g_counts->size()) * kCallIdsPerThread;
    g_counts->push_back(counts);
    t_counts = counts;
    return *counts;
}

PublicationCounts& Counts() { return t_counts ? *t_counts : AddThreadCounts(); }

// Counts one more on a count that only the calling thread writes.
void AddOne(std::atomic<long>& count) {
    count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// The call id of a new publication counted in `counts`, the calling thread's record.
long NextCallId(PublicationCounts& counts) {
    const long made = counts.made.load(std::memory_order_relaxed);
    counts.made.store(made + 1, std::memory_order_relaxed);
    return counts.firstCallId + made;
}

// One posted publication. Every queued delivery holds a share of it (the message
// core's payload), so it lives exactly as long as some delivery may still run.
struct Publication {
    Publication(long id, const CTopic& t) : callId(id), topic(t) {}
    Publication(const Publication&) = delete;
    Publication& operator=(const Publication&) = delete;

    long callId;
    VxDataType::CVxParam param;
    const CTopic& topic;  // kept by the publication's own share of it
};

// A publication whose deliveries all run on the thread that posted it: it and its
// topic are shared without atomic operations, and it is released on that thread, in
// the record it was counted in.
struct LocalPublication : Platform::LocalPayload, Publication {
    LocalPublication(PublicationCounts& c, boost::local_shared_ptr<const CTopic> t, bool receivesItsMessage = false)
        : Platform::LocalPayload(receivesItsMessage), Publication(NextCallId(c), *t), counts(c), keep(std::move(t)) {}
    ~LocalPublication() override { AddOne(counts.released); }
    static void* operator new(std::size_t size) { return Platform::TakeBlock(size); }
    static void operator delete(void* block, std::size_t size) { Platform::GiveBlock(block, size); }

    PublicationCounts& counts;
    boost::local_shared_ptr<const CTopic> keep;
};

// A local publication with one delivery, to an agent's subscriber: the message loop
// hands it to the subscriber without a look at the window procedure or the agent's
// table.
struct DirectPublication final : LocalPublication {
    DirectPublication(PublicationCounts& c, boost::local_shared_ptr<const CTopic> t, CSubscriber* to)
        : LocalPublication(c, std::move(t), true), receiver(to) {}
    void Receive(const Platform::MSG&) override { receiver->Receive(&param, topic); }

    const boost::intrusive_ptr<CSubscriber> receiver;
};

// A publication with a delivery to another thread, released in the record of the
// thread that lets it go last.
struct SharedPublication final : Publication {
    explicit SharedPublication(std::shared_ptr<const CTopic> t)
        : Publication(NextCallId(Counts()), *t), keep(std::move(t)) {}
    ~SharedPublication() { AddOne(Counts().released); }

    std::shared_ptr<const CTopic> keep;
};

long IdOf(const Subscription* s) { return s->id; }
long IdOf(const detail::Receiver& r) { return r.id; }
const Platform::PostTarget& TargetOf(const Subscription* s) { return s->target; }
const Platform::PostTarget& TargetOf(const detail::Receiver& r) { return r.target; }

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

// A hash of an item's number, key and value, a word at a time (items are short).
class ItemHash {
public:
    explicit ItemHash(const Item& item) {
        Mix(static_cast<unsigned>(item.number));
        Mix(item.key);
        Mix(item.value);
        hash_ ^= hash_ >> 31;
        hash_ *= 0x9E3779B97F4A7C15ull;
        hash_ ^= hash_ >> 29;
    }
    std::uint64_t value() const { return hash_; }

private:
    void Mix(std::uint64_t word) { hash_ = (hash_ ^ word) * 0x100000001b3ull; }
    void Mix(const std::string& text) {
        std::size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            Mix(word);
        }
        std::uint64_t tail = text.size();
        for (; i < text.size(); ++i) tail = tail << 8 | static_cast<unsigned char>(text[i]);
        Mix(tail);
    }
    std::uint64_t hash_ = 14695981039346656037ull;
};

// The items a publication is matched with, in item order: the published items, with
// the publisher's stamp in place of any item of the stamp's key. A cheap fingerprint of
// the published items apart from that key finds the publisher's stamped copy; the
// items' hashes, which the matching needs, are worked out only when it runs.
class ItemView {
public:
    struct Entry {
        const Item* item;
        std::uint64_t hash;  // 0 until Hash()
    };
    ItemView(const CTopic& topic, const Item* stamp, std::uint64_t stampHash) {
        bool placed = stamp == nullptr;
        for (const Item& item : topic.items()) {
            if (stamp && item.key == stamp->key) continue;
            if (!placed && !(item < *stamp)) {
                items_.push_back({stamp, stampHash});
                placed = true;
            }
            items_.push_back({&item, 0});
            // Sizes, the number and the value's ends: ids of instruments differ there.
            const std::string& v = item.value;
            const std::uint64_t ends =
                v.empty() ? 0 : static_cast<unsigned char>(v.front()) << 8 | static_cast<unsigned char>(v.back());
            const std::uint64_t word = static_cast<std::uint64_t>(static_cast<unsigned>(item.number)) << 32 ^
                                       item.key.size() << 24 ^ v.size() << 16 ^ ends;
            fingerprint_ = (fingerprint_ ^ word) * 0x100000001b3ull;
        }
        if (!placed) items_.push_back({stamp, stampHash});
    }
    void Hash() {
        for (Entry& entry : items_)
            if (entry.hash == 0) entry.hash = ItemHash(*entry.item).value();
    }
    // Whether `test` holds for the hash of some item; items are hashed only until it does.
    template <class Test>
    bool AnyHash(Test test) {
        for (Entry& entry : items_) {
            if (entry.hash == 0) entry.hash = ItemHash(*entry.item).value();
            if (test(entry.hash)) return true;
        }
        return false;
    }
    using Iterator = const Entry*;
    Iterator begin() const { return items_.data(); }
    Iterator end() const { return items_.data() + items_.size(); }
    std::uint64_t Fingerprint() const { return fingerprint_; }
    // Whether the topic holds exactly these items (a stamped topic the view was made for).
    bool SameItems(const CTopic& topic) const {
        if (topic.size() != items_.size()) return false;
        auto it = topic.items().begin();
        for (const Entry& entry : items_) {
            if (*it++ != *entry.item) return false;
        }
        return true;
    }

private:
    boost::container::small_vector<Entry, 12> items_;
    std::uint64_t fingerprint_ = 14695981039346656037ull;
};

}  // namespace

CStampCache::CStampCache(const std::string& agentName)
    : stamp_("_AgentName", agentName, 0), stampHash_(ItemHash(stamp_).value()) {}

CStampCache::Entry& CStampCache::Add(const CTopic& topic, std::uint64_t fingerprint) {
    Entry& entry = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    entry.fingerprint = fingerprint;
    entry.revision = topic.Revision();
    entry.topic = boost::make_local_shared<const CTopic>(topic.CopyWithItem(stamp_.key, stamp_.value));
    entry.sharedTopic.reset();
    entry.generation = 0;
    entry.reached.clear();
    entry.direct = nullptr;
    return entry;
}

struct CDispatcher::Impl {
    std::atomic<long> subscriptionCounter{10000};
    std::atomic<long> nodeCounter{30000};

    mutable std::mutex subscriptionLock;  // subscriptions, index, generation and the matching scratch
    std::map<long, Subscription> subscriptions;
    IndexNode index;
    // Moves on, under the lock, whenever a subscription is made or removed: what an
    // agent's stamped topic remembers having reached holds while it stays the same, and
    // the agent reads it without the lock.
    std::atomic<std::uint64_t> generation{1};
    std::vector<Subscription*> reached;
    // The hashes of the index root's items (how many items have each): an item of a
    // publication that is not among them starts no subscription's path, so most items
    // of a publication reaching nobody are passed over without a search of the root.
    std::unordered_map<std::uint64_t, int> rootHashes;
    // The same counted by the hashes' top bits, so that most items absent from the root
    // are known to be without a search of the map.
    static constexpr int kRootFilterBits = 10;
    std::array<int, std::size_t{1} << kRootFilterBits> rootFilter{};
    static std::size_t RootFilterSlot(std::uint64_t hash) { return static_cast<std::size_t>(hash >> (64 - kRootFilterBits)); }
    bool MayStartAPath(std::uint64_t hash) const {
        return rootFilter[RootFilterSlot(hash)] != 0 && rootHashes.count(hash) != 0;
    }

    mutable std::mutex nameLock;
    std::map<Platform::HWND, std::string> names;

    mutable std::mutex timerLock;
    std::list<Timer> timers;  // ascending due; the newest first among equal dues
    std::condition_variable timerChanged;
    bool stopping = false;
    std::thread timerThread;

    void Index(Subscription& s);
    void Unindex(const Subscription& s);
    // Appends every subscription the items reach to `out`, in index order.
    void Match(const IndexNode& node, ItemView::Iterator from, ItemView::Iterator end, const std::string& target,
               long chain, std::vector<Subscription*>& out) const;
    // What an agent's topic reaches: remembered by its stamp-cache entry, or matched (and
    // then remembered when the topic has an entry or reaches someone). Null when it
    // reaches nobody. Takes the subscription lock only to match.
    CStampCache::Entry* Reach(const CTopic& topic, CStampCache& stamps, const std::string& target, long chain);
    // Whether the entry remembers what a publication with `target` and `chain` reaches now.
    // The cache is the agent's own, and the generation moves on under the lock before any
    // other thread's subscription change is done: this is known without the lock (a change
    // made meanwhile comes after the publication).
    bool Remembers(const CStampCache::Entry& entry, const std::string& target, long chain) const {
        return entry.generation == generation.load(std::memory_order_acquire) && entry.chain == chain &&
               entry.target == target;
    }
    // Reach for a topic whose entry, if any (`entry`), remembers nothing that holds.
    CStampCache::Entry* ReachAnew(const CTopic& topic, CStampCache& stamps, const std::string& target, long chain,
                                  CStampCache::Entry* entry);
    void TimerLoop();
};

void CDispatcher::Impl::Index(Subscription& s) {
    IndexNode* node = &index;
    for (const Item& item : s.topic.items()) {
        auto& child = node->children[item];
        if (!child) {
            child = std::make_unique<IndexNode>();
            if (node == &index) {
                const std::uint64_t hash = ItemHash(item).value();
                ++rootHashes[hash];
                ++rootFilter[RootFilterSlot(hash)];
            }
        }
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
        if (depth == 1) {
            const std::uint64_t hash = ItemHash(*item).value();
            --rootFilter[RootFilterSlot(hash)];
            auto root = rootHashes.find(hash);
            if (--root->second == 0) rootHashes.erase(root);
        }
    }
}

// Every subscription whose topic is a subset of the items [from, end), exactly once:
// depth first over the index, in item order.
void CDispatcher::Impl::Match(const IndexNode& node, ItemView::Iterator from, ItemView::Iterator end,
                              const std::string& target, long chain, std::vector<Subscription*>& out) const {
    if (node.children.empty()) return;
    for (auto it = from; it != end; ++it) {
        if (&node == &index && !MayStartAPath(it->hash)) continue;
        auto found = node.children.find(*it->item);
        if (found == node.children.end()) continue;
        const IndexNode& child = *found->second;
        for (const auto& entry : child.subscribers) {
            Subscription* s = entry.second;
            if (s->takenOverBy == chain && (target.empty() || s->agentName == target)) out.push_back(s);
        }
        Match(child, std::next(it), end, target, chain, out);
    }
}

// Inline: it runs for every publication of an agent, and mostly finds what it needs at once.
[[gnu::always_inline]] inline CStampCache::Entry* CDispatcher::Impl::Reach(const CTopic& topic, CStampCache& stamps,
                                                                          const std::string& target, long chain) {
    CStampCache::Entry* entry = stamps.Find(topic.Revision());
    if (entry && Remembers(*entry, target, chain)) return entry->reached.empty() ? nullptr : entry;
    return ReachAnew(topic, stamps, target, chain, entry);
}

CStampCache::Entry* CDispatcher::Impl::ReachAnew(const CTopic& topic, CStampCache& stamps, const std::string& target,
                                                long chain, CStampCache::Entry* entry) {
    ItemView view(topic, &stamps.Stamp(), stamps.StampHash());
    if (!entry) {
        entry = stamps.Find(view.Fingerprint(), [&view](const CTopic& stamped) { return view.SameItems(stamped); });
        if (entry) {
            entry->revision = topic.Revision();
            if (Remembers(*entry, target, chain)) return entry->reached.empty() ? nullptr : entry;
        }
    }
    std::lock_guard<std::mutex> lock(subscriptionLock);
    // None of the items starts a subscription's path: the topic reaches nobody, known
    // without a match (the ticks of instruments nobody watches).
    if (!view.AnyHash([this](std::uint64_t hash) { return MayStartAPath(hash); })) return nullptr;
    view.Hash();
    reached.clear();
    Match(index, view.begin(), view.end(), target, chain, reached);
    if (reached.empty() && !entry) return nullptr;
    if (!entry) entry = &stamps.Add(topic, view.Fingerprint());
    entry->generation = generation.load(std::memory_order_relaxed);
    entry->chain = chain;
    entry->target = target;
    entry->reached.clear();
    for (const Subscription* s : reached) entry->reached.push_back(detail::Receiver{s->id, s->target});
    entry->direct = reached.size() == 1 ? reached.front()->subscriber : nullptr;
    return entry->reached.empty() ? nullptr : entry;
}

namespace {

bool PostOne(const Platform::PostTarget& target, long id, long callId, const Platform::LocalShare& share) {
    return Platform::PostLocalMessage(target, WM_DISPATCH_POSTED, static_cast<Platform::WPARAM>(id), callId, share);
}

bool PostOne(const Platform::PostTarget& target, long id, long callId, const Platform::Payload& share) {
    return Platform::PostMessage(target, WM_DISPATCH_POSTED, static_cast<Platform::WPARAM>(id), callId, share);
}

// Posts one delivery of the publication to each receiver, each with a share of it; the
// parameter goes back to the caller when nothing was posted.
template <class Receivers, class Share>
long PostEach(const Receivers& to, const Share& share, Publication& publication, VxDataType::CVxParam& param) {
    publication.param.swap(param);
    long count = 0;
    for (const auto& receiver : to) {
        if (PostOne(TargetOf(receiver), IdOf(receiver), publication.callId, share)) ++count;
    }
    if (count == 0) publication.param.swap(param);
    return count;
}

// One publication shared by a delivery to each receiver: a local one when every
// receiver is a window of this thread, a shared one otherwise. `localTopic()` and
// `sharedTopic()` give it its share of the topic.
template <class Receivers, class LocalTopic, class SharedTopic>
long PostTo(const Receivers& to, VxDataType::CVxParam& param, LocalTopic localTopic, SharedTopic sharedTopic) {
    const bool here = std::all_of(to.begin(), to.end(),
                                  [](const auto& receiver) { return TargetOf(receiver).IsOnThisThread(); });
    if (here) {
        auto* publication = new LocalPublication(Counts(), localTopic());
        const Platform::LocalShare share(publication);
        return PostEach(to, share, *publication, param);
    }
    const Platform::Payload share =
        std::allocate_shared<SharedPublication>(Platform::SpareAllocator<SharedPublication>(), sharedTopic());
    return PostEach(to, share, *static_cast<SharedPublication*>(share.get()), param);
}

}  // namespace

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

long CDispatcher::Subscribe(const CTopic& topic, Platform::HWND window, long takeOverMode, CSubscriber* subscriber) {
    const long id = ++impl_->subscriptionCounter;
    std::lock_guard<std::mutex> lock(impl_->subscriptionLock);
    ++impl_->generation;
    Subscription& s = impl_->subscriptions[id];
    s.topic = topic;
    s.id = id;
    s.window = window;
    s.target = Platform::FindPostTarget(window);
    s.subscriber = subscriber;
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
    ++impl_->generation;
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

long CDispatcher::Post(const CTopic& topic, VxDataType::CVxParam& param, const std::string& target, long chain) {
    ItemView view(topic, nullptr, 0);
    view.Hash();
    std::lock_guard<std::mutex> lock(impl_->subscriptionLock);
    impl_->reached.clear();
    impl_->Match(impl_->index, view.begin(), view.end(), target, chain, impl_->reached);
    if (impl_->reached.empty()) return 0;
    return PostTo(
        impl_->reached, param, [&topic] { return boost::make_local_shared<const CTopic>(topic); },
        [&topic] { return std::make_shared<const CTopic>(topic); });
}

long CDispatcher::Post(const CTopic& topic, CStampCache& stamps, VxDataType::CVxParam& param,
                       const std::string& target, long chain) {
    CStampCache::Entry* entry = impl_->Reach(topic, stamps, target, chain);
    if (!entry) return 0;
    const detail::Receiver& receiver = entry->reached.front();
    if (entry->direct && receiver.target.IsOnThisThread()) {
        // The one delivery to an agent's subscriber on this thread.
        auto* publication = new DirectPublication(Counts(), entry->topic, entry->direct);
        Platform::LocalShare share(publication);
        publication->param.swap(param);
        if (Platform::PostLocalMessage(receiver.target, WM_DISPATCH_POSTED, static_cast<Platform::WPARAM>(receiver.id),
                                       publication->callId, std::move(share)))
            return 1;
        publication->param.swap(param);  // back to the caller; the publication goes with `share`
        return 0;
    }
    return PostTo(entry->reached, param, [entry] { return entry->topic; },
                  [entry] {
                      if (!entry->sharedTopic) entry->sharedTopic = std::make_shared<const CTopic>(*entry->topic);
                      return entry->sharedTopic;
                  });
}

namespace {

// The receivers of a send, taken under the subscription lock and called after it.
using Receivers = boost::container::small_vector<std::pair<long, Platform::HWND>, 8>;

long SendTo(const Receivers& receivers, const CTopic& topic, const VxDataType::CVxParam& param) {
    SentDelivery delivery{&topic, &param};
    long count = 0;
    for (const auto& r : receivers) {
        if (Platform::SendMessage(r.second, WM_DISPATCH_SENT, static_cast<Platform::WPARAM>(r.first),
                                  reinterpret_cast<Platform::LPARAM>(&delivery)) != 0)
            ++count;
    }
    return count;
}

}  // namespace

long CDispatcher::Send(const CTopic& topic, const VxDataType::CVxParam& param, const std::string& target, long chain) {
    ItemView view(topic, nullptr, 0);
    view.Hash();
    Receivers receivers;
    {
        std::lock_guard<std::mutex> lock(impl_->subscriptionLock);
        impl_->reached.clear();
        impl_->Match(impl_->index, view.begin(), view.end(), target, chain, impl_->reached);
        for (const Subscription* s : impl_->reached) receivers.emplace_back(s->id, s->window);
    }
    return SendTo(receivers, topic, param);
}

long CDispatcher::Send(const CTopic& topic, CStampCache& stamps, const VxDataType::CVxParam& param,
                       const std::string& target, long chain) {
    const CStampCache::Entry* entry = impl_->Reach(topic, stamps, target, chain);
    if (!entry) return 0;
    Receivers receivers;
    for (const detail::Receiver& r : entry->reached) receivers.emplace_back(r.id, r.target.hwnd());
    // Held: a receiver's own publications may replace the entry.
    const boost::local_shared_ptr<const CTopic> stamped = entry->topic;
    return SendTo(receivers, *stamped, param);
}

bool CDispatcher::Reaches(const CTopic& topic, CStampCache& stamps, const std::string& target, long chain) {
    return impl_->Reach(topic, stamps, target, chain) != nullptr;
}

bool CDispatcher::Deliver(long callId, SubCallbackBase* callback) {
    // Only the dispatcher posts WM_DISPATCH_POSTED with a payload: a local publication
    // or a shared one.
    const Publication* publication;
    if (const Platform::LocalPayload* local = Platform::CurrentLocalPayload())
        publication = static_cast<const LocalPublication*>(local);
    else
        publication = static_cast<const SharedPublication*>(Platform::CurrentPayload().get());
    if (!publication || publication->callId != callId) return false;
    callback->Invoke(&publication->param, publication->topic);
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

std::vector<Platform::HWND> CDispatcher::AgentWindows(const std::string& name) const {
    std::vector<Platform::HWND> windows;
    std::lock_guard<std::mutex> lock(impl_->nameLock);
    for (const auto& [window, agent] : impl_->names)
        if (agent == name) windows.push_back(window);
    return windows;
}

long CDispatcher::LivePayloadCount() const {
    std::lock_guard<std::mutex> lock(g_countsLock);
    long live = 0;
    for (const PublicationCounts* counts : *g_counts)
        live += counts->made.load(std::memory_order_relaxed) - counts->released.load(std::memory_order_relaxed);
    return live;
}

}  // namespace Dispatcher
