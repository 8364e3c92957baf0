// The process-wide publish/subscribe hub: subscriptions indexed by their items, posted
// and sent deliveries to agent windows, one-shot timers fired by a thread of its own,
// and the id counters. Agents (DispatcherAgent.h) are its only direct users.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "datatype/VxParam.h"
#include "dispatcher/Topic.h"
#include "platform/MessageCore.h"

namespace Dispatcher {

class SubCallbackBase;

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

class CDispatcher {
public:
    // The instance, created with its timer thread on the first call; it lives until exit.
    static CDispatcher* GetInstance();

    void RegisterAgent(Platform::HWND window, const std::string& name);
    bool UnregisterAgent(Platform::HWND window);

    // Mode 0: an ordinary subscription; -1: take over every free subscription with an
    // equal topic; any other value: take over that subscription when it is free.
    long Subscribe(const CTopic& topic, Platform::HWND window, long takeOverMode);
    bool Unsubscribe(long id);

    // Posts one delivery to every matching subscription (only those of the agent named
    // `target` when it is not empty; only those taken over by `chain` when it is not 0).
    // The parameter is moved into the publication when at least one delivery was
    // posted, and left with the caller otherwise. Returns the number posted.
    long Post(CTopic topic, VxDataType::CVxParam& param, const std::string& target, long chain);
    // The same with a topic that the deliveries share with the caller (it is never
    // changed again).
    long Post(std::shared_ptr<const CTopic> topic, VxDataType::CVxParam& param, const std::string& target,
              long chain);
    // Delivers at once to every matching subscription; returns how many windows answered.
    long Send(const CTopic& topic, const VxDataType::CVxParam& param, const std::string& target, long chain);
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
