// The client library's established connection: a stop ends it at once wherever its thread
// waits (in its read, behind a writer blocked on a full socket, inside a handler); ticks
// go on while it waits in its read, so heartbeats go out and a silent front is dropped;
// heartbeats go out and the front's frames count while a handler call runs longer than
// the front may be silent; a front that trickles bytes without completing a frame is
// silent; a front that closes is reported once, also while frames wait for room, and the
// connection made again starts clean; a connection made to itself on a port where nothing
// listens is dropped at once and leaves the port free.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestFront.h"
#include "tradeapi/ClientConnection.h"
#include "tradeapi/TradeApiCodes.h"

namespace {

using namespace TradeApi;
using TradeApiTest::TestFront;
using Wire::Msg;

// Records what the connection tells its handler, in order.
class Recorder : public ClientConnection::Handler {
public:
    Wire::ClientHelloField MakeHello() override {
        Wire::ClientHelloField hello{};
        hello.Version = Wire::kProtocolVersion;
        return hello;
    }
    void OnConnected(const Wire::ServerHelloField&) override { Note("connected"); }
    void OnFrame(const Wire::DecodedFrame& frame) override {
        Note("frame " + std::to_string(frame.requestId));
        if (onFrame) onFrame();
    }
    void OnDisconnected(int reason) override { Note("lost " + std::to_string(reason)); }
    void OnHeartbeatWarning(int) override { Note("warning"); }

    void Note(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
        cv_.notify_all();
    }
    // Waits, up to a time far beyond what it takes, until `event` was noted `n` times.
    bool Wait(const std::string& event, int n = 1) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return Count(event) >= n; });
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    int Losses() {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const std::string& e : events_) n += e.compare(0, 5, "lost ") == 0;
        return n;
    }
    // Runs on the connection's thread after each frame was noted.
    std::function<void()> onFrame;

private:
    int Count(const std::string& event) const {
        int n = 0;
        for (const std::string& e : events_) n += e == event;
        return n;
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> events_;
};

std::string Order(int requestId) {
    CThostFtdcInputOrderField order{};
    std::string frame;
    Wire::AppendFrame(frame, Msg::ReqOrderInsert, requestId, true, 0, nullptr, &order);
    return frame;
}

// Far more than the sockets hold while a front with a small receive buffer reads nothing:
// most of it waits for the writer thread, which blocks in its write.
void FillTheSocket(ClientConnection& conn) {
    for (int i = 0; i < 50000; ++i) ASSERT_TRUE(conn.Send(Order(i)));
}

struct Link {
    explicit Link(int frontReceiveBuffer = 0) : front(frontReceiveBuffer) {
        conn.AddFront(*ParseFrontAddress(front.Address()));
        conn.Start();
    }
    bool Connect(int heartbeatSeconds = 0) { return front.Accept(heartbeatSeconds) && rec.Wait("connected"); }

    TestFront front;
    Recorder rec;
    ClientConnection conn{rec, "test"};
};

