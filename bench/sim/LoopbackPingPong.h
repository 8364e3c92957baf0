// The floor of a round trip over loopback, measured beside the broker's: one message of a
// given size sent over TCP to a thread that answers it with as many bytes, the sender
// blocking until the answer is in. Both sockets are set up as the client library and the
// broker set theirs (no delay), one thread on each side. Also the process's own context
// switches and page faults, to put beside a benchmark's round trips.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

class LoopbackPingPong {
public:
    explicit LoopbackPingPong(std::size_t bytes) : message_(bytes, 'x'), answer_(bytes, 0) {
        int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            if (listener >= 0) ::close(listener);
            return;
        }
        client_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (client_ >= 0 && ::connect(client_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            server_ = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        if (server_ < 0) return;
        int one = 1;
        ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(server_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        echo_ = std::thread([this] {
            std::string in(message_.size(), 0);
            while (ReadAll(server_, in) && WriteAll(server_, in)) {
            }
        });
    }

    ~LoopbackPingPong() {
        if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
        if (echo_.joinable()) echo_.join();
        if (client_ >= 0) ::close(client_);
        if (server_ >= 0) ::close(server_);
    }

    LoopbackPingPong(const LoopbackPingPong&) = delete;
    LoopbackPingPong& operator=(const LoopbackPingPong&) = delete;

    bool Ok() const { return echo_.joinable(); }

    // Round trips per second over `n` of them; 0 when one failed.
    double Rate(long n) {
        auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < n; ++i)
            if (!WriteAll(client_, message_) || !ReadAll(client_, answer_)) return 0;
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        return static_cast<double>(n) / took.count();
    }

private:
    static bool ReadAll(int fd, std::string& into) {
        for (std::size_t at = 0; at < into.size();) {
            ssize_t n = ::recv(fd, &into[at], into.size() - at, 0);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }
    static bool WriteAll(int fd, const std::string& what) {
        for (std::size_t at = 0; at < what.size();) {
            ssize_t n = ::send(fd, what.data() + at, what.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }

    std::string message_, answer_;
    int client_ = -1, server_ = -1;
    std::thread echo_;
};

// The context switches and minor page faults of every thread of the process so far.
struct ProcessCounts {
    long switches = 0, pageFaults = 0;

    static ProcessCounts Now() {
        rusage u{};
        ::getrusage(RUSAGE_SELF, &u);
        return {u.ru_nvcsw + u.ru_nivcsw, u.ru_minflt};
    }
};
