// The proxy password in the settings file: written only obfuscated (never as plain
// text); a plain value written by an older version is still read, once.
#pragma once

#include <string>

#include "xmltie/TiXmlTie.h"

namespace Utility {

// Obfuscated form: the prefix "vxobf1:" and hexadecimal digits; empty text stays empty.
std::string ObfuscateText(const std::string& plain);
// The plain text of an obfuscated form; any other text is taken as plain.
std::string RevealText(const std::string& stored);

}  // namespace Utility

class CProxyPasswordTie : public Utility::TiXmlTieBase {
public:
    CProxyPasswordTie(std::string tieName, std::string& member)
        : TiXmlTieBase(std::move(tieName)), member_(&member), default_(member) {}
    void Load(const TiXmlNode* parent) override;
    TiXmlNode* Save(TiXmlNode* parent) const override;

private:
    std::string* member_;
    std::string default_;
};
