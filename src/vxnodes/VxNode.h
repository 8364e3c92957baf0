// Nodes and pins: the node base with its named input and output pins, children and
// observer hooks. Calling an input pin or firing an output pin runs every handler and
// every connected input pin synchronously, depth first, on the GUI thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "dispatcher/SubCallback.h"

namespace Dispatcher {
class CDispatcherAgent;
}
namespace Utility {
class TieList;
}

class CVxNode;
class CVxNodeInPin;
class CVxNodeOutPin;

// An observer of a node; observers form a chain through `next`. Each default forwards
// the event to the next observer. Nodes never delete hooks.
class IVxNodeHook {
public:
    IVxNodeHook* next = nullptr;

    virtual bool OnInPinCalled(CVxNodeInPin* pin, const VxDataType::CVxParam& param);
    virtual bool OnOutPinFired(CVxNodeOutPin* pin, const VxDataType::CVxParam& param);
    // Asked by a node that wants its top-level instance destroyed; true when the hook
    // took care of it.
    virtual bool OnDestroyRequest(CVxNode* node);
    virtual void OnNodeDestroyed(CVxNode* node);

protected:
    ~IVxNodeHook() = default;
};

class CVxNodePin {
public:
    CVxNodePin(const std::string& name, CVxNode* node);
    virtual ~CVxNodePin();
    CVxNodePin(const CVxNodePin&) = delete;
    CVxNodePin& operator=(const CVxNodePin&) = delete;

    // The identity of the pin's function type, e.g. typeid(void(std::string)).
    virtual const std::type_info& GetSignature() const = 0;
    // A new plain pin of the same kind and signature for another node: no callback, no
    // connections, not entered in any map.
    virtual CVxNodePin* Clone(CVxNode* owner, const std::string& name) const = 0;

    // Wraps the function as the pin's callback when the owning node has an agent;
    // otherwise the pin keeps what it had. A replaced callback stays owned by the pin.
    template <class F>
    void SetCallback(const boost::function<F>& function) {
        if (HasAgent()) ReplaceCallback(std::make_unique<Dispatcher::SubCallback<boost::function<F>>>(function));
    }

    const std::string& GetName() const { return name_; }
    CVxNode* GetNode() const { return node_; }
    bool IsArrived() const { return arrived_; }
    bool HasCallback() const { return callback_ != nullptr; }

protected:
    bool HasAgent() const;
    void ReplaceCallback(std::unique_ptr<Dispatcher::SubCallbackBase> callback);

    std::unique_ptr<Dispatcher::SubCallbackBase> callback_;
    CVxNode* node_;
    std::string name_;
    bool arrived_ = false;

private:
    std::vector<std::unique_ptr<Dispatcher::SubCallbackBase>> replaced_;
};

class CVxNodeInPin : public CVxNodePin {
public:
    using CVxNodePin::CVxNodePin;
    CVxNodeInPin* Clone(CVxNode* owner, const std::string& name) const override = 0;

    // Sets the arrived flag, tells the hook, runs the callback (when the parameter fits
    // it) and then the node's OnInput.
    void Call(const Dispatcher::CTopic& topic, const VxDataType::CVxParam& param);
};

class CVxNodeOutPin : public CVxNodePin {
public:
    using CVxNodePin::CVxNodePin;
    ~CVxNodeOutPin() override;
    CVxNodeOutPin* Clone(CVxNode* owner, const std::string& name) const override = 0;

    // Sets the arrived flag, tells the hook, runs the callback, then calls every
    // connected input pin in connection order with the source topic (one item: node
    // name, pin name, node id).
    void Fire(const VxDataType::CVxParam& param);
    void Connect(CVxNodeInPin* pin) { connected_.push_back(pin); }
    // Fires this pin with every parameter the node's agent receives on the topic, for as
    // long as the pin lives. Nothing happens when the node has no agent.
    void SubscribeTopic(const Dispatcher::CTopic& topic);
    // Makes `pin` fire this pin with the same parameter (through pin's callback).
    void RelayFrom(CVxNodePin* pin);