TEST(ClientConnection, AStopEndsTheConnectionWhereverItsThreadWaits) {
    enum class From { AnotherThread, AHandler };
    struct Case {
        const char* name;
        From from;
        bool queued;  // frames wait for room in a full socket
    } cases[] = {
        {"waiting in its read, stopped from another thread", From::AnotherThread, false},
        {"with frames waiting for room, stopped from another thread", From::AnotherThread, true},
        {"inside a handler, stopped there", From::AHandler, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Link link(c.queued ? 4096 : 0);
        ASSERT_TRUE(link.Connect());
        if (c.queued) FillTheSocket(link.conn);
        if (c.from == From::AHandler) {
            link.rec.onFrame = [&] { link.conn.Stop([&] { link.rec.Note("ended"); }); };
            CThostFtdcOrderField order{};
            link.front.Send(Msg::RtnOrder, 5, &order);
            ASSERT_TRUE(link.rec.Wait("ended"));
        } else {
            std::thread stopper([&] {
                link.conn.Stop();
                link.rec.Note("ended");
            });
            // Should the stop never return, the test ends here (the stopper is left
            // running, which aborts the program).
            ASSERT_TRUE(link.rec.Wait("ended")) << "the stop did not return";
            stopper.join();
        }
        EXPECT_EQ(link.rec.Losses(), 0) << "no handler call follows a stop";
    }
}

TEST(ClientConnection, HeartbeatsGoOutAndASilentFrontIsDroppedAfterThreeOfThem) {
    Link link;
    ASSERT_TRUE(link.Connect(1));
    // The front says nothing more; the client's heartbeats reach it until the client
    // gives up on it and closes the connection.
    int heartbeats = 0;
    while (link.front.NextHeartbeat(5000)) ++heartbeats;
    EXPECT_GE(heartbeats, 2);
    ASSERT_TRUE(link.rec.Wait("lost " + std::to_string(kHeartbeatTimeout)));
    const std::vector<std::string> expected = {"connected", "warning", "lost " + std::to_string(kHeartbeatTimeout)};
    EXPECT_EQ(link.rec.Events(), expected);
}

// Heartbeats every second: a front silent for 3 s is dropped. A handler call blocks until
// the front has had four of the client's heartbeats, while the front beats on; the
// connection outlives the call.
TEST(ClientConnection, AHandlerCallLongerThanTheSilenceAllowedKeepsTheConnection) {
    Link link;
    ASSERT_TRUE(link.Connect(1));
    std::mutex mutex;
    std::condition_variable cv;
    bool enough = false;
    link.rec.onFrame = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(8), [&] { return enough; });
    };
    CThostFtdcOrderField order{};
    link.front.Send(Msg::RtnOrder, 1, &order);
    ASSERT_TRUE(link.rec.Wait("frame 1"));
    int heartbeats = 0;
    for (int beats = 0; beats < 16 && heartbeats < 4; ++beats) {
        link.front.Beat();
        heartbeats += link.front.NextHeartbeat(500);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        enough = true;
    }
    cv.notify_all();
    EXPECT_EQ(heartbeats, 4) << "the client's heartbeats stopped while its handler ran";
    // The front's heartbeats of that time are read, and the client goes on beating.
    for (int i = 0; i < 2; ++i) {
        link.front.Beat();
        EXPECT_TRUE(link.front.NextHeartbeat(3000)) << "the client closed the connection";
    }
    const std::vector<std::string> expected = {"connected", "frame 1"};
    EXPECT_EQ(link.rec.Events(), expected);
}

