// Building composite nodes from their descriptions.
#include "vxnodes/VxNodeGraph.h"

#include <set>

#include "vxnodes/GraphFile.h"
#include "vxnodes/NodeLog.h"
#include "vxnodes/VxNodeManager.h"
#include "vxnodes/VxNodePinT.h"

CVxNodeGraph::CVxNodeGraph(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent,
                           CVxNode* parent, CVxNodeManager* manager, const NodeGraph::CGraphDescription* description)
    : CVxNode(agent, name, id, ownAgent, parent), description_(description), manager_(manager) {}

// The composite flag is added to whatever the description gives: a Type of 1 yields 5.
int CVxNodeGraph::GetKind() { return description_->Type | 4; }

CVxNode* CVxNodeGraph::Create(const std::string& name, long id, Dispatcher::CDispatcherAgent* agent, bool ownAgent,
                              CVxNode* parent) {
    // The copy shares the manager and the description with this node. Build runs here with the
    // real agent and parent in place: the relay callbacks need the agent, and the check for
    // self-containment needs the parent.
    auto* graph = new CVxNodeGraph(agent, name, id, ownAgent, parent, manager_, description_);
    graph->Build();
    return graph;
}

void CVxNodeGraph::Describe(std::string& className, std::string& description, std::string& header, int& line) {
    className = description_->name;
    description = description_->Description;
    header.clear();
    line = 0;
}

// Starts at the parent, so the node does not match itself, and compares class names because each
// nested composite is a separate object. Ancestors that are not composites are stepped over.
bool CVxNodeGraph::ContainsItself() const {
    for (const CVxNode* node = GetParent(); node; node = node->GetParent()) {
        auto* graph = dynamic_cast<const CVxNodeGraph*>(node);
        if (graph && graph->description_->name == description_->name) return true;
    }
    return false;
}

void CVxNodeGraph::Build(bool report) {
    if (ContainsItself()) {
        // Building it would never end; the factory refuses such files, this guards
        // composites registered by other means.
        NodeLog::Error("组合节点 \"" + description_->name + "\" 包含自身, 不再展开");
        return;
    }
    // The children must come first: connections and exported pins are both resolved by looking up
    // children by name.
    BuildChildren(report);
    BuildConnections(report);
    BuildPins(report);
}

namespace {

std::string Where(const NodeGraph::CGraphDescription& graph) { return "节点图 \"" + graph.name + "\": "; }

}  // namespace

void CVxNodeGraph::BuildChildren(bool report) {
    for (const NodeGraph::CChildNode& entry : description_->ChildNodes) {
        // Checked before creation, so that no node is built, with its whole subtree, only to be
        // refused by AddChild.
        if (GetChild(entry.Name)) {
            if (report) NodeLog::Warning(Where(*description_) + "子节点名 \"" + entry.Name + "\" 重复, 保留第一个");
            continue;
        }
        // For a child that is itself a composite this recurses through Create and Build, so the
        // child is complete, with its own exported pins, before it is entered here.
        CVxNode* child = manager_->CreateChild(this, entry);
        if (child)
            AddChild(entry.Name, child);
        else if (report)
            NodeLog::Warning(Where(*description_) + "子节点 \"" + entry.Name + "\" 的类 \"" + entry.Class +
                             "\" 未注册");
    }
}

void CVxNodeGraph::BuildConnections(bool report) {
    for (const NodeGraph::CNodeConnection& c : description_->Connections) {
        // Only direct children are found. A pin deeper down can be wired only if the child
        // composite exports it.
        CVxNode* from = GetChild(c.OutChild);
        CVxNode* to = GetChild(c.InChild);
        CVxNodeOutPin* out = from ? from->GetOutPin(c.OutPin) : nullptr;
        CVxNodeInPin* in = to ? to->GetInPin(c.InPin) : nullptr;
        // Connect does not filter duplicates, so an entry listed twice makes the input pin run
        // twice for each fire. When both ends are missing, the message names the output end.
        if (out && in)
            out->Connect(in);
        else if (report)
            NodeLog::Warning(Where(*description_) + "连接 " + c.OutChild + "." + c.OutPin + " -> " + c.InChild + "." +
                             c.InPin + " 找不到" + (out ? "输入端" : "输出端") + ", 已跳过");
    }
}

void CVxNodeGraph::BuildPins(bool report) {
    std::set<CVxNodePin*> relayed;  // child output pins already exported
    for (const NodeGraph::CPin& entry : description_->GraphPins) {
        CVxNode* child = GetChild(entry.Child);
        const std::string what = Where(*description_) + "导出端 \"" + entry.PinName + "\"";
        if (entry.Type == "InPin") {
            if (GetInPin(entry.PinName)) {
                if (report) NodeLog::Warning(what + " 重复, 保留第一个");
                continue;
            }
            CVxNodeInPin* childPin = child ? child->GetInPin(entry.ChildPin) : nullptr;
            if (!childPin) {
                if (report) NodeLog::Warning(what + " 找不到子节点的输入端 " + entry.Child + "." + entry.ChildPin);
                // The name is exported even without a child pin behind it, so lookups of the pin
                // by name from outside still succeed. The pin also counts in AllInPinsArrived.
                AddInPin(new CVxNodePinT<CVxNodeInPin, void()>(entry.PinName, this));
                continue;
            }
            // The clone gives the exported pin the child pin's signature. The callback takes topic
            // and parameter in their general form, so both reach the child unchanged, and the
            // topic still names the original source. The captured pin belongs to a child that this
            // node owns.
            CVxNodeInPin* pin = childPin->Clone(this, entry.PinName);
            pin->SetCallback<void(const Dispatcher::CTopic&, const VxDataType::CVxParam&)>(
                [childPin](const Dispatcher::CTopic& topic, const VxDataType::CVxParam& param) {
                    childPin->Call(topic, param);
                });
            AddInPin(pin);
        } else if (entry.Type == "OutPin") {
            CVxNodeOutPin* childPin = child ? child->GetOutPin(entry.ChildPin) : nullptr;
            CVxNodeOutPin* pin = GetOutPin(entry.PinName);
            if (!childPin) {
                if (report) NodeLog::Warning(what + " 找不到子节点的输出端 " + entry.Child + "." + entry.ChildPin);
                // A later entry with the same name and a valid child pin finds this placeholder
                // through GetOutPin and relays into it, so the pin then keeps the general
                // parameter signature instead of the child pin's.
                if (!pin) AddOutPin(new CVxNodePinT<CVxNodeOutPin, void(VxDataType::CVxParam)>(entry.PinName, this));
                continue;
            }
            // Several child pins may feed one exported pin; one child pin feeds only the
            // exported pin of its last entry.
            if (!pin) {
                // The first valid entry for a new name fixes the signature; further child pins
                // exported under that name relay into the same pin. With entries a.X and b.Y both
                // exported as Out, Out is cloned from a.X and fires for either.
                pin = childPin->Clone(this, entry.PinName);
                AddOutPin(pin);
            }
            // The insert stands before the test of report so that it takes place on every build. A
            // repeated child pin is still relayed: RelayFrom replaces its callback, which is why
            // the last entry wins.
            if (!relayed.insert(childPin).second && report)
                NodeLog::Warning(what + ": 子节点输出端 " + entry.Child + "." + entry.ChildPin +
                                 " 已导出, 改为导出到此端");
            pin->RelayFrom(childPin);
        } else if (report) {
            // The type must match exactly, including case; an entry of another type exports
            // nothing.
            NodeLog::Warning(what + " 的类型 \"" + entry.Type + "\" 无效");
        }
    }
}
