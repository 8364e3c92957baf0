// The listener of a loopback port, and a connection holding one, read from the kernel's
// socket tables.
#include "platform/PortListener.h"

#include <pwd.h>

#include <cstdlib>
#include <iterator>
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

// One socket of a table: its state (two hex digits), owner and inode.
struct SocketRow {
    std::string state, uid, inode;
};

// Calls `row` for each socket of the table whose local port is `port` at a loopback or
// wildcard address (one a loopback listener there would clash with), until it returns true.
template <class Row>
void ForEachLoopbackSocket(const std::string& table, int port, Row row) {
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);  // the column titles
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, queues, timer, retransmits, timeout;
        SocketRow socket;
        if (!(fields >> slot >> local >> remote >> socket.state >> queues >> timer >> retransmits >> socket.uid)) continue;
        fields >> timeout >> socket.inode;
        const std::size_t colon = local.find(':');
        if (colon == std::string::npos || std::strtol(local.c_str() + colon + 1, nullptr, 16) != port ||
            !ReachedByLoopback(local.substr(0, colon)))
            continue;
        if (row(socket)) return;
    }
}

// The first answer of `ask` for this machine's tables (IPv4, then IPv6).
template <class Answer>
auto FromMachineTables(Answer ask) -> decltype(ask(std::string())) {
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::string table;
        if (!ReadWholeFile(path, table)) continue;
        if (auto found = ask(table)) return found;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PortListener> LoopbackListener(const std::string& table, int port) {
    std::optional<PortListener> found;
    ForEachLoopbackSocket(table, port, [&](const SocketRow& socket) {
        if (socket.state != kListening) return false;
        found = PortListener{static_cast<uid_t>(std::strtoul(socket.uid.c_str(), nullptr, 10)), socket.inode};
        return true;
    });
    return found;
}

std::optional<PortListener> LoopbackListener(int port) {
    return FromMachineTables([port](const std::string& table) { return LoopbackListener(table, port); });
}

namespace {

// Which of two connections on one port to name: one that is open holds the port until it
// ends; one that is closing frees it once closed; one in TIME_WAIT keeps no listener that
// reuses its address (as ours do) from the port, so it is named only when nothing else is
// there. The lower the rank, the more it holds the port.
int HoldRank(const std::string& state) {
    if (!IsClosingState(state)) return 0;
    return state == "TIME_WAIT" ? 2 : 1;
}

// The state of the two to name: the one holding the port most, the first on a tie.
std::optional<std::string> Holding(std::optional<std::string> first, std::optional<std::string> second) {
    if (!first || (second && HoldRank(*second) < HoldRank(*first))) return second;
    return first;
}

}  // namespace

std::optional<std::string> PortConnectionState(const std::string& table, int port) {
    // The kernel's numbers of the TCP states (include/net/tcp_states.h).
    static const char* const kStates[] = {"",          "ESTABLISHED", "SYN_SENT",   "SYN_RECV", "FIN_WAIT1", "FIN_WAIT2",
                                          "TIME_WAIT", "CLOSE",       "CLOSE_WAIT", "LAST_ACK", "LISTEN",    "CLOSING"};
    std::optional<std::string> found;
    ForEachLoopbackSocket(table, port, [&](const SocketRow& socket) {
        const long state = std::strtol(socket.state.c_str(), nullptr, 16);
        if (socket.state == kListening || state <= 0 || state >= static_cast<long>(std::size(kStates))) return false;
        found = Holding(found, std::string(kStates[state]));
        return HoldRank(*found) == 0;  // nothing holds it more
    });
    return found;
}

std::optional<std::string> PortConnectionState(int port) {
    std::optional<std::string> found;
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::string table;
        if (ReadWholeFile(path, table)) found = Holding(found, PortConnectionState(table, port));
    }
    return found;
}

bool IsClosingState(const std::string& state) {
    return state != "ESTABLISHED" && state != "SYN_SENT" && state != "SYN_RECV";
}

std::string UserName(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->pw_name;
    return "uid " + std::to_string(uid);
}

}  // namespace Platform
