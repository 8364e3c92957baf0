// The connection test's workers: name look-up, a connect bounded in time, the result
// posted back to the dialog.
#include "login/ConnectionTest.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/eventfd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "log/HighResolutionClock.h"

namespace {

// Closes the socket when it goes out of scope.
struct SocketGuard {
    int fd;
    ~SocketGuard() {
        if (fd >= 0) ::close(fd);
    }
};

// The running tests, and the event that StopServerConnectTests raises to end their
// connects at once.
class Workers {
public:
    using Row = std::tuple<Platform::HWND, int, long, std::string, unsigned short>;

    static Workers& Get() {
        static Workers workers;
        return workers;
    }

    int StopEvent() const { return stop_; }
    bool Stopping() const { return stopping_; }

    // Finished tests are reaped first, so they don't count towards the limit: with 32 threads
    // still running, a 33rd call returns false. The mutex is held to the end, so two calls cannot
    // both pass the duplicate check for one row.
    bool Start(std::shared_ptr<FrontServer> copy) {
        std::lock_guard<std::mutex> lock(mutex_);
        Reap();
        Row row{copy->window, copy->list, copy->generation, copy->address, copy->port};
        if (stopping_ || running_.size() >= kMaxConnectionTests ||
            std::any_of(running_.begin(), running_.end(), [&](const Worker& w) { return w.row == row && !*w.done; }))
            return false;
        // Shared with the thread because the Worker entry moves when the vector grows or erases,
        // while the flag must stay where the thread writes it.
        auto done = std::make_shared<std::atomic<bool>>(false);
        running_.push_back({row, done, std::thread([copy = std::move(copy), done]() mutable {
                                ServerConnectTest(std::move(copy));
                                *done = true;
                            })});
        return true;
    }

    std::size_t Running() {
        std::lock_guard<std::mutex> lock(mutex_);
        Reap();
        return running_.size();
    }

    void StopAll() {
        std::vector<Worker> all;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            // The threads are joined outside the lock, so Start and Running on other threads don't
            // wait for them; Start refuses meanwhile because `stopping_` is set.
            all.swap(running_);
        }
        const std::uint64_t one = 1;
        if (::write(stop_, &one, sizeof one) < 0) {
            // Only a full counter refuses it, and then the event is raised already.
        }
        for (Worker& w : all) w.thread.join();
        // Polling does not consume the event, so one write wakes every waiting connect. It is
        // reset only after the joins, and before `stopping_` is cleared; otherwise the next test
        // would find it raised and fail at once.
        std::uint64_t drained = 0;
        if (::read(stop_, &drained, sizeof drained) < 0) {
            // Nothing was pending.
        }
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
    }

private:
    struct Worker {
        Row row;
        std::shared_ptr<std::atomic<bool>> done;
        // Must be joined before the entry is destroyed, since destroying a joinable std::thread
        // terminates the process.
        std::thread thread;
    };

    // Non-blocking, so that StopAll's read returns even when the counter is zero.
    Workers() : stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    // At exit nothing may still run (shutdown has stopped the tests already).
    ~Workers() {
        StopAll();
        ::close(stop_);
    }

    // Call with `mutex_` held. The flag is the last thing a worker sets, so the join here is
    // brief.
    void Reap() {
        for (auto it = running_.begin(); it != running_.end();) {
            if (*it->done) {
                it->thread.join();
                it = running_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex mutex_;
    std::vector<Worker> running_;
    // Atomic because workers read it through Stopping() without the mutex.
    std::atomic<bool> stopping_{false};
    int stop_;
};

bool ResolveFirstIPv4(const std::string& host, sockaddr_in& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    // The AF_INET hint makes every result a sockaddr_in, so the copy fits. The port is filled in
    // by the caller, as no service is passed to getaddrinfo.
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    return true;
}

}  // namespace

bool TryConnect(const std::string& host, unsigned short port, int timeoutMs) {
    sockaddr_in address{};
    if (!ResolveFirstIPv4(host, address)) return false;
    address.sin_port = htons(port);

    // Non-blocking, so connect returns at once with EINPROGRESS and the wait moves to poll, which
    // can be bounded and interrupted.
    SocketGuard socket{::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP)};
    if (socket.fd < 0) return false;
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    if (errno != EINPROGRESS) return false;

    pollfd waiting[2] = {{socket.fd, POLLOUT, 0}, {Workers::Get().StopEvent(), POLLIN, 0}};
    int ready;
    do {
        ready = ::poll(waiting, 2, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // Zero means the time ran out; if only the stop event woke the poll, the socket has no revents
    // and the test fails too.
    if (ready <= 0 || !(waiting[0].revents & (POLLOUT | POLLERR | POLLHUP))) return false;
    int error = 0;
    socklen_t length = sizeof error;
    // A refused connect also makes the socket ready, so only SO_ERROR tells success from failure.
    return ::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

void ServerConnectTest(std::shared_ptr<FrontServer> copy) {
    std::string host = copy->address;
    const std::size_t scheme = host.find("://");
    if (scheme != std::string::npos) host = host.substr(scheme + 3);

    const Utility::CHighResolutionClock clock;
    // Started before TryConnect, so the time shown includes the name look-up.
    const std::int64_t start = clock.GetElapsedMilliseconds();
    if (TryConnect(host, copy->port))
        copy->status = std::to_string(clock.GetElapsedMilliseconds() - start) + "ms";
    else
        copy->status = FrontServer::kFailed;

    if (Workers::Get().Stopping()) return;
    const Platform::HWND window = copy->window;
    // Window and address are read before the call, because `copy` is moved from in its argument
    // list.
    const auto lParam = reinterpret_cast<Platform::LPARAM>(copy.get());
    Platform::PostMessage(window, WM_SERVER_TEST_RESULT, 0, lParam, std::move(copy));
}

bool StartServerConnectTest(std::shared_ptr<FrontServer> copy) { return Workers::Get().Start(std::move(copy)); }

std::size_t RunningServerConnectTests() { return Workers::Get().Running(); }

void StopServerConnectTests() { Workers::Get().StopAll(); }

std::shared_ptr<FrontServer> CurrentTestResult(Platform::LPARAM lParam) {
    const Platform::Payload& payload = Platform::CurrentPayload();
    // Matching the payload's address against lParam filters out other messages with this number
    // before the untyped pointer is cast.
    if (!payload || reinterpret_cast<Platform::LPARAM>(payload.get()) != lParam) return nullptr;
    return std::static_pointer_cast<FrontServer>(payload);
}
