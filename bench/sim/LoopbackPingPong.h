// The floors of a round trip over loopback, measured beside the broker's: a request of a
// given size sent over TCP to a thread that answers each with an answer of a given size.
// Both sockets are set up as the client library and the broker set theirs (no delay).
// With two threads the sender blocks on its socket until the answer is in; with three,
// as an order's round trip runs through the client library, the sender waits on a
// condition variable and a reader thread of its own reads the answer and wakes it. Also
// the process's own context switches and page faults, to put beside a benchmark's round
// trips.
//
// Two fresh threads that only hand a message to and fro may be kept on one core by the
// scheduler at first, where they answer several times as fast as they do once it has
// moved one of them to a core of its own, a few milliseconds later on an idle machine,
// for good: the two-thread floor runs for a while before it is timed, so a floor of a few
// thousand round trips reads what a long ping-pong does.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

// A socket listening on a free loopback port, for one connection; `address` is where it
// listens. -1 when there is none.
inline int ListenOnLoopback(sockaddr_in& address) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len) != 0) {
        if (listener >= 0) ::close(listener);
        return -1;
    }
    return listener;
}

class LoopbackPingPong {
public:
    enum class Waiting { OnTheSocket, ThroughAReader };

    explicit LoopbackPingPong(std::size_t bytes) : LoopbackPingPong(bytes, bytes, Waiting::OnTheSocket) {}
    LoopbackPingPong(std::size_t requestBytes, std::size_t answerBytes, Waiting waiting)
        : request_(requestBytes, 'x'), answer_(answerBytes, 'y') {
        if (!Connect()) return;
        echo_ = std::thread([this] {
            std::string in(request_.size(), 0);
            while (ReadAll(server_, in) && WriteAll(server_, answer_)) {
            }
        });
        if (waiting == Waiting::ThroughAReader) {
            reader_ = std::thread([this] { Read(); });
            return;
        }
        const auto settled = std::chrono::steady_clock::now() + kSettling;
        while (std::chrono::steady_clock::now() < settled && Rate(100) > 0) {
        }
    }

    ~LoopbackPingPong() {
        if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
        if (echo_.joinable()) echo_.join();
        if (reader_.joinable()) reader_.join();
        if (client_ >= 0) ::close(client_);
        if (server_ >= 0) ::close(server_);
    }

    LoopbackPingPong(const LoopbackPingPong&) = delete;
    LoopbackPingPong& operator=(const LoopbackPingPong&) = delete;

    bool Ok() const { return echo_.joinable(); }

    // Round trips per second over `n` of them; 0 when one failed.
    double Rate(long n) {
        std::string in(answer_.size(), 0);
        auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < n; ++i) {
            if (!WriteAll(client_, request_)) return 0;
            if (!reader_.joinable()) {
                if (!ReadAll(client_, in)) return 0;
                continue;
            }
            std::unique_lock<std::mutex> lock(mutex_);
            answered_.wait(lock, [&] { return answers_ > taken_ || failed_; });
            if (failed_) return 0;
            ++taken_;
        }
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        return static_cast<double>(n) / took.count();
    }

private:
    static constexpr std::chrono::milliseconds kSettling{50};

    bool Connect() {
        sockaddr_in a{};
        const int listener = ListenOnLoopback(a);
        if (listener < 0) return false;
        client_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (client_ >= 0 && ::connect(client_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            server_ = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        if (server_ < 0) return false;
        int one = 1;
        ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(server_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return true;
    }

    // The reader thread: each answer read wakes the sender, as the client library's thread
    // wakes a caller waiting for a trade (the lock only passed through, the sender woken
    // after it is let go).
    void Read() {
        std::string in(answer_.size(), 0);
        bool ok = true;
        while (ok) {
            ok = ReadAll(client_, in);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (ok)
                    ++answers_;
                else
                    failed_ = true;
            }
            answered_.notify_all();
        }
    }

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

    std::string request_, answer_;
    int client_ = -1, server_ = -1;
    std::thread echo_, reader_;
    std::mutex mutex_;
    std::condition_variable answered_;
    long answers_ = 0, taken_ = 0;  // under mutex_
    bool failed_ = false;
};

// The context switches, minor page faults and processor time (in user space and in the
// kernel) of every thread of the process so far.
struct ProcessCounts {
    long switches = 0, pageFaults = 0;
    double userSeconds = 0, systemSeconds = 0;

    static ProcessCounts Now() {
        rusage u{};
        ::getrusage(RUSAGE_SELF, &u);
        auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
        return {u.ru_nvcsw + u.ru_nivcsw, u.ru_minflt, seconds(u.ru_utime), seconds(u.ru_stime)};
    }
};
