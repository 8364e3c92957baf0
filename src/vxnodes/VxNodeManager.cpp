// Prototype registry, instance creation, and instance destruction deferred past any
// pin call or delivery still running in the instance.
#include "vxnodes/VxNodeManager.h"

#include "vxnodes/GraphFile.h"
#include "vxnodes/NodeLog.h"
#include "xmltie/TiXmlTie.h"

// Both the subscription in CreateInstance and whoever ends an instance should build the topic
// here, so that the two match.
Dispatcher::CTopic NodeDestroyTopic(long id) {
    return Dispatcher::CTopic(Dispatcher::Item("NODEFACTORY", "DESTROY", static_cast<int>(id)));
}

CVxNodeManager::CVxNodeManager() : CDispatcherAgentWindow("CVxNodeManager") {}

// Nodes go before graphs_, because composites point into the descriptions stored there. Instances
// that were unlisted but not yet deleted are in dying_ and have to be deleted separately.
CVxNodeManager::~CVxNodeManager() {
    for (auto& instance : instances_) delete instance.second.node;
    instances_.clear();
    for (CVxNode* node : dying_) delete node;
    dying_.clear();
    for (auto& prototype : prototypes_) delete prototype.second;
    prototypes_.clear();
    graphs_.clear();
}

bool CVxNodeManager::RegisterSample(CVxNode* prototype) {
    // emplace leaves an existing entry alone, so the first prototype stays and the caller keeps
    // the refused one.
    return prototypes_.emplace(prototype->GetClassName(), prototype).second;
}

bool CVxNodeManager::IsRegistered(const std::string& className) const { return prototypes_.count(className) > 0; }

CVxNode* CVxNodeManager::CreateNode(const std::string& className, const std::string& instanceName, long id,
                                    Dispatcher::CDispatcherAgent* agent, bool ownAgent, CVxNode* parent) {
    auto it = prototypes_.find(className);
    return it == prototypes_.end() ? nullptr : it->second->Create(instanceName, id, agent, ownAgent, parent);
}

CVxNode* CVxNodeManager::CreateChild(CVxNode* parent, const NodeGraph::CChildNode& child) {
    // A child Login of a node named Flow becomes Login@Flow, and a child Ask of that one
    // Ask@Login@Flow. Passing on the parent's id and agent gives the whole tree the id of its
    // top-level instance and one shared agent.
    CVxNode* node = parent ? CreateNode(child.Class, child.Name + "@" + parent->GetName(), parent->GetId(),
                                        parent->GetAgent(), false, parent)
                           : CreateNode(child.Class, child.Name, 0, nullptr, false, nullptr);
    if (!node) return nullptr;
    Utility::TieList params;
    // BindParams lists the node's parameters and LoadTies then fills them from the XML. This
    // happens after Create, so a composite child is already built when its parameters arrive.
    node->BindParams(params, 0);
    Utility::LoadTies(params, &child.NodeParams);
    return node;
}

CVxNode* CVxNodeManager::CreateInstance(long id, const std::string& className, const std::string& instanceName,
                                        IVxNodeHook* hook) {
    if (id == 0) id = Dispatcher::CDispatcher::GetInstance()->NextNodeId();
    // Looked up before the live instance is touched, so a request for an unknown class does not
    // end what is running under that id.
    auto prototype = prototypes_.find(className);
    if (prototype == prototypes_.end()) return nullptr;
    if (auto live = instances_.find(id); live != instances_.end()) {
        NodeLog::Warning("节点实例 " + std::to_string(id) + " (\"" + live->second.node->GetName() +
                         "\") 仍在运行, 先结束它再创建 \"" + instanceName + "\"");
        DestroyInstance(id);
    }
    // No agent and no parent, with ownAgent set: the node becomes the root of a new tree with its
    // own agent window.
    CVxNode* node = prototype->second->Create(instanceName, id, nullptr, true, nullptr);
    if (!node) return nullptr;
    if (hook) node->AddHook(hook);
    const long subscription = Subscribe<void()>(
        NodeDestroyTopic(id), [this, id] { DestroyInstance(id); }, 1);
    // Listed before the observer is told, so the observer can already find the instance by id.
    instances_[id] = Instance{node, subscription};
    if (observer_) observer_->OnInstanceCreated(node);
    return node;
}

void CVxNodeManager::DestroyInstance(long id) {
    auto it = instances_.find(id);
    if (it == instances_.end()) return;
    // Copied because erasing destroys the entry. Unlisting first means that a nested request for
    // the same id finds nothing and returns, so the node is not deleted twice.
    const Instance instance = it->second;
    instances_.erase(it);
    Unsubscribe(instance.destroySubscription);  // may be the delivery running now
    Delete(instance.node);
}

void CVxNodeManager::Delete(CVxNode* node) {
    if (!node->IsBusy()) {
        delete node;
        return;
    }
    // The caller may itself be running inside this node, so deletion waits for a timer. A nonzero
    // sweepTimer_ means a sweep is already due and will take this node too.
    dying_.push_back(node);
    if (sweepTimer_ == 0) sweepTimer_ = SetTimer([this] { DeleteFinished(); }, 0);
}

void CVxNodeManager::DeleteFinished() {
    // The timer mark is cleared and the list swapped out first, so a Delete reached while this
    // batch is being deleted can queue its node and start a new sweep without disturbing the loop.
    sweepTimer_ = 0;
    std::vector<CVxNode*> batch;
    batch.swap(dying_);
    for (CVxNode* node : batch) {
        if (node->IsBusy())
            dying_.push_back(node);
        else
            delete node;
    }
    // Still running (a modal loop inside a pin call): look again shortly.
    if (!dying_.empty() && sweepTimer_ == 0) sweepTimer_ = SetTimer([this] { DeleteFinished(); }, 0.05);
}

CVxNode* CVxNodeManager::CreateAndCall(const std::string& className, const std::string& pinName,
                                       const VxDataType::CVxParam& param, const Dispatcher::CTopic& topic,
                                       const std::string& instanceName, IVxNodeHook* hook) {
    const std::string name = instanceName.empty() ? className : instanceName;
    // A topic with TID 42 creates instance 42 and replaces one still live under that id; a TID of
    // 0 gets a fresh id.
    CVxNode* node = CreateInstance(topic.GetTID(), className, name, hook);
    if (!node) return nullptr;
    // Without the named pin nothing is called, but the instance stays listed and is still
    // returned.
    if (CVxNodeInPin* pin = node->GetInPin(pinName)) pin->Call(topic, param);
    return node;
}

CVxNode* CVxNodeManager::FindInstance(long id) const {
    auto it = instances_.find(id);
    return it == instances_.end() ? nullptr : it->second.node;
}

std::vector<CVxNode*> CVxNodeManager::GetInstances() const {
    // The list is a copy, so later creations and destructions do not change it; a pointer in it is
    // good only as long as its instance lives.
    std::vector<CVxNode*> nodes;
    for (const auto& instance : instances_) nodes.push_back(instance.second.node);
    return nodes;
}
