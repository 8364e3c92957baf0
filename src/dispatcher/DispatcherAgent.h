// Agents: named endpoints of the dispatcher bound to a window. An agent subscribes with
// typed callbacks, publishes and sends topics stamped with its name, and owns one-shot
// timers; deliveries arrive as window messages, so callbacks run on the window's thread.
#pragma once

#include <boost/smart_ptr/intrusive_ptr.hpp>
#include <boost/smart_ptr/local_shared_ptr.hpp>
#include <boost/smart_ptr/make_local_shared.hpp>
#include <map>
#include <memory>
#include <string>

#include "dispatcher/Dispatcher.h"
#include "dispatcher/SubCallback.h"

namespace Dispatcher {

class CDispatcherAgent {
public:
    // `window` is the owner's window-handle member, read whenever a handle is needed.
    CDispatcherAgent(Platform::HWND* window, const std::string& name);
    // Removes every subscription and timer of the agent and its name. Safe inside one of
    // the agent's own deliveries: the running callback lives until it returns and the
    // delivery touches nothing of the agent afterwards.
    virtual ~CDispatcherAgent();

    // The owner's window procedure passes every message here first; true when handled.
    bool ProcessAgentMessage(Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam,
                             Platform::LRESULT& result);

    // remaining: deliveries to run, -1 for unlimited. takeOverMode as CDispatcher::Subscribe.
    template <class F>
    long Subscribe(const CTopic& topic, const boost::function<F>& function, long remaining = -1,
                   long takeOverMode = 0) {
        return AddSubscription(topic, boost::make_local_shared<SubCallback<boost::function<F>>>(function), remaining,
                               takeOverMode);
    }
    bool Unsubscribe(long id);
    // Calls `function` once, on this agent's thread, after `seconds`; the window must exist.
    long SetTimer(const boost::function<void()>& function, double seconds);
    // After KillTimer the callback never runs, even when its message is already queued.
    bool KillTimer(long id);

    // Both stamp the topic with ("_AgentName", this agent's name, 0). The agent keeps
    // the topics it published lately with what they reached (see CStampCache), so a
    // caller may publish one topic object again and again with other items.
    long Post(const CTopic& topic, VxDataType::CVxParam param = VxDataType::CVxParam(),
              const std::string& target = std::string(), long chain = 0);
    long Send(const CTopic& topic, const VxDataType::CVxParam& param = VxDataType::CVxParam(),
              const std::string& target = std::string(), long chain = 0);
    // Whether a publication of the topic would reach some subscription: a publisher
    // whose parameter is costly to make asks first.
    bool Reaches(const CTopic& topic, const std::string& target = std::string(), long chain = 0);

    const std::string& GetAgentName() const { return name_; }
    Platform::HWND GetAgentWindow() const { return *window_; }
    // True while a delivery to this agent is running (owners defer their own
    // destruction on it).
    bool IsDelivering() const { return life_->depth > 0; }

    CDispatcherAgent(const CDispatcherAgent&) = delete;
    CDispatcherAgent& operator=(const CDispatcherAgent&) = delete;

private:
    // Outlives the agent while a delivery to it runs.
    struct Life {
        int depth = 0;
        bool destroyed = false;
    };
    // One subscription or timer. An agent and its entries are used on its window's
    // thread only, so what the table shares with queued and running deliveries is
    // counted without atomic operations. A dropped entry is no longer alive and runs
    // nothing, however many deliveries to it are still queued.
    struct Entry final : CSubscriber {
        Entry(CDispatcherAgent& a, long r, boost::local_shared_ptr<SubCallbackBase> c)
            : agent(&a), remaining(r), callback(std::move(c)), life(a.life_) {}
        void Receive(const VxDataType::CVxParam* param, const CTopic& topic) override;

        CDispatcherAgent* agent;  // while alive
        long id = 0;
        long remaining;
        bool alive = true;
        boost::local_shared_ptr<SubCallbackBase> callback;  // shared with a delivery that runs it
        boost::local_shared_ptr<Life> life;
    };

    long AddSubscription(const CTopic& topic, boost::local_shared_ptr<SubCallbackBase> callback, long remaining,
                         long takeOverMode);
    void Register();
    // Runs one delivery of the entry, which the caller keeps; `run` invokes the callback
    // and tells whether it ran.
    template <class Run>
    static void RunEntry(Entry& entry, Run run);
    // Runs one delivery of entry `id`, if the agent has it.
    template <class Run>
    void RunEntry(long id, Run run);
    // Takes the entry out of the table: it runs nothing more and lets go of its callback.
    // Returns it (null when there is none) for the caller to let go of last.
    boost::intrusive_ptr<Entry> DropEntry(long id);
    Platform::LRESULT OnPosted(long id, long callId);
    Platform::LRESULT OnSent(long id, const SentDelivery* delivery);
    Platform::HWND* window_;
    Platform::HWND agentId_ = 0;
    std::map<long, boost::intrusive_ptr<Entry>> entries_;
    std::string name_;
    CDispatcher* dispatcher_;
    boost::local_shared_ptr<Life> life_;
    CStampCache stamps_;
};

// An agent with a hidden window of its own, for components that have no window.
class CDispatcherAgentWindow : public CDispatcherAgent {
public:
    explicit CDispatcherAgentWindow(const std::string& name);
    ~CDispatcherAgentWindow() override;

private:
    Platform::HWND hwnd_ = 0;
};

}  // namespace Dispatcher
