// Start-up of the node engine: built-in classes, the graph file's composites (refusing
// those that contain themselves), the standing instance and the gateway event bindings.
#include "vxnodes/VxNodeFactory.h"

#include <algorithm>
#include <set>

#include "settings/Folders.h"
#include "vxnodes/GraphFile.h"
#include "vxnodes/NodeLibrary.h"
#include "vxnodes/NodeLog.h"
#include "vxnodes/VxNodeGraph.h"

namespace {

using Edges = std::map<std::string, std::vector<std::string>>;

// The composites that contain themselves: members of a strongly connected component of
// the "has a child of class" graph with more than one member or with a loop (Tarjan's
// algorithm, iterative so that long chains cannot exhaust the stack).
std::set<std::string> FindSelfContaining(const Edges& edges) {
    // The maps are keyed by the address of each class name inside edges, which is cheap to compare
    // and stays valid because edges is not changed here. index is the order of discovery; low is
    // the smallest index known to be reachable among names still on the stack.
    std::map<const std::string*, int> index, low;
    std::vector<const std::string*> stack;
    std::set<const std::string*> onStack;
    std::set<std::string> found;
    int counter = 0;
    // One suspended call of the recursive algorithm: the class being explored and the position of
    // its next child to look at.
    struct Frame {
        Edges::const_iterator node;
        std::size_t next;
    };
    // Pushing onto calls may move the frames, so a reference to a frame must not be used after
    // this has run. The main loop therefore continues straight after a visit.
    auto visit = [&](Edges::const_iterator node, std::vector<Frame>& calls) {
        index[&node->first] = low[&node->first] = counter++;
        stack.push_back(&node->first);
        onStack.insert(&node->first);
        calls.push_back(Frame{node, 0});
    };
    for (auto start = edges.begin(); start != edges.end(); ++start) {
        if (index.count(&start->first)) continue;
        std::vector<Frame> calls;
        visit(start, calls);
        while (!calls.empty()) {
            Frame& frame = calls.back();
            const std::string* v = &frame.node->first;
            // Each pass follows one child edge. A new child is explored first, and its result
            // reaches this class when its frame is popped. A child that was already explored and
            // has left the stack belongs to a closed component and cannot be part of a cycle
            // through v.
            if (frame.next < frame.node->second.size()) {
                auto w = edges.find(frame.node->second[frame.next++]);
                if (w == edges.end()) continue;  // not a composite
                if (!index.count(&w->first))
                    visit(w, calls);
                else if (onStack.count(&w->first))
                    low[v] = std::min(low[v], index[&w->first]);
                continue;
            }
            // v is the first discovered member of its component, and the others lie above it on
            // the stack. Example: A has child B and B has child A. A gets index 0 and B index 1; B
            // finds A on the stack, so low[B] becomes 0 and B closes nothing. Back at A, low and
            // index are both 0, and B and A are popped together as one component.
            if (low[v] == index[v]) {
                std::vector<const std::string*> component;
                do {
                    component.push_back(stack.back());
                    onStack.erase(stack.back());
                    stack.pop_back();
                } while (component.back() != v);
                const auto& children = frame.node->second;
                // A component of one class is a cycle only if the class lists itself as a child,
                // which the indexes alone do not show.
                if (component.size() > 1 || std::find(children.begin(), children.end(), *v) != children.end())
                    for (const std::string* member : component) found.insert(*member);
            }
            calls.pop_back();
            // Does what the return from a recursive call would do. If v has just closed its own
            // component, low[v] equals its index, which is larger than the parent's, so the
            // parent's value does not change.
            if (!calls.empty()) {
                const std::string* parent = &calls.back().node->first;
                low[parent] = std::min(low[parent], low[v]);
            }
        }
    }
    return found;
}

// Each row gives the gateway event to listen for, the class to instantiate when it arrives and the
// input pin to call on the new instance.
const struct {
    const char* event;
    const char* className;
    const char* pinName;
} kGatewayEvents[] = {
    {"MdOnFrontConnected", "API_OnMdConnected", "OnMdConnected"},
    {"MdOnFrontDisconnected", "API_OnMdDisconnected", "OnMdDisconnected"},
    {"OnFrontConnected", "API_OnTradingConnected", "OnTradingConnected"},
    {"OnFrontDisconnected", "API_OnTradingDisconnected", "OnTradingDisconnected"},
};

}  // namespace

