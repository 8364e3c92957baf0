// Fronts reached through a proxy: the client library speaks SOCKS5 (with user and
// password), SOCKS4a and HTTP CONNECT to a small proxy in the test, which relays to
// the broker; the credentials arrive decoded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "BrokerFixture.h"

using namespace SimTest;
using namespace TradeApi;

namespace {

bool ReadExactly(int fd, void* buf, std::size_t n) {
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const std::string& s) {
    return ::send(fd, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
}

int ConnectLoopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A one-connection-at-a-time proxy of the given kind. It records the target and the
// credentials it was given and then relays bytes both ways.
class TestProxy {
public:
    explicit TestProxy(std::string kind) : kind_(std::move(kind)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TestProxy() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    int Port() const { return port_; }
    std::string Seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    void Note(const std::string& s) {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_ += s + ";";
    }

    void Serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int client = ::accept(listener_, nullptr, nullptr);
            int target = Handshake(client);
            if (target >= 0) Relay(client, target);
            ::close(client);
            if (target >= 0) ::close(target);
        }
    }

    int Handshake(int fd) {
        unsigned char b[512];
        std::string host;
        int port = 0;
        if (kind_ == "socks5") {
            if (!ReadExactly(fd, b, 2) || !ReadExactly(fd, b + 2, b[1])) return -1;
            WriteAll(fd, std::string("\x05\x02", 2));
            if (!ReadExactly(fd, b, 2) || !ReadExactly(fd, b + 2, b[1] + 1u)) return -1;
            std::string user(reinterpret_cast<char*>(b + 2), b[1]);
            std::size_t plen = b[2 + b[1]];
            if (!ReadExactly(fd, b, plen)) return -1;
            Note("user=" + user + " password=" + std::string(reinterpret_cast<char*>(b), plen));
            WriteAll(fd, std::string("\x01\x00", 2));
            if (!ReadExactly(fd, b, 5) || b[3] != 3 || !ReadExactly(fd, b + 5, b[4] + 2u)) return -1;
            host.assign(reinterpret_cast<char*>(b + 5), b[4]);
            port = b[5 + b[4]] << 8 | b[6 + b[4]];
            WriteAll(fd, std::string("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00", 10));
        } else if (kind_ == "socks4") {
            if (!ReadExactly(fd, b, 8)) return -1;
            port = b[2] << 8 | b[3];
            std::string user, name;
            char c;
            while (ReadExactly(fd, &c, 1) && c) user += c;
            while (ReadExactly(fd, &c, 1) && c) name += c;
            host = name;
            Note("user=" + user);
            WriteAll(fd, std::string("\x00\x5a\x00\x00\x00\x00\x00\x00", 8));
        } else {
            std::string head;
            char c;
            while (head.find("\r\n\r\n") == std::string::npos && ReadExactly(fd, &c, 1)) head += c;
            std::size_t sp = head.find(' ');
            std::string target = head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1);
            host = target.substr(0, target.rfind(':'));
            port = std::stoi(target.substr(target.rfind(':') + 1));
            std::size_t auth = head.find("Proxy-Authorization: Basic ");
            if (auth != std::string::npos) Note("auth=" + head.substr(auth + 27, head.find('\r', auth) - auth - 27));
            WriteAll(fd, "HTTP/1.1 200 Connection established\r\n\r\n");
        }
        Note("target=" + host + ":" + std::to_string(port));
        return ConnectLoopback(port);
    }

    void Relay(int a, int b) {
        char buf[65536];
        while (!stop_) {
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
                ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
                if (n <= 0) return;
                if (::send(p[1 - i].fd, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) return;
            }
        }
    }

    std::string kind_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::string seen_;
};

}  // namespace

TEST_F(BrokerTest, FrontsAreReachedThroughSocksAndHttpProxies) {
    StartBroker();
    struct Case {
        const char* kind;
        const char* credentials;  // as a login dialog percent-encodes them
        const char* expected;
    } cases[] = {
        {"socks5", "us%40er:p%3Aw%2Fd", "user=us@er password=p:w/d;"},
        {"socks4", "trader:", "user=trader;"},
        {"http", "us%40er:secret", "auth=dXNAZXI6c2VjcmV0;"},  // base64 of "us@er:secret"
    };
    for (const Case& k : cases) {
        TestProxy proxy(k.kind);
        std::string front = std::string(k.kind) + "://localhost:" + std::to_string(broker->TradePort()) + "/" +
                            k.credentials + "@127.0.0.1:" + std::to_string(proxy.Port());
        TraderClient c(front);
        ASSERT_TRUE(c.WaitConnected()) << k.kind;
        EXPECT_EQ(c.Login().ErrorId(), 0) << k.kind;
        EXPECT_EQ(proxy.Seen(), std::string(k.expected) + "target=localhost:" + std::to_string(broker->TradePort()) + ";")
            << k.kind;
    }
}
