// The connection test's workers: name look-up, a connect bounded in time, the result
// posted back to the dialog.
#include "login/ConnectionTest.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "log/HighResolutionClock.h"

namespace {

// Closes the socket when it goes out of scope.
struct SocketGuard {
    int fd;
    ~SocketGuard() {
        if (fd >= 0) ::close(fd);
    }
};

bool ResolveFirstIPv4(const std::string& host, sockaddr_in& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    return true;
}

}  // namespace

bool TryConnect(const std::string& host, unsigned short port, int timeoutMs) {
    sockaddr_in address{};
    if (!ResolveFirstIPv4(host, address)) return false;
    address.sin_port = htons(port);

    SocketGuard socket{::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP)};
    if (socket.fd < 0) return false;
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    if (errno != EINPROGRESS) return false;

    pollfd waiting{socket.fd, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&waiting, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

void ServerConnectTest(std::shared_ptr<FrontServer> copy) {
    std::string host = copy->address;
    const std::size_t scheme = host.find("://");
    if (scheme != std::string::npos) host = host.substr(scheme + 3);

    const Utility::CHighResolutionClock clock;
    const std::int64_t start = clock.GetElapsedMilliseconds();
    if (TryConnect(host, copy->port))
        copy->status = std::to_string(clock.GetElapsedMilliseconds() - start) + "ms";
    else
        copy->status = FrontServer::kFailed;

    const Platform::HWND window = copy->window;
    const auto lParam = reinterpret_cast<Platform::LPARAM>(copy.get());
    Platform::PostMessage(window, WM_SERVER_TEST_RESULT, 0, lParam, std::move(copy));
}

void StartServerConnectTest(std::shared_ptr<FrontServer> copy) {
    std::thread(ServerConnectTest, std::move(copy)).detach();
}

std::shared_ptr<FrontServer> CurrentTestResult(Platform::LPARAM lParam) {
    const Platform::Payload& payload = Platform::CurrentPayload();
    if (!payload || reinterpret_cast<Platform::LPARAM>(payload.get()) != lParam) return nullptr;
    return std::static_pointer_cast<FrontServer>(payload);
}
