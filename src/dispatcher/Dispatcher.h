// The process-wide publish/subscribe hub: subscriptions indexed by their items, posted
// and sent deliveries to agent windows, one-shot timers fired by a thread of its own,
// and the id counters. Agents (DispatcherAgent.h) are its only direct users.
#pragma once

#include <array>
#include <boost/smart_ptr/intrusive_ref_counter.hpp>
#include <boost/smart_ptr/local_shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datatype/VxParam.h"
#include "dispatcher/Topic.h"
#include "platform/MessageCore.h"

namespace Dispatcher {

class SubCallbackBase;
class CDispatcher;

// The receiving end of an agent's subscription on the agent's thread. A publication
// posted to it from that thread, and to no one else, keeps a share of it and is handed
// to it straight from the message loop, past the window procedure. Shared without
// atomic operations: made, shared, called and released on that thread alone.
class CSubscriber : public boost::intrusive_ref_counter<CSubscriber, boost::thread_unsafe_counter> {
public:
    virtual ~CSubscriber() = default;
    // Runs one posted delivery.
    virtual void Receive(const VxDataType::CVxParam* param, const CTopic& topic) = 0;
};

namespace detail {
struct Subscription;

// Where a delivery of one subscription goes, copied out of the subscription table so
// that it is used without the table's lock.
struct Receiver {
    long id;
    Platform::PostTarget target;
};
}  // namespace detail

// Window messages from the dispatcher to agent windows.
// Posted: wParam = subscription or timer id, lParam = call id (0 for a timer); the
// message's payload is the publication.
constexpr Platform::UINT WM_DISPATCH_POSTED = 0x9D82;
// Sent: wParam = subscription id, lParam = address of a SentDelivery on the sender's stack.
constexpr Platform::UINT WM_DISPATCH_SENT = 0x9D83;

struct SentDelivery {
    const CTopic* topic;
    const VxDataType::CVxParam* param;
};

// The topics one agent published lately, each kept stamped with ("_AgentName", the
// agent's name, 0) and with the subscriptions it reached. Publishing a topic again
// copies nothing, and matches nothing while no subscription was made or removed
// meanwhile; a topic that reaches nobody is never copied. A topic of the revision last
// published with an entry is known without a look at its items. Used on the agent's
// thread alone, so what an entry remembers is read there without a lock.
class CStampCache {
public:
    explicit CStampCache(const std::string& agentName);
    const Item& Stamp() const { return stamp_; }
    std::uint64_t StampHash() const { return stampHash_; }

private:
    friend class CDispatcher;
    struct Entry {
        std::uint64_t fingerprint = 0;
        std::uint64_t revision = 0;  // of the published topic the entry was last found for
        // Stamped; null for an unused entry. Shared without atomic operations with the
        // publications whose deliveries all run on this thread.
        boost::local_shared_ptr<const CTopic> topic;
        // The same items shared with the publications that reach another thread, made at
        // the first of them: later ones take a share of it and copy nothing.
        std::shared_ptr<const CTopic> sharedTopic;
        // What the topic reached with `target` and `chain` while the dispatcher's
        // subscriptions were at `generation` (0: nothing remembered).
        std::uint64_t generation = 0;
        std::string target;
        long chain = 0;
        std::vector<detail::Receiver> reached;
        // The one receiver's subscriber when the topic reaches one subscription only, of
        // an agent; null otherwise. Valid while `generation` holds (the subscriber lives
        // at least until its subscription is removed), and used only on its thread.
        CSubscriber* direct = nullptr;
    };
    // The entry with that fingerprint whose stamped topic `same` accepts, or null.
    template <class Same>
    Entry* Find(std::uint64_t fingerprint, Same same) {
        for (Entry& entry : entries_) {
            if (entry.topic && entry.fingerprint == fingerprint && same(*entry.topic)) return &entry;
        }
        return nullptr;
    }
    // The entry last found for a topic of that revision, or null.
    Entry* Find(std::uint64_t revision) {
        for (Entry& entry : entries_) {
            if (entry.revision == revision && entry.topic) return &entry;
        }
        return nullptr;
    }
    // A new entry for the topic, in place of the oldest.
    Entry& Add(const CTopic& topic, std::uint64_t fingerprint);

    Item stamp_;
    std::uint64_t stampHash_;
    std::array<Entry, 16> entries_;
    std::size_t next_ = 0;
};

class CDispatcher {
public:
    // The instance, created with its timer thread on the first call; it lives until exit.
    static CDispatcher* GetInstance();

    void RegisterAgent(Platform::HWND window, const std::string& name);
    bool UnregisterAgent(Platform::HWND window);

    // Mode 0: an ordinary subscription; -1: take over every free subscription with an
    // equal topic; any other value: take over that subscription when it is free. An
    // agent names its subscriber, which must live until the subscription is removed;
    // deliveries without one go to the window procedure.
    long Subscribe(const CTopic& topic, Platform::HWND window, long takeOverMode, CSubscriber* subscriber = nullptr);
    bool Unsubscribe(long id);

    // Posts one delivery to every matching subscription (only those of the agent named
    // `target` when it is not empty; only those taken over by `chain` when it is not 0).
    // The parameter is moved into the publication when at least one delivery was
    // posted, and left with the caller otherwise. Returns the number posted.
    long Post(const CTopic& topic, VxDataType::CVxParam& param, const std::string& target, long chain);
    // Delivers at once to every matching subscription; returns how many windows answered.
    long Send(const CTopic& topic, const VxDataType::CVxParam& param, const std::string& target, long chain);
    // The same for an agent: the topic is published with the cache's stamp in place of
    // any "_AgentName" item, and the cache keeps it and what it reached.
    long Post(const CTopic& topic, CStampCache& stamps, VxDataType::CVxParam& param, const std::string& target,
              long chain);
    long Send(const CTopic& topic, CStampCache& stamps, const VxDataType::CVxParam& param,
              const std::string& target, long chain);
    // Whether a publication of the topic by that agent would reach some subscription.
    bool Reaches(const CTopic& topic, CStampCache& stamps, const std::string& target, long chain);
    // Runs the posted delivery `callId` whose message is being dispatched on this thread.
    // False, with nothing run, when that message carries no such publication.
    bool Deliver(long callId, SubCallbackBase* callback);

    // One-shot timer: WM_DISPATCH_POSTED with lParam 0 to the window once `seconds` have
    // passed. Ids come from the subscription sequence.
    long SetTimer(Platform::HWND window, double seconds);
    bool KillTimer(long id);

    long NextNodeId();

    // Read-only views of the tables.
    std::size_t SubscriptionCount() const;
    bool HasSubscription(long id) const;
    std::size_t TimerCount() const;
    bool HasAgentName(Platform::HWND window) const;
    // The windows of the agents of that name (the "_AgentName" of what they publish).
    std::vector<Platform::HWND> AgentWindows(const std::string& name) const;
    // Publications still owned by some queued or running delivery.
    long LivePayloadCount() const;

    CDispatcher(const CDispatcher&) = delete;
    CDispatcher& operator=(const CDispatcher&) = delete;

private:
    CDispatcher();
    ~CDispatcher();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Dispatcher
