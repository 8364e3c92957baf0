// The owner of a loopback listener, and the question before logging in to another user's
// server on this machine.
#include "login/LocalServerOwner.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/AtomicFile.h"
#include "tradeapi/FrontAddress.h"

namespace {

constexpr char kListening[] = "0A";

// A local address of the table ("0100007F" for 127.0.0.1, 32 digits for IPv6, the
// address's bytes as the kernel's words print them): a loopback or wildcard address.
bool ReachedByLoopback(const std::string& hex) {
    if (hex.find_first_not_of('0') == std::string::npos) return true;   // any address
    if (hex.size() == 8) return hex.compare(6, 2, "7F") == 0;             // 127.0.0.0/8
    if (hex == "00000000000000000000000001000000") return true;          // ::1
    return hex.size() == 32 && hex.compare(0, 24, "0000000000000000FFFF0000") == 0 && hex.compare(30, 2, "7F") == 0;
}

std::string UserName(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->pw_name;
    return "uid " + std::to_string(uid);
}

}  // namespace

std::optional<uid_t> LoopbackListenerOwner(const std::string& table, int port) {
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);  // the column titles
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
        const std::size_t colon = local.find(':');
        if (state != kListening || colon == std::string::npos) continue;
        if (std::strtol(local.c_str() + colon + 1, nullptr, 16) != port || !ReachedByLoopback(local.substr(0, colon)))
            continue;
        return static_cast<uid_t>(std::strtoul(uid.c_str(), nullptr, 10));
    }
    return std::nullopt;
}

std::optional<uid_t> LoopbackListenerOwner(int port) {
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::string table;
        if (!Platform::ReadWholeFile(path, table)) continue;
        if (const auto owner = LoopbackListenerOwner(table, port)) return owner;
    }
    return std::nullopt;
}

std::string ForeignLocalServerQuestion(const LoginRequest& request) {
    std::vector<std::string> fronts = request.tradingFronts;
    fronts.insert(fronts.end(), request.marketDataFronts.begin(), request.marketDataFronts.end());
    for (const std::string& text : fronts) {
        const auto front = TradeApi::ParseFrontAddress(text);
        if (!front || front->ViaProxy() || !IsLoopbackHost(front->host)) continue;
        const auto owner = LoopbackListenerOwner(std::atoi(front->port.c_str()));
        if (!owner || *owner == ::geteuid()) continue;
        return "本机 " + front->host + ":" + front->port + " 上的服务器是另一个用户（" + UserName(*owner) +
               "）运行的，不是您自己的：登录后，您的账户及其报单和成交都保存在该用户那里。\n"
               "要使用自己的模拟柜台，请用其他端口启动它（" + SimBrokerCommand() + " --trade-port 端口 --md-port 端口），"
               "并在“代理及服务器配置”中改用这些端口。\n\n仍然登录该服务器吗？";
    }
    return std::string();
}
