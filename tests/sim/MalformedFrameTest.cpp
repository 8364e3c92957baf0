// Bytes that are not frames: the broker drops such a client and logs it, and keeps
// serving the others; the client library drops such a front, logs it and reports
// the loss.
#include <atomic>
#include <thread>

#include "BrokerFixture.h"
#include "RawClient.h"

using namespace SimTest;
using namespace TradeApi;

TEST_F(BrokerTest, TheBrokerDropsAndLogsAClientSendingMalformedFrames) {
    LogCapture log;
    StartBroker();
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"garbage", std::string("\xff\xff\xff\x7f garbage that is no frame", 30), "malformed frame"},
        {"hello then an unknown message", HelloFrame() + std::string("\x0c\x00\x00\x00\x39\x30\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16),
         "malformed frame"},
        {"a request before the hello", [] {
             CThostFtdcQryInvestorField q{};
             std::string out;
             Wire::AppendFrame(out, Wire::Msg::ReqQryInvestor, 1, true, 0, nullptr, &q);
             return out;
         }(),
         "the first frame was not a hello"},
        {"an answer sent by a client", [] {
             std::string out = HelloFrame();
             Wire::AppendFrame(out, Wire::Msg::RspError, 1, true, 0, nullptr, nullptr);
             return out;
         }(),
         "a client may not send RspError"},
    };
    for (const Case& c : cases) {
        int fd = ConnectTo(broker->TradePort());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
        EXPECT_TRUE(ClosedByPeer(fd)) << c.what;
        ::close(fd);
        EXPECT_TRUE(log.Contains(c.logged)) << c.what;
    }
    // The broker still serves everyone else.
    auto client = LoggedIn();
    EXPECT_TRUE(client);
}

TEST(ClientLibrary, AFrontSendingMalformedFramesIsDroppedLoggedAndReported) {
    TradeApi::SetReconnectDelay(20);
    LogCapture log;
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    int port = ntohs(a.sin_port);

    // A front that answers the hello and then sends bytes that are no frame.
    std::atomic<bool> stop{false};
    std::thread front([&] {
        pollfd p{listener, POLLIN, 0};
        while (!stop && ::poll(&p, 1, 50) >= 0) {
            if (!(p.revents & POLLIN)) continue;
            int fd = ::accept(listener, nullptr, nullptr);
            char buf[512];
            ::recv(fd, buf, sizeof buf, 0);
            Wire::ServerHelloField hello{};
            hello.Version = Wire::kProtocolVersion;
            hello.FrontID = 1;
            hello.MaxQueriesInFlight = 1;
            std::string out;
            Wire::AppendFrame(out, Wire::Msg::ServerHello, 0, true, 0, nullptr, &hello);
            out += std::string("\x10\x00\x00\x00\xee\xee", 6) + std::string(12, '\x01');
            ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            ClosedByPeer(fd);
            ::close(fd);
        }
    });
    {
        TraderClient c("tcp://127.0.0.1:" + std::to_string(port));
        ASSERT_TRUE(c.rec.WaitCount("OnFrontDisconnected", 1));
        EXPECT_EQ(c.rec.All("OnFrontDisconnected")[0].value, kBadFrame);
        EXPECT_TRUE(log.Contains("malformed frame from the front"));
        // It keeps connecting again, as a vendor library does.
        ASSERT_TRUE(c.rec.WaitCount("OnFrontDisconnected", 2));
    }
    stop = true;
    front.join();
    ::close(listener);
}
