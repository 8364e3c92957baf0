// Reading the graph file into composite descriptions.
#include "vxnodes/GraphFile.h"

#include "vxnodes/NodeLog.h"
#include "xmltie/TiXmlTie.h"
#include "xmltie/XmlDocument.h"

namespace NodeGraph {

// Turns the XML elements under a root into graph descriptions, one map entry for each key. The two
// load functions differ in where the XML comes from and share ReadDocument, which walks the root's
// children. For each new key it has BindXml tie the description's members to attribute and element
// names, and LoadTies then fills them from the element.
void CChildNode::BindXml(Utility::TieList& list) {
    Utility::AddAttributeTie(list, "Class", Class, std::string());
    Utility::AddAttributeTie(list, "Name", Name, std::string());
    Utility::AddTie(list, "NodeParams", NodeParams);
}

void CNodeConnection::BindXml(Utility::TieList& list) {
    Utility::AddAttributeTie(list, "OutChild", OutChild, std::string());
    Utility::AddAttributeTie(list, "OutPin", OutPin, std::string());
    Utility::AddAttributeTie(list, "InChild", InChild, std::string());
    Utility::AddAttributeTie(list, "InPin", InPin, std::string());
}

void CPin::BindXml(Utility::TieList& list) {
    Utility::AddAttributeTie(list, "Type", Type, std::string());
    Utility::AddAttributeTie(list, "PinName", PinName, std::string());
    Utility::AddAttributeTie(list, "Child", Child, std::string());
    Utility::AddAttributeTie(list, "ChildPin", ChildPin, std::string());
}

void CGraphDescription::BindXml(Utility::TieList& list) {
    Utility::AddAttributeTie(list, "Description", Description, std::string());
    Utility::AddAttributeTie(list, "Type", Type, 0);
    Utility::AddTie(list, "ChildNodes", ChildNodes, std::list<CChildNode>());
    Utility::AddTie(list, "Connections", Connections, std::list<CNodeConnection>());
    Utility::AddTie(list, "GraphPins", GraphPins, std::list<CPin>());
}

namespace {

bool ReadDocument(const TiXmlDocument& doc, GraphMap& graphs, std::string* error) {
    const TiXmlElement* root = doc.RootElement();
    if (!root) {
        if (error) *error = "no root element";
        return false;
    }
    // The clear waits until a root is known to exist; done earlier, a failed read would cost the
    // caller the graphs already held.
    graphs.clear();
    for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
        const char* keyAttribute = element->Attribute("_key");
        // An element <A> without "_key" gets the key "A", and with _key="B" the key "B". An
        // attribute that is present but empty still counts, giving an empty key.
        const std::string key = keyAttribute ? keyAttribute : element->ValueStr();
        // Must come before graphs[key] below, which inserts the key if it is new.
        if (graphs.count(key)) {
            NodeLog::Warning("节点图 \"" + key + "\" 重复定义, 第 " + std::to_string(element->Row()) +
                             " 行的定义被忽略");
            continue;
        }
        // A reference into the map, so loading the ties fills the stored entry itself and nothing
        // is copied back.
        CGraphDescription& graph = graphs[key];
        Utility::TieList ties;
        graph.BindXml(ties);
        Utility::LoadTies(ties, element);
    }
    return true;
}

}  // namespace

bool LoadGraphFile(const std::string& path, GraphMap& graphs, std::string* error) {
    TiXmlDocument doc;
    // The && keeps a document that failed to read away from ReadDocument, so the reason already in
    // `error` stands.
    return Utility::ReadXmlFile(path, doc, error) && ReadDocument(doc, graphs, error);
}

bool LoadGraphText(const std::string& text, GraphMap& graphs, std::string* error) {
    TiXmlDocument doc;
    return Utility::ParseXml(text, doc, error) && ReadDocument(doc, graphs, error);
}

}  // namespace NodeGraph
