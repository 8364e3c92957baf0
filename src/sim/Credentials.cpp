// The text forms of credentials.dat.
#include "sim/Credentials.h"

#include <cstdio>
#include <sstream>
#include <string_view>

#include "sim/PasswordHash.h"
#include "sim/Records.h"

namespace Sim {

namespace {

constexpr std::string_view kBoundHead = "vxsim credentials 3\n";
constexpr std::string_view kUnboundHead = "vxsim credentials 2\n";

bool Begins(const std::string& data, std::string_view head) { return data.compare(0, head.size(), head) == 0; }

}  // namespace

std::string CredentialsFileText(const CredentialsText& c) {
    std::string text(kBoundHead);
    text += "broker " + c.broker + "\n";
    text += "investor " + c.investor + "\n";
    text += "folder " + c.folder + "\n";
    text += "password " + c.password + "\n";
    text += "fund " + c.fund + "\n";
    char check[32];
    std::snprintf(check, sizeof check, "check %08x\n", static_cast<unsigned>(Crc32(text.data(), text.size())));
    return text + check;
}

bool IsCredentialsText(const std::string& data) { return Begins(data, kBoundHead) || Begins(data, kUnboundHead); }

bool ParseCredentials(const std::string& data, CredentialsText& c, std::string& why) {
    c = {};
    c.bound = Begins(data, kBoundHead);
    const std::size_t checkAt = data.rfind("check ");
    unsigned crc = 0;
    char end = 0;
    if (!IsCredentialsText(data) || checkAt == std::string::npos || data.size() - checkAt != 15 ||
        data.back() != '\n' || std::sscanf(data.c_str() + checkAt, "check %8x%c", &crc, &end) != 2 || end != '\n' ||
        Crc32(data.data(), checkAt) != crc) {
        why = "its check does not match";
        return false;
    }
    std::istringstream lines(data.substr(kBoundHead.size(), checkAt - kBoundHead.size()));
    std::string key, value;
    while (lines >> key >> value) {
        if (key == "password") c.password = value;
        else if (key == "fund") c.fund = value;
        else if (c.bound && key == "broker") c.broker = value;
        else if (c.bound && key == "investor") c.investor = value;
        else if (c.bound && key == "folder") c.folder = value;
    }
    if (!IsPasswordHash(c.password) || !IsPasswordHash(c.fund)) {
        why = "a password hash is missing or malformed";
        return false;
    }
    if (c.bound && (c.broker.empty() || c.investor.empty() || c.folder.empty())) {
        why = "it does not name its broker, investor and data folder";
        return false;
    }
    return true;
}

}  // namespace Sim
