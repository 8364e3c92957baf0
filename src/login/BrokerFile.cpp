// Reading and writing "brokers.xml" for the server-configuration dialog.
#include "login/BrokerFile.h"

#include <tinyxml.h>

#include <memory>

#include "settings/Config.h"
#include "settings/Folders.h"
#include "xmltie/TiXmlTie.h"
#include "xmltie/XmlDocument.h"

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Every attribute of the element the ties are loaded from, written back as they were.
class CRootAttributesTie : public Utility::TiXmlTieBase {
public:
    explicit CRootAttributesTie(Attributes& attributes) : TiXmlTieBase(std::string()), attributes_(&attributes) {}
    void Load(const TiXmlNode* parent) override {
        attributes_->clear();
        const TiXmlElement* element = parent ? parent->ToElement() : nullptr;
        if (!element) return;
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            attributes_->emplace_back(a->NameTStr(), a->ValueStr());
    }
    TiXmlNode* Save(TiXmlNode* parent) const override {
        for (const auto& [attribute, value] : *attributes_) Utility::SetAttribute(parent, attribute, value);
        return nullptr;
    }

private:
    Attributes* attributes_;
};

// The brokers as the root's child elements, one "item" each (any element name is read).
class CBrokerItemsTie : public Utility::TiXmlTieBase {
public:
    explicit CBrokerItemsTie(BrokerList& brokers) : TiXmlTieBase("item"), brokers_(&brokers) {}
    void Load(const TiXmlNode* parent) override {
        brokers_->clear();
        for (const TiXmlElement* item = Utility::FirstChildElement(parent); item;
             item = Utility::NextSiblingElement(item)) {
            BrokerConfig broker;
            Utility::TieList ties;
            broker.BindXml(ties);
            Utility::LoadTies(ties, Utility::AsNode(item));
            brokers_->Set(broker);
        }
    }
    TiXmlNode* Save(TiXmlNode* parent) const override {
        TiXmlNode* last = nullptr;
        for (auto& entry : *brokers_) {
            Utility::TieList ties;
            entry.second.BindXml(ties);
            last = Utility::AsNode(Utility::AppendElement(parent, name));
            Utility::SaveTies(ties, last);
        }
        return last;
    }

private:
    BrokerList* brokers_;
};

Utility::TieList FileTies(BrokerFile& file) {
    Utility::TieList ties;
    Utility::AppendTie(std::make_shared<CRootAttributesTie>(file.rootAttributes), ties);
    Utility::AppendTie(std::make_shared<CBrokerItemsTie>(file.brokers), ties);
    return ties;
}

}  // namespace

std::string GetUserBrokerFilePath() { return CConfig::GetInstance().GetUserFilePath("brokers.xml"); }

ServerListSource ReadServerList(const std::function<bool(const std::string& path, std::string* error)>& read) {
    ServerListSource source;
    const std::string first = CConfig::GetInstance().GetBrokerListPath();
    if (read(first, &source.error)) {
        source.path = first;
        source.error.clear();
        return source;
    }
    source.unreadable = first;
    // The trader's own list could not be read: the shipped one is offered meanwhile (when
    // it is another file: a copy run where it was built keeps its list in the same file).
    const std::string shipped = Utility::GetModulePath("brokers.xml");
    if (shipped != first && read(shipped, nullptr)) source.path = shipped;
    return source;
}

bool ReadBrokerFile(const std::string& path, BrokerFile& file, std::string* error) {
    TiXmlDocument doc;
    if (!Utility::ReadXmlFile(path, doc, error)) return false;
    if (ReadBrokerFile(doc, file)) return true;
    if (error) *error = path + ": 没有根元素";
    return false;
}

bool ReadBrokerFile(const TiXmlDocument& doc, BrokerFile& file) {
    if (!doc.RootElement()) return false;
    BrokerFile read;
    Utility::LoadTies(FileTies(read), doc.RootElement());
    file = std::move(read);
    return true;
}

bool WriteBrokerFile(const std::string& path, const BrokerFile& file, std::string* error) {
    // The ties only read through their members when saving.
    return Utility::SaveTiesToFile("GB2312", FileTies(const_cast<BrokerFile&>(file)), path, error, 0644);
}

std::string BrokerListImage(const BrokerList& brokers) {
    Utility::TieList ties;
    BrokerList copy = brokers;
    Utility::AddTie(ties, "brokers", copy, BrokerList());
    std::string text;
    Utility::SaveTiesToString(ties, "root", text);
    return text;
}
