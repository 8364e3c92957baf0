// Typed pins: pin classes stamped with the function type they carry, the factories
// node classes declare their pins with, the binder that attaches a member function to
// an input pin, and the counting join Template_BASIC_And<N>.
#pragma once

#include <string>

#include "vxnodes/VxNode.h"

// A pin of kind CVxNodeInPin or CVxNodeOutPin carrying values of the signature Sig,
// a function type void(Args...).
template <class Kind, class Sig>
class CVxNodePinT : public Kind {
public:
    CVxNodePinT(const std::string& name, CVxNode* node) : Kind(name, node) {}
    const std::type_info& GetSignature() const override { return typeid(Sig); }
    Kind* Clone(CVxNode* owner, const std::string& name) const override { return new CVxNodePinT(name, owner); }
};

// The pin a node class declares; Node is the declaring class.
template <class Kind, class Node, class Sig>
class CVxNodePinCallBackT : public CVxNodePinT<Kind, Sig> {
public:
    using CVxNodePinT<Kind, Sig>::CVxNodePinT;
};

// Pin factories, called from a node class's DeclarePins: make the pin, enter it in the
// node's map under its name and return it.
template <class Sig, class Node>
CVxNodePinCallBackT<CVxNodeInPin, Node, Sig>* DeclareInPin(Node* node, const std::string& name) {
    auto* pin = new CVxNodePinCallBackT<CVxNodeInPin, Node, Sig>(name, node);
    node->AddInPin(pin);
    return pin;
}

template <class Sig, class Node>
CVxNodePinCallBackT<CVxNodeOutPin, Node, Sig>* DeclareOutPin(Node* node, const std::string& name) {
    auto* pin = new CVxNodePinCallBackT<CVxNodeOutPin, Node, Sig>(name, node);
    node->AddOutPin(pin);
    return pin;
}

// Binds `member` (taking the pin's values by constant reference) to the input pin. The
// member runs only for parameters holding exactly its value, or a tuple of its values
// (references or copies), and only when the node has an agent.
template <class Node, class Owner, class... A>
void BindInPin(CVxNodeInPin* pin, Node* node, void (Owner::*member)(const A&...)) {
    pin->SetCallback<void(const A&...)>([node, member](const A&... values) { (node->*member)(values...); });
}

// Counting join: input pins "In1" .. "InN" and the output "Out", which fires once, with
// an empty parameter, on the call that completes the set of inputs.
template <int N>
class Template_BASIC_And : public CVxNode {
    static_assert(N >= 1 && N <= 9, "pin names run from In1 to In9");

public:
    Template_BASIC_And(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent,
                       CVxNode* parent)
        : CVxNode(agent, name, id, ownAgent, parent) {
        DeclarePins();
    }

    void OnInput(CVxNodeInPin*, const Dispatcher::CTopic&, const VxDataType::CVxParam&) override {
        if (!AllInPinsArrived()) return;
        CVxNodeOutPin* out = GetOutPin("Out");
        if (out && !out->IsArrived()) out->Fire(VxDataType::CVxParam());
    }

    // The description both join classes report.
    static std::string GetDescription() { return "\"" + std::to_string(N) + "个输入到位后触发输出\""; }

protected:
    virtual void DeclarePins() {
        for (int i = 0; i < N; ++i) DeclareInPin<void()>(this, std::string("In") + static_cast<char>('1' + i));
        DeclareOutPin<void()>(this, "Out");
    }
};
