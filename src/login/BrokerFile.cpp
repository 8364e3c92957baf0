// Reading and writing "brokers.xml" for the server-configuration dialog.
#include "login/BrokerFile.h"

#include <tinyxml.h>

#include <memory>

#include "login/BrokerConfig.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "settings/UserFolder.h"
#include "xmltie/TiXmlTie.h"
#include "xmltie/XmlDocument.h"

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Every attribute of the element the ties are loaded from, written back as they were.
class CRootAttributesTie : public Utility::TiXmlTieBase {
public:
    // The tie has no name of its own because it works on the element it is given, not on a child.
    // It keeps a pointer, so the attribute list must outlive it.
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
        // Attributes add no child node, so there is none to return.
        return nullptr;
    }

private:
    Attributes* attributes_;
};

// The brokers as the root's child elements, one "item" each (any element name is read).
class CBrokerItemsTie : public Utility::TiXmlTieBase {
public:
    // The name "item" matters only for saving; Load takes child elements of any name.
    explicit CBrokerItemsTie(BrokerList& brokers) : TiXmlTieBase("item"), brokers_(&brokers) {}
    void Load(const TiXmlNode* parent) override {
        brokers_->clear();
        for (const TiXmlElement* item = Utility::FirstChildElement(parent); item;
             item = Utility::NextSiblingElement(item)) {
            BrokerConfig broker;
            // The ties point into the local broker, so they are made anew for each element and the
            // filled broker is then passed to the list.
            Utility::TieList ties;
            broker.BindXml(ties);
            Utility::LoadTies(ties, Utility::AsNode(item));
            brokers_->Set(broker);
        }
    }
    TiXmlNode* Save(TiXmlNode* parent) const override {
        // Stays null when the list is empty; otherwise ends as the element of the last broker.
        TiXmlNode* last = nullptr;
        for (auto& entry : *brokers_) {
            Utility::TieList ties;
            entry.second.BindXml(ties);
            // The element has to exist first, as the broker's ties write their attributes and
            // children into it.
            last = Utility::AsNode(Utility::AppendElement(parent, name));
            Utility::SaveTies(ties, last);
        }
        return last;
    }

private:
    BrokerList* brokers_;
};

// Both ties work on the root element itself, one on its attributes and one on its children. They
// hold pointers into file, so the returned list must not be used after file is gone.
Utility::TieList FileTies(BrokerFile& file) {
    Utility::TieList ties;
    Utility::AppendTie(std::make_shared<CRootAttributesTie>(file.rootAttributes), ties);
    Utility::AppendTie(std::make_shared<CBrokerItemsTie>(file.brokers), ties);
    return ties;
}

}  // namespace

std::string GetUserBrokerFilePath() { return CConfig::GetInstance().GetUserFilePath("brokers.xml"); }

std::string ShippedBrokerListPath() {
    const std::string beside = Utility::GetModulePath("brokers.xml");
    // When the user's file is itself the brokers.xml beside the program, that path holds the
    // trader's list, and the shipped one is looked for in the shipped folder instead.
    return GetUserBrokerFilePath() == beside ? Utility::GetModulePath("shipped/brokers.xml") : beside;
}

void SetListAsideNow(const std::string& path, ServerListSource& source) {
    source.setAside = Utility::CUserFolder::Holding(path).SetAside(path, &source.setAsideError);
}

// Tries the configured list first and falls back to the shipped one. An empty source.path in the
// result means that neither could be used; error and unusable describe the first list even when
// the fallback succeeds.
ServerListSource ReadServerList(const std::function<ListRead(const std::string& path, std::string* error)>& read,
                                const SetListAside& setAside) {
    ServerListSource source;
    const std::string first = CConfig::GetInstance().GetBrokerListPath();
    const ListRead got = read(first, &source.error);
    if (got == ListRead::Read) {
        source.path = first;
        source.error.clear();
        return source;
    }
    // No list there (the trader's own, set aside before): the shipped one, nothing to tell.
    if (got == ListRead::Missing) source.error.clear();
    else source.unusable = first;
    if (got == ListRead::NoServer) {
        source.noServer = true;
        source.error = first + ": 没有列出任何服务器";
    }
    // Only a broken file at the user's own path is set aside; one that is unreadable or lists no
    // server stays where it is.
    if (got == ListRead::Broken && first == GetUserBrokerFilePath()) setAside(first, source);
    // The trader's own list cannot be used: the shipped one is offered meanwhile.
    const std::string shipped = ShippedBrokerListPath();
    // The path test avoids reading the same file a second time, and the null error keeps the
    // message about the first list.
    if (shipped != first && read(shipped, nullptr) == ListRead::Read) source.path = shipped;
    return source;
}

