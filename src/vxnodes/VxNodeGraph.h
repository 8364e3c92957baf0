// Composite nodes: a node made of child nodes wired pin to pin, with some of the
// children's pins exported as its own, built from a description of the graph file.
#pragma once

#include <string>

#include "vxnodes/VxNode.h"

class CVxNodeManager;
namespace NodeGraph {
struct CGraphDescription;
}

class CVxNodeGraph : public CVxNode {
public:
    // Does not build; Create and the factory call Build.
    CVxNodeGraph(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent,
                 CVxNodeManager* manager, const NodeGraph::CGraphDescription* description);

    int GetKind() override;
    // A new composite of the same description, built.
    CVxNode* Create(const std::string& name, long id, Dispatcher::CDispatcherAgent* agent, bool ownAgent,
                    CVxNode* parent) override;
    void Describe(std::string& className, std::string& description, std::string& header, int& line) override;

    // Adds the children, the connections and the exported pins. With `report`, every
    // entry that has no effect (unknown class, child or pin, duplicate name) is logged;
    // the factory reports when it builds the prototypes, instances are built quietly.
    void Build(bool report = false);

private:
    void BuildChildren(bool report);
    void BuildConnections(bool report);
    void BuildPins(bool report);
    // True when this composite's class already occurs among its ancestors.
    bool ContainsItself() const;

    const NodeGraph::CGraphDescription* description_;
    CVxNodeManager* manager_;
};
