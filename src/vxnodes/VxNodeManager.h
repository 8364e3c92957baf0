// The node manager: the registry of node prototypes by class name, the live node
// instances by id, and their creation and destruction. It is the dispatcher agent
// "CVxNodeManager": posting the destroy topic of an id to it ends that instance.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dispatcher/DispatcherAgent.h"
#include "vxnodes/VxNode.h"

namespace NodeGraph {
struct CChildNode;
struct CGraphDescription;
}  // namespace NodeGraph

// Told of every instance CreateInstance makes (a node editor may install one).
class IVxNodeObserver {
public:
    virtual void OnInstanceCreated(CVxNode* node) = 0;

protected:
    ~IVxNodeObserver() = default;
};

// The topic that ends instance `id`: one item ("NODEFACTORY", "DESTROY", id).
Dispatcher::CTopic NodeDestroyTopic(long id);

class CVxNodeManager : public Dispatcher::CDispatcherAgentWindow {
public:
    CVxNodeManager();
    // Deletes every instance (id order), then every prototype.
    ~CVxNodeManager() override;

    // Takes ownership of the prototype under its class name; false (the prototype is
    // then not taken) when the name is already registered.
    bool RegisterSample(CVxNode* prototype);
    bool IsRegistered(const std::string& className) const;
    // A new node of the class from its prototype; null when the class is not registered.
    CVxNode* CreateNode(const std::string& className, const std::string& instanceName, long id,
                        Dispatcher::CDispatcherAgent* agent, bool ownAgent, CVxNode* parent);
    // One child of a composite: named Name@parent name, with the parent's id and agent,
    // its parameters read from NodeParams. Null when the class is not registered.
    CVxNode* CreateChild(CVxNode* parent, const NodeGraph::CChildNode& child);
    // A top-level instance with its own agent window, under a new id when id is 0. An id
    // still live is logged and its old instance destroyed first.
    CVxNode* CreateInstance(long id, const std::string& className, const std::string& instanceName, IVxNodeHook* hook);
    // Ends the instance; while one of its pin calls or deliveries runs, it is unlisted at
    // once and deleted as soon as they have returned.
    void DestroyInstance(long id);
    // Creates an instance (id from the topic's "TID", name defaulting to the class) and
    // calls its input pin with the topic and parameter, when it has that pin.
    CVxNode* CreateAndCall(const std::string& className, const std::string& pinName, const VxDataType::CVxParam& param,
                           const Dispatcher::CTopic& topic, const std::string& instanceName, IVxNodeHook* hook);

    CVxNode* FindInstance(long id) const;
    // The live instances in id order.
    std::vector<CVxNode*> GetInstances() const;
    std::size_t InstanceCount() const { return instances_.size(); }
    void SetInstanceObserver(IVxNodeObserver* observer) { observer_ = observer; }

protected:
    // The descriptions of the graph file, by composite name; composites point into it.
    std::map<std::string, std::unique_ptr<NodeGraph::CGraphDescription>> graphs_;

private:
    struct Instance {
        CVxNode* node;
        long destroySubscription;
    };
    void Delete(CVxNode* node);
    void DeleteFinished();

    std::map<std::string, CVxNode*> prototypes_;
    std::map<long, Instance> instances_;
    IVxNodeObserver* observer_ = nullptr;
    std::vector<CVxNode*> dying_;  // destroyed while busy, deleted when they are not
    long sweepTimer_ = 0;
};
