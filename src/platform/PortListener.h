// Who listens on a TCP port of this machine, from the kernel's tables of TCP sockets
// (/proc/net/tcp and tcp6, which every user may read): the socket's owner and its inode
// (which names it among a process's open files); a connection that holds the port where
// nothing listens; and the name of a user.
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
// The state of a connection (a socket that does not listen) whose own port is the port, at
// a loopback or wildcard address ("ESTABLISHED", "TIME_WAIT", the kernel's names): such a
// connection keeps a listener from the port too. Of several, the one that holds the port
// most: an open one before a closing one, TIME_WAIT last. None when the table has none;
// the same from this machine's tables.
std::optional<std::string> PortConnectionState(const std::string& table, int port);
std::optional<std::string> PortConnectionState(int port);
// Whether the connection of that state is closing (FIN_WAIT1 to CLOSING): the system
// frees its port once it has closed.
bool IsClosingState(const std::string& state);
// The user's name ("uid N" when the user has none).
std::string UserName(uid_t uid);

}  // namespace Platform