    const std::vector<CVxNodeInPin*>& GetConnections() const { return connected_; }

private:
    std::vector<CVxNodeInPin*> connected_;  // not owned
    std::vector<long> subscriptions_;
};

class CVxNode {
public:
    // With no agent and ownAgent set, the node makes a hidden agent window named after
    // itself and deletes it with itself.
    CVxNode(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);
    virtual ~CVxNode();
    CVxNode(const CVxNode&) = delete;
    CVxNode& operator=(const CVxNode&) = delete;

    // Kind flags: 1 parameter node, 4 composite node.
    virtual int GetKind() { return 0; }
    // A new node of the same class made from this prototype; null when out of memory.
    virtual CVxNode* Create(const std::string& name, long id, Dispatcher::CDispatcherAgent* agent, bool ownAgent,
                            CVxNode* parent) = 0;
    // Appends the XML ties of the node's parameters (none in the base).
    virtual void BindParams(Utility::TieList& list, int save);
    // The class name is the key under which the class is registered.
    virtual void Describe(std::string& className, std::string& description, std::string& header, int& line) = 0;
    // Runs after an input pin's own callback.
    virtual void OnInput(CVxNodeInPin* pin, const Dispatcher::CTopic& topic, const VxDataType::CVxParam& param);

    CVxNodeInPin* GetInPin(const std::string& name) const;
    CVxNodeOutPin* GetOutPin(const std::string& name) const;
    CVxNode* GetChild(const std::string& name) const;
    // True when every input pin has been called at least once (and for a node without any).
    bool AllInPinsArrived() const;
    std::string GetClassName();
    // Connects a child's output pin to a child's input pin; nothing when any is missing.
    void ConnectChildren(const std::string& outChild, const std::string& outPin, const std::string& inChild,
                         const std::string& inPin);
    void FireOutPin(const std::string& name, const VxDataType::CVxParam& param);
    bool IsOutPinFired(const std::string& name) const;
    // The newest hook is asked first.
    void AddHook(IVxNodeHook* hook);
    bool RemoveHook(IVxNodeHook* hook);

    // Enter a pin or child the node then owns. A name already taken keeps its first
    // entry: the newcomer is still owned (and deleted) by the node, and false is returned.
    bool AddInPin(CVxNodeInPin* pin);
    bool AddOutPin(CVxNodeOutPin* pin);
    bool AddChild(const std::string& name, CVxNode* child);

    const std::string& GetName() const { return name_; }
    long GetId() const { return id_; }
    Dispatcher::CDispatcherAgent* GetAgent() const { return agent_; }
    CVxNode* GetParent() const { return parent_; }
    IVxNodeHook* GetHook() const { return hook_; }
    const std::map<std::string, CVxNode*>& GetChildren() const { return children_; }
    const std::map<std::string, CVxNodeInPin*>& GetInPins() const { return inPins_; }
    const std::map<std::string, CVxNodeOutPin*>& GetOutPins() const { return outPins_; }

    // True while a pin of the node's top-level instance is being called or fired, or
    // while its own agent runs a delivery: the instance must not be deleted then.
    bool IsBusy() const;

private:
    friend class CVxNodeInPin;
    friend class CVxNodeOutPin;
    struct Busy;

    bool ownAgent_ = false;
    std::map<std::string, CVxNode*> children_;
    std::map<std::string, CVxNodeInPin*> inPins_;
    std::map<std::string, CVxNodeOutPin*> outPins_;
    std::string name_;
    long id_;
    Dispatcher::CDispatcherAgent* agent_;
    CVxNode* parent_;
    IVxNodeHook* hook_ = nullptr;
    CVxNode* root_;                       // the top-level node of the instance
    int busy_ = 0;                        // pin calls and fires running, counted at the root
    bool runaway_ = false;                // nesting went too deep; calls stop until it unwinds
    std::vector<CVxNodePin*> extraPins_;  // refused duplicates, deleted with the node
    std::vector<CVxNode*> extraChildren_;
};