CVxNodeFactory* CVxNodeFactory::GetInstance() {
    static CVxNodeFactory instance(NodeLibraryPrototypes(), Utility::GetModulePath("NodeGraphs.xml"));
    return &instance;
}

CVxNodeFactory::CVxNodeFactory(const std::vector<CVxNode*>& builtins, const std::string& graphFile) {
    for (CVxNode* prototype : builtins) {
        if (RegisterSample(prototype)) continue;
        // A refused prototype still belongs to this loop. Its class name has to be read for the
        // message before the delete.
        NodeLog::Warning("节点类 \"" + prototype->GetClassName() + "\" 重复注册, 保留第一个");
        delete prototype;
    }
    LoadGraphs(graphFile);
    // Has to follow LoadGraphs, because an instance can be made only of a class that is already
    // registered. It also runs when the graph file could not be read.
    CreateBuiltinInstances();
}

void CVxNodeFactory::LoadGraphs(const std::string& graphFile) {
    NodeGraph::GraphMap graphs;
    if (!NodeGraph::LoadGraphFile(graphFile, graphs, &graphFileError_)) {
        // An empty error text means the file was read, so a failure without a message is recorded
        // under the file's path.
        if (graphFileError_.empty()) graphFileError_ = graphFile;
        NodeLog::Error("读取节点图文件失败, 登录与查询流程不可用: " + graphFileError_);
        return;
    }
    Edges edges;
    for (auto& entry : graphs) {
        // A class left out of edges here is passed over by the registration loop below, which uses
        // edges as its list of candidates.
        if (IsRegistered(entry.first)) {
            NodeLog::Warning("节点图 \"" + entry.first + "\" 与内置节点类同名, 不予注册");
            continue;
        }
        // Indexing creates the entry even for a composite without children, which would otherwise
        // not be registered.
        auto& children = edges[entry.first];
        for (const auto& child : entry.second.ChildNodes) children.push_back(child.Class);
    }
    const std::set<std::string> selfContaining = FindSelfContaining(edges);

    std::vector<CVxNodeGraph*> prototypes;
    for (auto& entry : graphs) {
        // The description moves to the heap and is kept in graphs_, even for composites that are
        // refused below. Composites hold a plain pointer to it, so it must outlive them.
        auto description = std::make_unique<NodeGraph::CGraphDescription>(std::move(entry.second));
        description->name = entry.first;
        const NodeGraph::CGraphDescription* stored = (graphs_[entry.first] = std::move(description)).get();
        if (!edges.count(entry.first)) continue;
        if (selfContaining.count(entry.first)) {
            NodeLog::Error("组合节点 \"" + entry.first + "\" 直接或间接包含自身, 不予注册");
            continue;
        }
        // With no agent, SetCallback has no effect on the prototype's pins, so its exported input
        // pins pass nothing on. Its use is to be the source for Create and to have the graph's
        // faulty entries reported once.
        auto* prototype = new CVxNodeGraph(nullptr, entry.first + "Sample", 0, false, nullptr, this, stored);
        RegisterSample(prototype);
        prototypes.push_back(prototype);
    }
    // All composites are registered before any is built, so a composite may use any
    // other as a child wherever it stands in the file.
    for (CVxNodeGraph* prototype : prototypes) prototype->Build(true);
}

void CVxNodeFactory::SubscribeCreateAndCall(const Dispatcher::CTopic& topic, const std::string& className,
                                            const std::string& pinName, const std::string& instanceName) {
    // The names are captured by value because the handler runs long after this call has returned.
    // The topic delivered, not the one subscribed to, is passed on, since its TID decides the id
    // of the new instance.
    Subscribe<void(const Dispatcher::CTopic&, const VxDataType::CVxParam&)>(
        topic, [this, className, pinName, instanceName](const Dispatcher::CTopic& delivered,
                                                        const VxDataType::CVxParam& param) {
            CreateAndCall(className, pinName, param, delivered, instanceName, nullptr);
        });
}

bool CVxNodeFactory::CreateBuiltinInstances() {
    // Id 0 asks for a fresh id. If the class is not registered, no instance is made and start-up
    // goes on.
    CreateInstance(0, "API_FlowProcessor", "APIFlowProcessor", nullptr);
    // The empty instance name makes CreateAndCall name each instance after its class.
    for (const auto& binding : kGatewayEvents)
        SubscribeCreateAndCall(Dispatcher::CTopic(Dispatcher::Item("CThostApiGateway", binding.event)),
                               binding.className, binding.pinName, std::string());
    return true;
}
