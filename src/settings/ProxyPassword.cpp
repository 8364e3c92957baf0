// Obfuscation of the proxy password in the settings file. It keeps the password off
// casual view (screens, backups, support mails); the file's mode 0600 is what guards it.
#include "settings/ProxyPassword.h"

namespace Utility {
namespace {

const char kPrefix[] = "vxobf1:";
const unsigned char kKey[] = {0x5A, 0xC3, 0x17, 0x9E, 0x24, 0xB8, 0x61, 0x0F, 0xD2, 0x3B, 0x86, 0x4E, 0xF1, 0x29, 0x7C, 0xA5};

int HexValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

}  // namespace

std::string ObfuscateText(const std::string& plain) {
    if (plain.empty()) return {};
    static const char digits[] = "0123456789abcdef";
    std::string out = kPrefix;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(plain[i]) ^ kKey[i % sizeof kKey] ^ static_cast<unsigned char>(i * 31);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string RevealText(const std::string& stored) {
    const std::size_t prefix = sizeof kPrefix - 1;
    if (stored.compare(0, prefix, kPrefix) != 0) return stored;
    std::string plain;
    for (std::size_t i = prefix; i + 1 < stored.size(); i += 2) {
        int hi = HexValue(stored[i]), lo = HexValue(stored[i + 1]);
        if (hi < 0 || lo < 0) return {};
        std::size_t n = plain.size();
        plain += static_cast<char>((hi << 4 | lo) ^ kKey[n % sizeof kKey] ^ static_cast<unsigned char>(n * 31));
    }
    return plain;
}

}  // namespace Utility

void CProxyPasswordTie::Load(const TiXmlNode* parent) {
    const TiXmlElement* element = Utility::FindChildElement(parent, name);
    *member_ = element ? Utility::RevealText(Utility::GetElementText(Utility::AsNode(element))) : default_;
}

TiXmlNode* CProxyPasswordTie::Save(TiXmlNode* parent) const {
    return Utility::AsNode(Utility::AppendTextElement(parent, name, Utility::ObfuscateText(*member_)));
}
