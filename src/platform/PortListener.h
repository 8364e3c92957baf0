// Who listens on a TCP port of this machine, from the kernel's tables of TCP sockets
// (/proc/net/tcp and tcp6, which every user may read): the socket's owner and its inode
// (which names it among a process's open files), and the name of a user.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace Platform {

struct PortListener {
    uid_t owner = 0;
    std::string inode;
};

// The socket in a table (the text of /proc/net/tcp or tcp6) that listens on the port at a
// loopback or wildcard address; none when the table has none.
std::optional<PortListener> LoopbackListener(const std::string& table, int port);
// The same from this machine's tables.
std::optional<PortListener> LoopbackListener(int port);
// The user's name ("uid N" when the user has none).
std::string UserName(uid_t uid);

}  // namespace Platform
