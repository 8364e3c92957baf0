// The text parameter node.
#include "vxnodes/NodesScript.h"

Params_String::Params_String(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclareItems();
}

void Params_String::DeclareItems() { AddItem<CNodeParamItem<std::string, 1, 1>>("String"); }
