// Loopback TCP ports held for tests' servers while they are down or not yet up.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VxTest {

// A loopback port (a free one for 0) bound without listening while a test's server is
// down: a connection to it is refused as to a server that is down, and neither an
// outgoing connection nor another program's server is given it meanwhile (the ports lie
// among the ephemeral ones). Our servers listen with SO_REUSEADDR, which lets them take
// the port beside the hold: a test keeps holding it until its server is up again.
class PortHold {
public:
    explicit PortHold(int port = 0) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        const int on = 1;
        // Also lets a given port be taken again beside its server's own closed connections.
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~PortHold() { ::close(fd_); }
    PortHold(const PortHold&) = delete;
    PortHold& operator=(const PortHold&) = delete;
    // The port held, 0 when it could not be bound.
    int Port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

}  // namespace VxTest
