// Node classes standing in for the node library in the engine's tests, and a log
// handle that keeps the engine's log lines.
#pragma once

#include <string>
#include <vector>

#include "datatype/VxTypes.h"
#include "dispatcher/DispatcherAgent.h"
#include "log/Logger.h"
#include "vxnodes/VxNodeMessage.h"
#include "vxnodes/VxNodeParam.h"
#include "vxnodes/VxNodePinT.h"

// What the test nodes did, in order.
inline std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

// Create and Describe of a test class named Self::kClass.
template <class Self, class Base = CVxNode>
class TestNode : public Base {
public:
    TestNode(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
        : Base(agent, name, id, ownAgent, parent) {}
    CVxNode* Create(const std::string& name, long id, Dispatcher::CDispatcherAgent* agent, bool ownAgent,
                    CVxNode* parent) override {
        return new Self(agent, name, id, ownAgent, parent);
    }
    void Describe(std::string& className, std::string& description, std::string& header, int& line) override {
        className = Self::kClass;
        description = "\"test node\"";
        header = "tests/vxnodes/TestNodes.h";
        line = 1;
    }
    static Self* Prototype() { return new Self(nullptr, std::string(Self::kClass) + "Sample", 0, false, nullptr); }
};

// Passes whatever arrives at "In" on through "Out".
class TEST_Pipe : public TestNode<TEST_Pipe> {
public:
    static constexpr const char* kClass = "TEST_Pipe";
    TEST_Pipe(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
        : TestNode(agent, name, id, ownAgent, parent) {
        DeclareInPin<void(VxDataType::CVxParam)>(this, "In");
        DeclareOutPin<void(VxDataType::CVxParam)>(this, "Out");
    }
    void OnInput(CVxNodeInPin*, const Dispatcher::CTopic&, const VxDataType::CVxParam& param) override {
        FireOutPin("Out", param);
    }
};

// Writes "name:value" of every string (or "name:msg:text" of every message) arriving at
// "In" to the trace, then passes it on through "Out".
class TEST_Recorder : public TestNode<TEST_Recorder> {
public:
    static constexpr const char* kClass = "TEST_Recorder";
    TEST_Recorder(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
        : TestNode(agent, name, id, ownAgent, parent) {
        DeclareInPin<void(VxDataType::CVxParam)>(this, "In");
        DeclareOutPin<void(VxDataType::CVxParam)>(this, "Out");
    }
    void OnInput(CVxNodeInPin*, const Dispatcher::CTopic&, const VxDataType::CVxParam& param) override {
        std::string text = "-";
        if (auto* s = param.get<std::string>()) text = *s;
        if (auto* m = param.get<VxDataType::CVxTypeMsg>()) text = "msg:" + m->text;
        Trace().push_back(GetName() + ":" + text);
        FireOutPin("Out", param);
    }
};

// A request to the fake gateway: "Req" takes a string, sends "ReqTest" with a new
// "ReqID" and waits for "OnRspTest" (pin "OnRsp") or its error (pin "ERROR").
class TEST_Request : public TestNode<TEST_Request, CVxNodeMessage> {
public:
    static constexpr const char* kClass = "TEST_Request";
    TEST_Request(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
        : TestNode(agent, name, id, ownAgent, parent) {
        BindInPin(DeclareInPin<void(std::string)>(this, "Req"), this, &TEST_Request::OnReq);
        DeclareOutPin<void(std::string)>(this, "OnRsp");
        DeclareOutPin<void(VxDataType::CVxTypeMsg)>(this, "ERROR");
    }
    void OnReq(const std::string& what) {
        const long reqId = Dispatcher::CDispatcher::GetInstance()->NextNodeId();
        const Dispatcher::Item reqItem("ReqID", "", static_cast<int>(reqId));
        WaitResponse(Dispatcher::set_of(Dispatcher::Item("CThostApiGateway", "OnRspTest"), reqItem), reqId, "OnRsp");
        WaitResponse(Dispatcher::set_of(Dispatcher::Item("CThostApiGatewayError", "OnRspTest"), reqItem), reqId,
                     "ERROR");
        GetAgent()->Post(Dispatcher::set_of(Dispatcher::Item("CThostApiGateway", "ReqTest"), reqItem),
                         VxDataType::CVxParam(what));
    }
};

// Ends its instance on its first input, as the node library's destructor node does.
class TEST_Destructor : public TestNode<TEST_Destructor> {
public:
    static constexpr const char* kClass = "TEST_Destructor";
    TEST_Destructor(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent,
                    CVxNode* parent)
        : TestNode(agent, name, id, ownAgent, parent) {
        DeclareInPin<void(VxDataType::CVxParam)>(this, "In");
        DeclareOutPin<void()>(this, "Destroy");
    }
    void OnInput(CVxNodeInPin*, const Dispatcher::CTopic&, const VxDataType::CVxParam&) override {
        if (IsOutPinFired("Destroy")) return;
        FireOutPin("Destroy", VxDataType::CVxParam());
        if (GetHook() && GetHook()->OnDestroyRequest(this)) return;
        GetAgent()->Post(Dispatcher::CTopic(Dispatcher::Item("NODEFACTORY", "DESTROY", static_cast<int>(GetId()))),
                         VxDataType::CVxParam(), "CVxNodeManager");
    }
};

// A parameter node with one string item "String", like the library's string parameter.
class TEST_Params : public TestNode<TEST_Params, CVxNodeParam> {
public:
    static constexpr const char* kClass = "TEST_Params";
    TEST_Params(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
        : TestNode(agent, name, id, ownAgent, parent) {
        AddItem<CNodeParamItem<std::string, 1, 1>>("String");
    }
};

class TEST_And2 : public TestNode<TEST_And2, Template_BASIC_And<2>> {
public:
    static constexpr const char* kClass = "TEST_And2";
    using TestNode::TestNode;
};

inline std::vector<CVxNode*> TestPrototypes() {
    return {TEST_Pipe::Prototype(),       TEST_Recorder::Prototype(), TEST_Request::Prototype(),
            TEST_Destructor::Prototype(), TEST_Params::Prototype(),   TEST_And2::Prototype()};
}

// Keeps the log lines written under "NODES" while it lives.
class LogCapture : public VxLog::CLoggerHandleBase {
public:
    LogCapture() {
        SetLevel(VxLog::LevelDebug);
        VxLog::CLogger::GetInstance()->AddHandle("NODES", this, false);
    }
    ~LogCapture() override { VxLog::CLogger::GetInstance()->RemoveHandle("NODES", this); }
    void Write(int level, const std::string& text, const std::string&, const std::string&) override {
        lines.push_back(VxLog::GetLevelName(level) + " " + text);
    }
    // True when some line contains the text.
    bool Has(const std::string& text) const {
        for (const auto& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};
