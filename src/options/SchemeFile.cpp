// Reading the scheme files.
#include "options/SchemeFile.h"

#include <tinyxml.h>

#include <functional>

#include "xmltie/XmlDocument.h"
#include "xmltie/XmlText.h"

namespace Option {

namespace {

// Calls `take` for every scheme of the file, in document order, first name first.
bool ForEachScheme(const std::string& path, const std::function<void(const std::string&, const TiXmlElement&)>& take) {
    TiXmlDocument doc;
    if (!Utility::ReadXmlFile(path, doc) || !doc.RootElement()) return false;
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* key = e->Attribute("_key");
        take(key ? std::string(key) : std::string(e->Value()), *e);
    }
    return true;
}

}  // namespace

bool ReadSkinFileSchemes(const std::string& path, std::map<std::string, std::string>& schemes) {
    return ForEachScheme(path, [&schemes](const std::string& name, const TiXmlElement& element) {
        schemes.emplace(name, Utility::GetElementText(&element));
    });
}

bool ReadListSkinSchemes(const std::string& path, std::map<std::string, Skin::CSkinElement>& schemes) {
    std::map<std::string, Skin::CSkinElement> read;
    if (!ForEachScheme(path, [&read](const std::string& name, const TiXmlElement& element) {
            if (read.count(name)) return;
            read[name].Read(&element);
        })) {
        return false;
    }
    schemes = std::move(read);
    return true;
}

}  // namespace Option
