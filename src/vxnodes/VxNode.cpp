// Node and pin operations: calls, fires, wiring, hooks and teardown.
#include "vxnodes/VxNode.h"

#include "dispatcher/DispatcherAgent.h"
#include "vxnodes/NodeLog.h"

namespace {

// Pin calls and fires one instance may nest. Wiring that loops back without a node
// that stops it would otherwise run until the stack overflows.
constexpr int kMaxNesting = 512;

}  // namespace

// Counts a running pin call or fire at the instance's top-level node. Once the nesting
// passes the limit, every call and fire of the instance does nothing until the
// outermost one has returned.
struct CVxNode::Busy {
    explicit Busy(CVxNode* node) : root(node->root_) {
        if (++root->busy_ > kMaxNesting && !root->runaway_) {
            root->runaway_ = true;
            NodeLog::Error("节点实例 \"" + root->name_ + "\" 的端口调用嵌套超过 " + std::to_string(kMaxNesting) +
                           " 层 (节点图连线成环?), 本次调用中止");
        }
    }
    ~Busy() {
        if (--root->busy_ == 0) root->runaway_ = false;
    }
    bool Stopped() const { return root->runaway_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    CVxNode* root;
};

bool IVxNodeHook::OnInPinCalled(CVxNodeInPin* pin, const VxDataType::CVxParam& param) {
    return next ? next->OnInPinCalled(pin, param) : false;
}

bool IVxNodeHook::OnOutPinFired(CVxNodeOutPin* pin, const VxDataType::CVxParam& param) {
    return next ? next->OnOutPinFired(pin, param) : false;
}

bool IVxNodeHook::OnDestroyRequest(CVxNode* node) { return next ? next->OnDestroyRequest(node) : false; }

void IVxNodeHook::OnNodeDestroyed(CVxNode* node) {
    if (next) next->OnNodeDestroyed(node);
}

CVxNodePin::CVxNodePin(const std::string& name, CVxNode* node) : node_(node), name_(name) {}

CVxNodePin::~CVxNodePin() = default;

bool CVxNodePin::HasAgent() const { return node_ && node_->GetAgent(); }

void CVxNodePin::ReplaceCallback(std::unique_ptr<Dispatcher::SubCallbackBase> callback) {
    // The old callback may be running right now (a handler rewiring its own pin).
    if (callback_) replaced_.push_back(std::move(callback_));
    callback_ = std::move(callback);
}

void CVxNodeInPin::Call(const Dispatcher::CTopic& topic, const VxDataType::CVxParam& param) {
    CVxNode::Busy busy(node_);
    if (busy.Stopped()) return;
    arrived_ = true;
    if (IVxNodeHook* hook = node_->GetHook()) hook->OnInPinCalled(this, param);
    if (callback_) callback_->Invoke(&param, topic);
    if (busy.Stopped()) return;
    node_->OnInput(this, topic, param);
}

CVxNodeOutPin::~CVxNodeOutPin() {
    if (Dispatcher::CDispatcherAgent* agent = node_ ? node_->GetAgent() : nullptr)
        for (long id : subscriptions_) agent->Unsubscribe(id);
}

void CVxNodeOutPin::Fire(const VxDataType::CVxParam& param) {
    CVxNode::Busy busy(node_);
    if (busy.Stopped()) return;
    arrived_ = true;
    if (IVxNodeHook* hook = node_->GetHook()) hook->OnOutPinFired(this, param);
    const Dispatcher::CTopic source(Dispatcher::Item(node_->GetName(), name_, static_cast<int>(node_->GetId())));
    if (callback_) callback_->Invoke(&param, source);
    // By index: a handler may connect more pins while this fire runs.
    for (std::size_t i = 0; i < connected_.size() && !busy.Stopped(); ++i) connected_[i]->Call(source, param);
}

void CVxNodeOutPin::SubscribeTopic(const Dispatcher::CTopic& topic) {
    Dispatcher::CDispatcherAgent* agent = node_->GetAgent();
    if (!agent) return;
    subscriptions_.push_back(agent->Subscribe<void(const VxDataType::CVxParam&)>(
        topic, [this](const VxDataType::CVxParam& param) { Fire(param); }));
}

void CVxNodeOutPin::RelayFrom(CVxNodePin* pin) {
    pin->SetCallback<void(const VxDataType::CVxParam&)>([this](const VxDataType::CVxParam& param) { Fire(param); });
}

CVxNode::CVxNode(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : name_(name), id_(id), agent_(agent), parent_(parent), root_(parent ? parent->root_ : this) {
    if (!agent_ && ownAgent) {
        agent_ = new Dispatcher::CDispatcherAgentWindow(name);
        ownAgent_ = true;
    }
}

CVxNode::~CVxNode() {
    if (hook_) hook_->OnNodeDestroyed(this);
    for (auto& pin : inPins_) delete pin.second;
    for (auto& pin : outPins_) delete pin.second;
    for (CVxNodePin* pin : extraPins_) delete pin;
    for (auto& child : children_) delete child.second;
    for (CVxNode* child : extraChildren_) delete child;
    if (ownAgent_) delete agent_;
}

void CVxNode::BindParams(Utility::TieList&, int) {}

void CVxNode::OnInput(CVxNodeInPin*, const Dispatcher::CTopic&, const VxDataType::CVxParam&) {}

namespace {

template <class Map>
typename Map::mapped_type Find(const Map& map, const std::string& name) {
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

}  // namespace

CVxNodeInPin* CVxNode::GetInPin(const std::string& name) const { return Find(inPins_, name); }

CVxNodeOutPin* CVxNode::GetOutPin(const std::string& name) const { return Find(outPins_, name); }

CVxNode* CVxNode::GetChild(const std::string& name) const { return Find(children_, name); }

bool CVxNode::AllInPinsArrived() const {
    for (const auto& pin : inPins_)
        if (!pin.second->IsArrived()) return false;
    return true;
}

std::string CVxNode::GetClassName() {
    std::string className, description, header;
    int line = 0;
    Describe(className, description, header, line);
    return className;
}

void CVxNode::ConnectChildren(const std::string& outChild, const std::string& outPin, const std::string& inChild,
                              const std::string& inPin) {
    CVxNode* from = GetChild(outChild);
    CVxNode* to = GetChild(inChild);
    CVxNodeOutPin* out = from ? from->GetOutPin(outPin) : nullptr;
    CVxNodeInPin* in = to ? to->GetInPin(inPin) : nullptr;
    if (out && in) out->Connect(in);
}

void CVxNode::FireOutPin(const std::string& name, const VxDataType::CVxParam& param) {
    if (CVxNodeOutPin* pin = GetOutPin(name)) pin->Fire(param);
}

bool CVxNode::IsOutPinFired(const std::string& name) const {
    CVxNodeOutPin* pin = GetOutPin(name);
    return pin && pin->IsArrived();
}

void CVxNode::AddHook(IVxNodeHook* hook) {
    hook->next = hook_;
    hook_ = hook;
}

bool CVxNode::RemoveHook(IVxNodeHook* hook) {
    for (IVxNodeHook** link = &hook_; *link; link = &(*link)->next) {
        if (*link == hook) {
            *link = hook->next;
            hook->next = nullptr;
            return true;
        }
    }
    return false;
}

namespace {

template <class Map, class Extra>
bool Enter(Map& map, const std::string& name, typename Map::mapped_type entry, Extra& extra) {
    if (map.emplace(name, entry).second) return true;
    extra.push_back(entry);
    return false;
}

}  // namespace

bool CVxNode::AddInPin(CVxNodeInPin* pin) { return Enter(inPins_, pin->GetName(), pin, extraPins_); }

bool CVxNode::AddOutPin(CVxNodeOutPin* pin) { return Enter(outPins_, pin->GetName(), pin, extraPins_); }

bool CVxNode::AddChild(const std::string& name, CVxNode* child) {
    return Enter(children_, name, child, extraChildren_);
}

bool CVxNode::IsBusy() const { return root_->busy_ > 0 || (root_->ownAgent_ && root_->agent_->IsDelivering()); }
