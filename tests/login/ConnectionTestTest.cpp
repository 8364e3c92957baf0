// The connection test's workers: a listening loopback port, a refused port and a name
// that does not resolve, each result posted to the window that asked; results for a
// window that is gone are freed; one test per row, a bounded number, all stopped and
// joined at shutdown.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "login/ConnectionTest.h"

namespace {

// A loopback socket that listens (or only is bound, so that connects are refused; or
// listens with a full queue, so that connects hang).
struct LoopbackPort {
    explicit LoopbackPort(bool listening, bool full = false) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        if (listening) ::listen(fd, full ? 0 : 8);
        if (full) {
            // One connection waits in the queue of length 0: the next ones are not answered.
            filler = ::socket(AF_INET, SOCK_STREAM, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
    }
    ~LoopbackPort() {
        ::close(fd);
        if (filler >= 0) ::close(filler);
    }
    int fd;
    int filler = -1;
    unsigned short port;
};

// A name that cannot resolve without asking any server: the reserved top-level domain
// "invalid", with characters no host name may hold.
const char kUnresolvable[] = "no such host.invalid";

// A window that keeps the rows its tests sent back.
struct ResultWindow {
    ResultWindow() {
        hwnd = Platform::CreateWindow([this](Platform::HWND, Platform::UINT msg, Platform::WPARAM,
                                             Platform::LPARAM lParam) -> Platform::LRESULT {
            if (msg == WM_SERVER_TEST_RESULT)
                if (auto row = CurrentTestResult(lParam)) results[row->address] = *row;
            return 0;
        });
    }
    ~ResultWindow() { Platform::DestroyWindow(hwnd); }
    std::shared_ptr<FrontServer> Copy(const std::string& address, unsigned short port) {
        auto copy = std::make_shared<FrontServer>();
        copy->address = address;
        copy->port = port;
        copy->status = FrontServer::kTesting;
        copy->window = hwnd;
        return copy;
    }
    Platform::HWND hwnd;
    std::map<std::string, FrontServer> results;
};

bool EndsWithMs(const std::string& status) {
    return status.size() > 2 && status.compare(status.size() - 2, 2, "ms") == 0 &&
           status.find_first_not_of("0123456789") == status.size() - 2;
}

}  // namespace

TEST(ConnectionTest, ConnectsOnlyWhereSomethingListens) {
    LoopbackPort open(true), refused(false);
    EXPECT_TRUE(TryConnect("127.0.0.1", open.port));
    EXPECT_TRUE(TryConnect("localhost", open.port)) << "a name is resolved";
    EXPECT_FALSE(TryConnect("127.0.0.1", refused.port));
    EXPECT_FALSE(TryConnect(kUnresolvable, open.port));
    EXPECT_FALSE(TryConnect("", open.port));
}

TEST(ConnectionTest, EachWorkerPostsItsRowBack) {
    LoopbackPort open(true), refused(false);
    ResultWindow window;
    StartServerConnectTest(window.Copy("tcp://127.0.0.1", open.port));  // the scheme is no part of the host
    StartServerConnectTest(window.Copy("127.0.0.1", refused.port));
    StartServerConnectTest(window.Copy(kUnresolvable, open.port));
    ASSERT_TRUE(Platform::PumpUntil([&] { return window.results.size() == 3; }, std::chrono::seconds(30)));

    const FrontServer& reached = window.results["tcp://127.0.0.1"];
    EXPECT_TRUE(EndsWithMs(reached.status)) << reached.status;
    EXPECT_EQ(reached.port, open.port);
    EXPECT_EQ(window.results["127.0.0.1"].status, "连接失败");
    EXPECT_EQ(window.results[kUnresolvable].status, "连接失败");
}

// A row's test runs once at a time and at most kMaxConnectionTests run; stopping them
// ends a hanging connect at once, joins every worker and posts nothing more.
TEST(ConnectionTest, OneTestPerRowAndAllStoppedAndJoinedAtShutdown) {
    LoopbackPort hanging(true, true);
    ResultWindow window;
    auto row = [&](const std::string& host, long generation) {
        auto copy = window.Copy(host, hanging.port);
        copy->list = 1;
        copy->generation = generation;
        return copy;
    };
    EXPECT_TRUE(StartServerConnectTest(row("127.0.0.1", 1)));
    EXPECT_FALSE(StartServerConnectTest(row("127.0.0.1", 1))) << "the same row";
    EXPECT_TRUE(StartServerConnectTest(row("127.0.0.1", 2))) << "the row of another showing of the group";
    std::size_t started = 2;
    for (long g = 3; StartServerConnectTest(row("127.0.0.1", g)); ++g) ++started;
    EXPECT_EQ(started, kMaxConnectionTests);
    EXPECT_EQ(RunningServerConnectTests(), kMaxConnectionTests);

    StopServerConnectTests();
    EXPECT_EQ(RunningServerConnectTests(), 0u);
    Platform::PumpMessages();
    EXPECT_TRUE(window.results.empty()) << "stopped tests post nothing";
    // Tests start again afterwards.
    LoopbackPort open(true);
    ASSERT_TRUE(StartServerConnectTest(window.Copy("127.0.0.1", open.port)));
    ASSERT_TRUE(Platform::PumpUntil([&] { return window.results.size() == 1; }, std::chrono::seconds(30)));
}

TEST(ConnectionTest, ResultForAClosedWindowIsFreed) {
    LoopbackPort refused(false);
    std::weak_ptr<FrontServer> watch;
    {
        ResultWindow window;
        auto copy = window.Copy("127.0.0.1", refused.port);
        watch = copy;
        ServerConnectTest(std::move(copy));  // finished and posted before the window goes
    }
    EXPECT_TRUE(watch.expired());

    // A message of the same number without a copy carries no result.
    Platform::HWND probe = Platform::CreateWindow([](Platform::HWND, Platform::UINT msg, Platform::WPARAM,
                                                     Platform::LPARAM lParam) -> Platform::LRESULT {
        if (msg == WM_SERVER_TEST_RESULT) {
            EXPECT_EQ(CurrentTestResult(lParam), nullptr);
        }
        return 0;
    });
    Platform::PostMessage(probe, WM_SERVER_TEST_RESULT, 0, 1234);
    Platform::PumpMessages();
    Platform::DestroyWindow(probe);
}
