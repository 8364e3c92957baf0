// A stand-in for the login graph: the node class "LOGIN_Process" whose in-pin "Login"
// records every payload it receives, with the id of the instance that received it.
#pragma once

#include <string>
#include <vector>

#include "datatype/VxParam.h"
#include "vxnodes/VxNodePinT.h"

struct LoginCall {
    long instance = 0;
    VxDataType::CVxParam payload;
};

inline std::vector<LoginCall>& LoginCalls() {
    static std::vector<LoginCall> calls;
    return calls;
}

class TEST_LoginProcess : public CVxNode {
public:
    TEST_LoginProcess(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent,
                      CVxNode* parent)
        : CVxNode(agent, name, id, ownAgent, parent) {
        DeclareInPin<void(VxDataType::CVxParam)>(this, "Login");
    }
    CVxNode* Create(const std::string& name, long id, Dispatcher::CDispatcherAgent* agent, bool ownAgent,
                    CVxNode* parent) override {
        return new TEST_LoginProcess(agent, name, id, ownAgent, parent);
    }
    void Describe(std::string& className, std::string& description, std::string& header, int& line) override {
        className = "LOGIN_Process";
        description = "\"login stand-in\"";
        header = "tests/login/VxTestNodes.h";
        line = 1;
    }
    void OnInput(CVxNodeInPin*, const Dispatcher::CTopic&, const VxDataType::CVxParam& param) override {
        LoginCalls().push_back(LoginCall{GetId(), param});
    }
    static CVxNode* Prototype() { return new TEST_LoginProcess(nullptr, "LOGIN_ProcessSample", 0, false, nullptr); }
};
