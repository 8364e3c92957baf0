// Helpers of the dispatcher tests: an agent that records which of its subscriptions
// received what, the dispatcher itself, and one turn of the message loop.
#pragma once

#include <string>
#include <vector>

#include "dispatcher/DispatcherAgent.h"
#include "platform/MessageCore.h"

struct Probe : Dispatcher::CDispatcherAgentWindow {
    explicit Probe(const std::string& name) : CDispatcherAgentWindow(name) {}

    // Records `tag` (and the topic) for every delivery of the subscription.
    long Listen(const Dispatcher::CTopic& topic, const std::string& tag, long remaining = -1, long mode = 0) {
        return Subscribe<void(const Dispatcher::CTopic&, const VxDataType::CVxParam&)>(
            topic,
            [this, tag](const Dispatcher::CTopic& t, const VxDataType::CVxParam&) {
                got.push_back(tag);
                topics.push_back(t);
            },
            remaining, mode);
    }

    std::vector<std::string> got;
    std::vector<Dispatcher::CTopic> topics;
};

inline void Pump() { Platform::PumpMessages(); }

inline Dispatcher::CDispatcher& D() { return *Dispatcher::CDispatcher::GetInstance(); }
