// The listener of a loopback port, read from the kernel's socket tables.
#include "platform/PortListener.h"

#include <pwd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/AtomicFile.h"

namespace Platform {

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

}  // namespace

std::optional<PortListener> LoopbackListener(const std::string& table, int port) {
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);  // the column titles
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
        fields >> timeout >> inode;
        const std::size_t colon = local.find(':');
        if (state != kListening || colon == std::string::npos) continue;
        if (std::strtol(local.c_str() + colon + 1, nullptr, 16) != port || !ReachedByLoopback(local.substr(0, colon)))
            continue;
        return PortListener{static_cast<uid_t>(std::strtoul(uid.c_str(), nullptr, 10)), inode};
    }
    return std::nullopt;
}

std::optional<PortListener> LoopbackListener(int port) {
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::string table;
        if (!ReadWholeFile(path, table)) continue;
        if (auto listener = LoopbackListener(table, port)) return listener;
    }
    return std::nullopt;
}

std::string UserName(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->pw_name;
    return "uid " + std::to_string(uid);
}

}  // namespace Platform
