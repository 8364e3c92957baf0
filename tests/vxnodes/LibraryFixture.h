// What the node library's tests share: a node manager holding the library's classes,
// a hook that records what an instance's pins fire, a fake gateway agent that records
// requests and answers them, a listener for the topics windows would receive, and a
// fixture with a fresh trading core (no fronts) for the nodes that reach the core.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/VxCore.h"
#include "datatype/VxTypes.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/MessageCore.h"
#include "vxnodes/NodeLibrary.h"
#include "vxnodes/VxNodeManager.h"

namespace NodesTest {

using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;

inline bool Wait(const std::function<bool()>& done, int seconds = 10) {
    return Platform::PumpUntil(done, std::chrono::seconds(seconds));
}

inline void Pump() { Platform::PumpMessages(); }

// Records every out-pin firing of the instance it is hooked to.
struct FireLog final : IVxNodeHook {
    struct Fired {
        std::string pin;
        CVxParam param;
    };
    bool OnOutPinFired(CVxNodeOutPin* pin, const CVxParam& param) override {
        fired.push_back({pin->GetName(), param});
        return IVxNodeHook::OnOutPinFired(pin, param);
    }
    std::vector<std::string> Pins() const {
        std::vector<std::string> names;
        for (const Fired& f : fired) names.push_back(f.pin);
        return names;
    }
    // The parameter of the last firing of the pin, or null.
    const CVxParam* Last(const std::string& pin) const {
        for (auto it = fired.rbegin(); it != fired.rend(); ++it)
            if (it->pin == pin) return &it->param;
        return nullptr;
    }
    std::vector<Fired> fired;
};

// A manager holding the node library's classes.
struct Library {
    Library() {
        for (CVxNode* prototype : NodeLibraryPrototypes()) manager->RegisterSample(prototype);
    }
    // A top-level instance of the class, its firings recorded by `log`.
    CVxNode* Make(const std::string& className, FireLog* log = nullptr) {
        return manager->CreateInstance(0, className, className, log);
    }
    // A log that lives as long as the instances it may be hooked to.
    FireLog& NewLog() { return logs.emplace_back(); }
    std::deque<FireLog> logs;
    std::unique_ptr<CVxNodeManager> manager = std::make_unique<CVxNodeManager>();
};

// Records the deliveries of the topics it listens to, in order.
struct Listener {
    struct Got {
        CTopic topic;
        CVxParam param;
    };
    explicit Listener(const std::string& name = "Listener") : agent(name) {}
    void Listen(const CTopic& topic) {
        agent.Subscribe<void(const CTopic&, const CVxParam&)>(topic, [this](const CTopic& t, const CVxParam& p) {
            got.push_back({t, p});
        });
    }
    Dispatcher::CDispatcherAgentWindow agent;
    std::vector<Got> got;
};

// Stands in for the gateway: records every request of the names it serves and answers
// as the gateway does, with the asker's items copied onto the answer.
struct FakeGateway {
    struct Request {
        CTopic topic;
        CVxParam param;
        int ReqID() const { return topic.GetInt("ReqID"); }
    };
    void Serve(const std::string& request) {
        agent.Subscribe<void(const CTopic&, const CVxParam&)>(CTopic(Item("CThostApiGateway", request)),
                                                              [this](const CTopic& t, const CVxParam& p) {
                                                                  requests.push_back({t, p});
                                                              });
    }
    void Answer(const Request& request, const std::string& key, const std::string& name, CVxParam param) {
        CTopic topic = request.topic.CopyWithout("CThostApiGateway").CopyWithout("_AgentName");
        topic.AddItem(Item(key, name));
        agent.Post(topic, std::move(param));
    }
    void Reply(const Request& request, const std::string& name, CVxParam param = CVxParam()) {
        Answer(request, "CThostApiGateway", name, std::move(param));
    }
    void Error(const Request& request, const std::string& name, const std::string& text, int code) {
        Answer(request, "CThostApiGatewayError", name, CVxParam(VxDataType::CVxTypeMsg(text, code)));
    }
    Dispatcher::CDispatcherAgentWindow agent{"FakeGateway"};
    std::vector<Request> requests;
};

inline const VxDataType::CVxTypeMsg* MessageOf(const CVxParam* param) {
    return param ? param->get<VxDataType::CVxTypeMsg>() : nullptr;
}

// A fresh trading core for each test (its gateway has no fronts and refuses requests),
// and the library.
class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CVxCore::Shutdown();
        CVxCore::CreateInstance(nullptr, "");
    }
    void TearDown() override {
        library.manager.reset();
        CVxCore::Shutdown();
        Pump();
    }
    CVxCore& Core() { return CVxCore::GetInstance(); }
    Library library;
};

}  // namespace NodesTest
