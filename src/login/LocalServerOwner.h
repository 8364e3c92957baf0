// Whose server a login on this machine reaches: the owner of the socket that listens on a
// loopback port, from the kernel's tables of TCP sockets (/proc/net/tcp and tcp6, which
// every user may read). A simulated broker that another user of the machine started on the
// shipped ports keeps the accounts a terminal logs in with in that user's folder: the
// trader is asked before logging in to it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "login/LoginRequest.h"

// The user id in a socket table (the text of /proc/net/tcp or tcp6) of the socket that
// listens on the port at a loopback or wildcard address; none when the table has none.
std::optional<uid_t> LoopbackListenerOwner(const std::string& table, int port);
// The same from this machine's tables.
std::optional<uid_t> LoopbackListenerOwner(int port);

// The question to ask before a login whose fronts on this machine (not through a proxy)
// are served by another user's program; empty when none is.
std::string ForeignLocalServerQuestion(const LoginRequest& request);
