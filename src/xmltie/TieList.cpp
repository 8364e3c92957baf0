// Tie lists: loading and saving them from elements, files and text images; the nested
// tie-list tie and the raw element tie.
#include <tinyxml.h>

#include "xmltie/TiXmlTie.h"
#include "platform/AtomicFile.h"
#include "xmltie/XmlDocument.h"

namespace Utility {

void TiXmlTieTieList::Load(const TiXmlNode* parent) { LoadTies(nested_, FindChildElement(parent, name)); }

TiXmlNode* TiXmlTieTieList::Save(TiXmlNode* parent) const {
    TiXmlElement* element = AppendElement(parent, name);
    SaveTies(nested_, element);
    return element;
}

void TiXmlTieTiXmlElement::Load(const TiXmlNode* parent) {
    const TiXmlElement* found = FindChildElement(parent, name);
    *element_ = found ? *found : TiXmlElement(name);
}

TiXmlNode* TiXmlTieTiXmlElement::Save(TiXmlNode* parent) const {
    if (!parent) return nullptr;
    auto* copy = new TiXmlElement(*element_);
    copy->SetValue(name);
    return parent->LinkEndChild(copy);
}

void AddTie(TieList& list, const std::string& name, const TieList& nested) {
    AppendTie(std::make_shared<TiXmlTieTieList>(name, nested), list);
}

void AddTie(TieList& list, const std::string& name, TiXmlElement& element) {
    AppendTie(std::make_shared<TiXmlTieTiXmlElement>(name, element), list);
}

void LoadTies(const TieList& list, const TiXmlNode* parent) {
    for (const auto& tie : list) tie->Load(parent);
}

bool SaveTies(const TieList& list, TiXmlNode* parent) {
    if (!parent) return false;
    for (const auto& tie : list) tie->Save(parent);
    return true;
}

bool LoadTiesFromFile(const std::string& path, const TieList& list, std::string* error) {
    TiXmlDocument doc;
    if (!ReadXmlFile(path, doc, error)) return false;
    LoadTies(list, doc.RootElement());
    return true;
}

std::string TiesFileBytes(const std::string& encoding, const TieList& list) {
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", encoding, ""));
    SaveTies(list, doc.LinkEndChild(new TiXmlElement("root")));
    return XmlFileBytes(doc);
}

bool SaveTiesToFile(const std::string& encoding, const TieList& list, const std::string& path, std::string* error,
                    unsigned mode) {
    return Platform::WriteFileAtomic(path, TiesFileBytes(encoding, list), error, mode);
}

bool SaveTiesToString(const TieList& list, const std::string& rootName, std::string& text) {
    TiXmlElement root(rootName);
    SaveTies(list, &root);
    text = PrintXml(root);
    return true;
}

bool LoadTiesFromString(const std::string& text, const TieList& list, std::string* error) {
    TiXmlDocument doc;
    if (!ParseXml(text, doc, error)) return false;
    LoadTies(list, doc.RootElement());
    return true;
}

void CopyTies(const TieList& from, const TieList& to) {
    TiXmlElement item("item");
    SaveTies(from, &item);
    LoadTies(to, &item);
}

bool RemoveTie(TieList& list, const std::string& name) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->name == name) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace Utility