// Bytes of a frame that never completes, one every 200 ms: the front is silent all the same.
TEST(ClientConnection, AFrontThatTricklesBytesWithoutAFrameIsDroppedAsSilent) {
    std::mutex mutex;
    std::vector<std::string> lines;
    SetLogHandler([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    });
    Link link;
    ASSERT_TRUE(link.Connect(1));
    CThostFtdcOrderField order{};
    std::string frame;
    Wire::AppendFrame(frame, Msg::RtnOrder, 1, true, 0, nullptr, &order);
    // For up to 15 s, five times what the client waits for a frame; the frame has more
    // bytes than that.
    ASSERT_GT(frame.size(), 80u);
    for (std::size_t i = 0; i < 75 && link.rec.Losses() == 0; ++i) {
        link.front.SendBytes(frame.substr(i, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const std::string lost = "lost " + std::to_string(kHeartbeatTimeout);
    ASSERT_EQ(link.rec.Losses(), 1) << "the trickle kept the connection";
    const std::vector<std::string> expected = {"connected", "warning", lost};
    EXPECT_EQ(link.rec.Events(), expected);
    SetLogHandler({});
    bool said = false;
    for (const std::string& line : lines) said = said || line.find("nothing heard from the front for ") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST(ClientConnection, AFrontThatClosesIsReportedOnceAndTheNextConnectionStartsClean) {
    const int savedDelay = ReconnectDelay();
    SetReconnectDelay(10);
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "with frames waiting for room" : "idle");
        Link link(queued ? 4096 : 0);
        ASSERT_TRUE(link.Connect());
        if (queued) FillTheSocket(link.conn);
        // With unread frames the close resets the connection: both the read and the
        // writer's blocked write fail.
        link.front.Close();
        // The client connects again once it has dealt with the loss.
        ASSERT_TRUE(link.front.Accept());
        ASSERT_TRUE(link.rec.Wait("connected", 2));
        const std::vector<std::string> events = link.rec.Events();
        ASSERT_EQ(link.rec.Losses(), 1);
        const std::string lost = events[1];
        EXPECT_TRUE(lost == "lost " + std::to_string(kReadFailed) ||
                    (queued && lost == "lost " + std::to_string(kWriteFailed)))
            << lost;
        // Nothing of the lost connection's queue reaches the new one, and a frame goes
        // out at once.
        ASSERT_TRUE(link.conn.Send(Order(777)));
        const Wire::DecodedFrame first = link.front.Next();
        EXPECT_EQ(first.msg, Msg::ReqOrderInsert);
        EXPECT_EQ(first.requestId, 777);
    }
    SetReconnectDelay(savedDelay);
}

// A socket of 127.0.0.1, the address with `port` (0: none).
sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Whether a front could listen on the port now, as the broker does (SO_REUSEADDR).
bool CanListenOn(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    const sockaddr_in a = Loopback(port);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 1) == 0;
    ::close(fd);
    return ok;
}

// Connects to the port, where nothing listens, until the system gives a connection that
// very port as its own (at most `tries` times): true when it did. The connection to itself
// is reset, which leaves the port free.
bool ConnectsToItself(int port, int tries) {
    const sockaddr_in to = Loopback(port);
    for (int i = 0; i < tries; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
        if (connected) {
            const linger reset{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        ::close(fd);
        if (connected) return true;
    }
    return false;
}

// The ports the system gives outgoing connections.
std::pair<int, int> OutgoingPorts() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 32768, high = 60999;
    range >> low >> high;
    return {low, high};
}

// A client that connects again and again to a port of this machine where nothing listens,
// a port of the range the system gives outgoing connections (as the shipped fronts' ports
// are), is in time given that port as its own and connected to itself. Such a connection
// is dropped at once, said in the log, and leaves nothing holding the port: a front
// started then can listen there. The port is one the system is seen to give a connection
// to itself before (which it does again once it has gone round its ports).
TEST(ClientConnection, AConnectionToItselfIsDroppedAtOnceAndLeavesThePortFree) {
    const auto [low, high] = OutgoingPorts();
    const int spread = high - low + 1;
    int port = 0;
    {
        // A free port of that range, or its neighbour: a system may give connections the
        // even ports first and leave the odd ones to bind.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = Loopback(0);
        socklen_t size = sizeof a;
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size), 0);
        ::close(fd);
        const int found = ntohs(a.sin_port);
        for (int candidate : {found, found ^ 1})
            if (!port && candidate >= low && candidate <= high && CanListenOn(candidate) &&
                ConnectsToItself(candidate, 2 * spread))
                port = candidate;
    }
    if (!port) GTEST_SKIP() << "this system gave no connection its own port in " << 2 * spread << " tries";

    std::mutex mutex;
    std::condition_variable said;
    std::vector<std::string> lines;
    SetLogHandler([&](const std::string& line) {
        if (line.find("cannot connect") != std::string::npos) return;  // the port refused, the common case
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
        said.notify_all();
    });
    const int savedDelay = ReconnectDelay();
    SetReconnectDelay(10);
    {
        // The front many times over: a round over them connects back to back.
        Recorder rec;
        ClientConnection conn{rec, "test"};
        const FrontAddress front = *ParseFrontAddress("tcp://127.0.0.1:" + std::to_string(port));
        for (int i = 0; i < 1000; ++i) conn.AddFront(front);
        conn.Start();
        std::unique_lock<std::mutex> lock(mutex);
        said.wait_for(lock, std::chrono::seconds(60), [&] { return !lines.empty(); });
        lock.unlock();
        conn.Stop();
        EXPECT_TRUE(CanListenOn(port)) << "a connection of the client holds port " << port;
    }
    SetReconnectDelay(savedDelay);
    SetLogHandler({});
    ASSERT_FALSE(lines.empty()) << "the client never connected to itself on port " << port;
    EXPECT_NE(lines[0].find("connected to itself"), std::string::npos) << lines[0];
}

}  // namespace
