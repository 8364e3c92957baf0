// The parameter node of the graphs: a text given in the graph file.
#pragma once

#include <string>

#include "vxnodes/NodeClass.h"
#include "vxnodes/VxNodeParam.h"

// One text item "String": "$OutputParams" fires "String" with the text when the graph
// file assigned it, else "$ParamsNotReady".
class Params_String : public CLibraryNode<Params_String, CVxNodeParam> {
public:
    static constexpr NodeClassInfo kInfo{"Params_String", "", "vxnodes\\NodesScript", 34};
    Params_String(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclareItems();
};
