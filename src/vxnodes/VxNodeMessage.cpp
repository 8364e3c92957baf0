// Waits of request nodes and their first-outcome-wins rule.
#include "vxnodes/VxNodeMessage.h"

#include "dispatcher/DispatcherAgent.h"

CVxNodeMessage::~CVxNodeMessage() {
    if (Dispatcher::CDispatcherAgent* agent = GetAgent())
        for (const auto& request : pending_)
            for (long id : request.second) agent->Unsubscribe(id);
}

void CVxNodeMessage::WaitResponse(const Dispatcher::CTopic& topic, long requestId, const std::string& pinName) {
    Dispatcher::CDispatcherAgent* agent = GetAgent();
    if (!agent) return;
    const long id = agent->Subscribe<void(const VxDataType::CVxParam&)>(
        topic,
        [this, requestId, pinName](const VxDataType::CVxParam& param) { OnResponse(requestId, pinName, param); });
    pending_[requestId].push_back(id);
}

void CVxNodeMessage::OnResponse(long requestId, const std::string& pinName, const VxDataType::CVxParam& param) {
    // The name may live in the callback being unsubscribed below.
    const std::string pin = pinName;
    auto it = pending_.find(requestId);
    if (it != pending_.end()) {
        const std::vector<long> waits = std::move(it->second);
        pending_.erase(it);
        if (Dispatcher::CDispatcherAgent* agent = GetAgent())
            for (long id : waits) agent->Unsubscribe(id);
    }
    FireOutPin(pin, param);
}
