// The graph file "NodeGraphs.xml": one element per composite node class under the root,
// keyed by its attribute "_key" or else its tag, each with its children, the wiring
// between them and the pins it exports.
#pragma once

#include <tinyxml.h>

#include <list>
#include <map>
#include <string>

namespace Utility {
class TieList;
}

namespace NodeGraph {

struct CChildNode {
    std::string Class;                      // the registered class of the child
    std::string Name;                       // its name within the composite
    TiXmlElement NodeParams{"NodeParams"};  // read by parameter children
    void BindXml(Utility::TieList& list);
};

struct CNodeConnection {
    std::string OutChild, OutPin, InChild, InPin;
    void BindXml(Utility::TieList& list);
};

// A pin the composite exports: Type "InPin" or "OutPin", the composite's PinName, and
// the child's pin it stands for.
struct CPin {
    std::string Type, PinName, Child, ChildPin;
    void BindXml(Utility::TieList& list);
};

struct CGraphDescription {
    std::string name;  // the key in the file, the composite's class name
    std::string Description;
    int Type = 0;  // extra kind bits
    std::list<CChildNode> ChildNodes;
    std::list<CNodeConnection> Connections;
    std::list<CPin> GraphPins;
    void BindXml(Utility::TieList& list);
};

using GraphMap = std::map<std::string, CGraphDescription>;

// Fills the map (cleared first) from the file; the first element of a key wins, later
// ones are logged and dropped. False, with the map untouched and the reason in
// `error`, when the file cannot be read, is not well-formed or has no root element.
bool LoadGraphFile(const std::string& path, GraphMap& graphs, std::string* error = nullptr);
// The same from text in memory.
bool LoadGraphText(const std::string& text, GraphMap& graphs, std::string* error = nullptr);

}  // namespace NodeGraph
