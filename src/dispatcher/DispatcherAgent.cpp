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
        entry.second->alive = false;
    }
    // Queued deliveries may keep an entry, but not its callback.
    const std::map<long, boost::intrusive_ptr<Entry>> entries = std::move(entries_);
    entries_.clear();
    for (const auto& entry : entries) entry.second->callback.reset();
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
    boost::intrusive_ptr<Entry> entry(new Entry(*this, remaining, std::move(callback)));
    const long id = dispatcher_->Subscribe(topic, *window_, takeOverMode, entry.get());
    entry->id = id;
    entries_[id] = std::move(entry);
    return id;
}

boost::intrusive_ptr<CDispatcherAgent::Entry> CDispatcherAgent::DropEntry(long id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return nullptr;
    boost::intrusive_ptr<Entry> entry = std::move(it->second);
    entries_.erase(it);
    entry->alive = false;
    entry->callback.reset();
    return entry;
}

// The entry goes after its subscription: the dispatcher may name it until then.
bool CDispatcherAgent::Unsubscribe(long id) {
    const boost::intrusive_ptr<Entry> entry = DropEntry(id);
    return dispatcher_->Unsubscribe(id);
}

long CDispatcherAgent::SetTimer(const boost::function<void()>& function, double seconds) {
    const long id = dispatcher_->SetTimer(*window_, seconds);
    boost::intrusive_ptr<Entry> entry(
        new Entry(*this, 1, boost::make_local_shared<SubCallback<boost::function<void()>>>(function)));
    entry->id = id;
    entries_[id] = std::move(entry);
    return id;
}

bool CDispatcherAgent::KillTimer(long id) {
    DropEntry(id);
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
// the delivery found nothing to run. The callback is kept alive by this frame and the
// entry by the caller, so the callback may unsubscribe itself or destroy the agent;
// afterwards only an entry still alive is touched (none is once the agent is gone).
template <class Run>
void CDispatcherAgent::RunEntry(Entry& entry, Run run) {
    if (!entry.alive || entry.remaining == 0) return;
    const boost::local_shared_ptr<SubCallbackBase> callback = entry.callback;
    const bool counted = entry.remaining > 0;
    if (counted) --entry.remaining;

    struct Depth {
        Life& life;
        explicit Depth(Life& l) : life(l) { ++life.depth; }
        ~Depth() { --life.depth; }
    };
    bool ran;
    {
        Depth depth(*entry.life);
        ran = run(callback.get());
    }
    // Nothing is left to do for an unlimited entry that ran.
    if ((ran && !counted) || !entry.alive) return;
    if (!ran) {
        if (counted) ++entry.remaining;
    } else if (entry.remaining == 0) {
        entry.agent->Unsubscribe(entry.id);
    }
}

template <class Run>
void CDispatcherAgent::RunEntry(long id, Run run) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    const boost::intrusive_ptr<Entry> entry = it->second;
    RunEntry(*entry, run);
}

void CDispatcherAgent::Entry::Receive(const VxDataType::CVxParam* param, const CTopic& topic) {
    RunEntry(*this, [&](SubCallbackBase* run) {
        run->Invoke(param, topic);
        return true;
    });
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
