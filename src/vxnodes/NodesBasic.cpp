// Flow nodes: the destructor, the pipe, the sequence, the conditional call and the
// boolean switch (the joins are the engine's counting template).
#include "vxnodes/NodesBasic.h"

#include "datatype/VxTypes.h"
#include "dispatcher/DispatcherAgent.h"
#include "vxnodes/VxNodeManager.h"

using VxDataType::CVxParam;
using VxDataType::CVxTypeBool;

// ---- BASIC_Destructor.

BASIC_Destructor::BASIC_Destructor(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void BASIC_Destructor::DeclarePins() {
    DeclareInPin<void()>(this, "Destroy");
    DeclareOutPin<void()>(this, "Destroy");
}

void BASIC_Destructor::OnInput(CVxNodeInPin*, const Dispatcher::CTopic&, const CVxParam&) {
    if (IsOutPinFired("Destroy")) return;
    FireOutPin("Destroy", CVxParam());
    // Only a top-level graph instance is destroyed; a node on its own (no owner) is its
    // own instance.
    if (GetParent() && GetParent()->GetParent()) return;
    if (GetHook() && GetHook()->OnDestroyRequest(this)) return;
    // Posted: the instance goes once the current chain of calls has returned.
    if (GetAgent()) GetAgent()->Post(NodeDestroyTopic(GetId()), CVxParam(), "CVxNodeManager");
}

// ---- BASIC_Pipe.

BASIC_Pipe::BASIC_Pipe(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void BASIC_Pipe::DeclarePins() {
    DeclareInPin<void(CVxParam)>(this, "In");
    DeclareOutPin<void(CVxParam)>(this, "Out");
}

void BASIC_Pipe::OnInput(CVxNodeInPin*, const Dispatcher::CTopic&, const CVxParam& param) { FireOutPin("Out", param); }

// ---- BASIC_Sequence_2.

BASIC_Sequence_2::BASIC_Sequence_2(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void BASIC_Sequence_2::DeclarePins() {
    BindInPin(DeclareInPin<void(CVxParam)>(this, "In"), this, &BASIC_Sequence_2::OnIn);
    DeclareOutPin<void(CVxParam)>(this, "Out1");
    DeclareOutPin<void(CVxParam)>(this, "Out2");
}

void BASIC_Sequence_2::OnIn(const CVxParam& param) {
    // A copy: what runs behind "Out1" may release the parameter that arrived.
    const CVxParam value = param;
    FireOutPin("Out1", value);
    FireOutPin("Out2", value);
}

// ---- BASIC_CallIf.

BASIC_CallIf::BASIC_CallIf(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void BASIC_CallIf::DeclarePins() {
    DeclareInPin<void(CVxParam)>(this, "SetParam");
    DeclareInPin<void()>(this, "Condition");
    DeclareOutPin<void(CVxParam)>(this, "Call");
}

void BASIC_CallIf::OnInput(CVxNodeInPin* pin, const Dispatcher::CTopic&, const CVxParam& param) {
    if (IsOutPinFired("Call")) return;
    if (pin->GetName() == "SetParam") {
        if (GetInPin("Condition")->IsArrived())
            FireOutPin("Call", param);
        else
            stored_ = param;
        return;
    }
    if (GetInPin("SetParam")->IsArrived()) {
        const CVxParam value = stored_;
        FireOutPin("Call", value);
    }
}

// ---- BASIC_SwitchTypeBool.

BASIC_SwitchTypeBool::BASIC_SwitchTypeBool(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                           CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void BASIC_SwitchTypeBool::DeclarePins() {
    BindInPin(DeclareInPin<void(CVxTypeBool)>(this, "Input"), this, &BASIC_SwitchTypeBool::OnInputBool);
    DeclareOutPin<void()>(this, "True");
    DeclareOutPin<void()>(this, "False");
}

void BASIC_SwitchTypeBool::OnInputBool(const CVxTypeBool& value) {
    FireOutPin(value.value != 0 ? "True" : "False", CVxParam());
}
