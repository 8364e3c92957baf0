// Agent registration, the entry table of subscriptions and timers, and the handling of
// posted and sent deliveries.
#include "dispatcher/DispatcherAgent.h"

namespace Dispatcher {
namespace {

const VxDataType::CVxParam kNoParam;
const CTopic kNoTopic;

}  // namespace

CDispatcherAgent::CDispatcherAgent(Platform::HWND* window, const std::string& name)
    : window_(window), name_(name), dispatcher_(CDispatcher::GetInstance()),
      life_(boost::make_local_shared<Life>()), stamps_(name) {}

CDispatcherAgent::~CDispatcherAgent() {
    life_->destroyed = true;
    for (const auto& entry : entries_) {
        if (!dispatcher_->Unsubscribe(entry.first)) dispatcher_->KillTimer(entry.first);
    }
    entries_.clear();
    if (agentId_ != 0) dispatcher_->UnregisterAgent(agentId_);
}

void CDispatcherAgent::Register() {
    if (agentId_ != 0 || *window_ == 0) return;
    agentId_ = *window_;
    dispatcher_->RegisterAgent(agentId_, name_);
}

bool CDispatcherAgent::ProcessAgentMessage(Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam,
                                           Platform::LRESULT& result) {
    switch (message) {
    case WM_DISPATCH_POSTED:
        result = OnPosted(static_cast<long>(wParam), static_cast<long>(lParam));
        return true;
    case WM_DISPATCH_SENT:
        result = OnSent(static_cast<long>(wParam), reinterpret_cast<const SentDelivery*>(lParam));
        return true;
    case Platform::WM_CREATE:
    case Platform::WM_INITDIALOG:
        Register();
        result = 0;
        return false;  // the owner's own handler runs as well
    default:
        return false;
    }
}

long CDispatcherAgent::AddSubscription(const CTopic& topic, boost::local_shared_ptr<SubCallbackBase> callback,
                                       long remaining, long takeOverMode) {
    Register();
    const long id = dispatcher_->Subscribe(topic, *window_, takeOverMode);
    entries_[id] = Entry{remaining, std::move(callback)};
    return id;
}

bool CDispatcherAgent::Unsubscribe(long id) {
    entries_.erase(id);
    return dispatcher_->Unsubscribe(id);
}

long CDispatcherAgent::SetTimer(const boost::function<void()>& function, double seconds) {
    const long id = dispatcher_->SetTimer(*window_, seconds);
    entries_[id] = Entry{1, boost::make_local_shared<SubCallback<boost::function<void()>>>(function)};
    return id;
}

bool CDispatcherAgent::KillTimer(long id) {
    entries_.erase(id);
    return dispatcher_->KillTimer(id);
}

long CDispatcherAgent::Post(const CTopic& topic, VxDataType::CVxParam param, const std::string& target, long chain) {
    return dispatcher_->Post(topic, stamps_, param, target, chain);
}

long CDispatcherAgent::Send(const CTopic& topic, const VxDataType::CVxParam& param, const std::string& target,
                            long chain) {
    return dispatcher_->Send(topic, stamps_, param, target, chain);
}

bool CDispatcherAgent::Reaches(const CTopic& topic, const std::string& target, long chain) {
    return dispatcher_->Reaches(topic, stamps_, target, chain);
}

// The entry's count is taken before the callback runs, so a one-shot subscription
// cannot run again inside its own delivery (a send to itself); it is given back when
// the delivery found nothing to run. The callback is kept alive by this frame, so it
// may unsubscribe itself or destroy the agent; afterwards only the still-existing
// entry is touched, and nothing at all once the agent is gone.
template <class Run>
void CDispatcherAgent::RunEntry(long id, Run run) {
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.remaining == 0) return;
    const boost::local_shared_ptr<SubCallbackBase> callback = it->second.callback;
    const bool counted = it->second.remaining > 0;
    if (counted) --it->second.remaining;

    const boost::local_shared_ptr<Life> life = life_;
    struct Depth {
        Life& life;
        explicit Depth(Life& l) : life(l) { ++life.depth; }
        ~Depth() { --life.depth; }
    };
    bool ran;
    {
        Depth depth(*life);
        ran = run(callback.get());
    }
    // Nothing is left to do for an unlimited entry that ran.
    if (life->destroyed || (ran && !counted)) return;

    it = entries_.find(id);
    if (it == entries_.end()) return;
    if (!ran) {
        if (counted) ++it->second.remaining;
    } else if (it->second.remaining == 0) {
        entries_.erase(it);
        dispatcher_->Unsubscribe(id);
    }
}

Platform::LRESULT CDispatcherAgent::OnPosted(long id, long callId) {
    RunEntry(id, [&](SubCallbackBase* callback) {
        if (callId != 0) return dispatcher_->Deliver(callId, callback);
        callback->Invoke(&kNoParam, kNoTopic);  // a timer
        return true;
    });
    return 0;
}

Platform::LRESULT CDispatcherAgent::OnSent(long id, const SentDelivery* delivery) {
    RunEntry(id, [&](SubCallbackBase* callback) {
        callback->Invoke(delivery->param, *delivery->topic);
        return true;
    });
    return 1;  // every sent delivery counts, whatever the callback did
}

CDispatcherAgentWindow::CDispatcherAgentWindow(const std::string& name) : CDispatcherAgent(&hwnd_, name) {
    hwnd_ = Platform::CreateWindow(
        [this](Platform::HWND hwnd, Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam) {
            if (hwnd_ == 0) hwnd_ = hwnd;  // WM_CREATE comes before CreateWindow returns
            Platform::LRESULT result = 0;
            ProcessAgentMessage(message, wParam, lParam, result);
            return result;
        });
}

CDispatcherAgentWindow::~CDispatcherAgentWindow() { Platform::DestroyWindow(hwnd_); }

}  // namespace Dispatcher