LoginServerList ReadLoginServerList() {
    LoginServerList list;
    // Both read attempts fill the same list.brokers; a successful shipped read replaces what the
    // first list left there.
    list.source = ReadServerList(
        [&list](const std::string& path, std::string* error) { return ReadServerListFile(path, list.brokers, error); });
    // A list with brokers but no server groups still fills list.brokers. If the shipped list fails
    // too, the path is empty and those brokers must not be offered.
    if (list.source.path.empty()) list.brokers.clear();
    return list;
}

// One broker with one server group is enough; an empty broker list gives false.
bool ListsAServer(const std::vector<BrokerConfig>& brokers) {
    for (const BrokerConfig& broker : brokers)
        if (!broker.Servers.empty()) return true;
    return false;
}

bool ListsAServer(const BrokerList& brokers) {
    for (const auto& entry : brokers)
        if (!entry.second.Servers.empty()) return true;
    return false;
}

namespace {

// Reads and parses the list; `load` takes a parsed document (false when it has no root).
ListRead ReadListFile(const std::string& path, std::string* error, const std::function<bool(const TiXmlDocument&)>& load) {
    TiXmlDocument doc;
    const Utility::UserFileRead read = Utility::CUserFolder::Holding(path).ReadXml(path, doc, error);
    if (read == Utility::UserFileRead::Missing) return ListRead::Missing;
    if (read == Utility::UserFileRead::Unreadable) return ListRead::Unreadable;
    if (read == Utility::UserFileRead::Broken) return ListRead::Broken;
    // A document that parsed but has no root counts as broken too. ReadXml reported no failure in
    // that case, so the message is set here.
    if (load(doc)) return ListRead::Read;
    if (error) *error = path + ": 没有根元素";
    return ListRead::Broken;
}

}  // namespace

ListRead ReadServerListFile(const std::string& path, std::vector<BrokerConfig>& brokers, std::string* error) {
    const ListRead read = ReadListFile(path, error, [&](const TiXmlDocument& doc) { return ReadBrokerList(doc, brokers); });
    // The server check comes after loading, so on NoServer the brokers have already been replaced;
    // on the earlier failures they are untouched.
    return read != ListRead::Read ? read : ListsAServer(brokers) ? ListRead::Read : ListRead::NoServer;
}

ListRead ReadServerListFile(const std::string& path, BrokerFile& file, std::string* error) {
    const ListRead read = ReadListFile(path, error, [&](const TiXmlDocument& doc) { return ReadBrokerFile(doc, file); });
    return read != ListRead::Read ? read : ListsAServer(file.brokers) ? ListRead::Read : ListRead::NoServer;
}

// Unlike ReadServerListFile, this accepts a file without any server and does not tell the kinds of
// failure apart.
bool ReadBrokerFile(const std::string& path, BrokerFile& file, std::string* error) {
    TiXmlDocument doc;
    if (Utility::CUserFolder::Holding(path).ReadXml(path, doc, error) != Utility::UserFileRead::Read) return false;
    if (ReadBrokerFile(doc, file)) return true;
    if (error) *error = path + ": 没有根元素";
    return false;
}

bool ReadBrokerFile(const TiXmlDocument& doc, BrokerFile& file) {
    if (!doc.RootElement()) return false;
    // Loaded into a fresh object and moved over at the end, so file keeps its contents when there
    // is no root, and nothing from its old state mixes with the new.
    BrokerFile read;
    Utility::LoadTies(FileTies(read), doc.RootElement());
    file = std::move(read);
    return true;
}

// The bytes come from the same FileTies that ReadBrokerFile loads with, so a change to the ties
// alters reading and writing together.
bool WriteBrokerFile(const std::string& path, const BrokerFile& file, std::string* error) {
    // The ties only read through their members when saving. The server dialog stays open
    // on a failure: the trader decides what to do, nothing is written later behind it.
    return Utility::CUserFolder::Holding(path).Write(path, "服务器配置",
                                                    Utility::TiesFileBytes("GB2312", FileTies(const_cast<BrokerFile&>(file))),
                                                    error, Utility::CUserFolder::Retry::No);
}

std::string BrokerListImage(const BrokerList& brokers) {
    Utility::TieList ties;
    // A tie needs a modifiable object to bind to, so the const list is copied first.
    BrokerList copy = brokers;
    Utility::AddTie(ties, "brokers", copy, BrokerList());
    std::string text;
    Utility::SaveTiesToString(ties, "root", text);
    return text;
}
