// A long answer leaves the front while it is still being made: its first records reach
// the client before its last are built, every record arrives once and in order with
// what follows it after it, nothing leaves while the output gate holds the answers back
// for the disk, and of a client that does not read only a bounded part is ever made.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "RawClient.h"
#include "sim/FrontServer.h"
#include "sim/Replies.h"

using namespace SimTest;
using namespace TradeApi;

namespace {

constexpr std::size_t kRecords = 20000;  // about 14 MB of instrument frames

// Answers any request with `records` instruments numbered in order, then one investor
// frame. Halfway through the list it waits (up to `wait`) for the client to have
// received something, and notes whether it had. It counts the records it made.
class LongAnswer : public Sim::FrontProtocol {
public:
    explicit LongAnswer(std::chrono::milliseconds wait, std::size_t records = kRecords)
        : records_(records), wait_(wait) {}
    void OnOpen(Sim::Peer&) override {}
    void OnClose(Sim::Peer&) override {}
    void OnFrame(Sim::Peer& peer, const Wire::DecodedFrame& frame) override {
        peer.BeginAnswer(true);
        Sim::ReplyEach<CThostFtdcInstrumentField>(
            peer, Wire::Msg::RspQryInstrument, frame.requestId, records_,
            [this](std::size_t i, CThostFtdcInstrumentField& field) {
                ++made;
                std::snprintf(field.InstrumentID, sizeof field.InstrumentID, "i%zu", i);
                if (i == records_ / 2) {
                    const auto until = std::chrono::steady_clock::now() + wait_;
                    while (received == 0 && std::chrono::steady_clock::now() < until)
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    receivedHalfway = received.load();
                }
            });
        CThostFtdcInvestorField investor{};
        Sim::Reply(peer, Wire::Msg::RspQryInvestor, frame.requestId, &investor);
        peer.EndAnswer();
        if (answered) answered();
    }

    std::atomic<std::size_t> received{0};  // bytes the client read so far
    std::atomic<std::size_t> receivedHalfway{0};
    std::atomic<std::size_t> made{0};      // records made so far
    std::function<void()> answered;  // on the I/O thread, once the answer is queued

private:
    std::size_t records_;
    std::chrono::milliseconds wait_;
};

// The front of the long answer. Its protocol has no login: the time a client may take to
// log in is off (the largest answer takes more than the shipped minute to read under the
// sanitizers on a loaded machine).
struct Front {
    static Sim::FrontLimits Limits() {
        Sim::FrontLimits limits;
        limits.loginTimeoutSeconds = 0;
        return limits;
    }
    explicit Front(LongAnswer& protocol, Sim::OutputGate* gate = nullptr)
        : server(loop, protocol, "test front", Limits(), gate) {
        std::string error;
        listening = server.Listen("127.0.0.1", 0, error);
    }
    void Run() {
        io = std::thread([this] { loop.Run(); });
    }
    ~Front() {
        loop.Post([this] {
            server.Stop();
            loop.Stop();
        });
        if (io.joinable()) io.join();
    }
    Sim::EventLoop loop;
    Sim::FrontServer server;
    bool listening = false;
    std::thread io;
};

// Asks once and reads the answer slowly through a small receive buffer, counting bytes
// as they come; the instrument ids in the order they arrived, then the investor frame.
// `beforeReading` runs once the question is sent. While it reads it sends a heartbeat
// each second, as a client of the front does from a thread of its own: the front closes
// a client it has heard nothing from for three heartbeats (15 s), and reading the
// largest answer here (some 140 MB) takes longer than that under the sanitizers on a
// loaded machine.
struct Reader {
    explicit Reader(std::size_t records = kRecords) : records_(records) {}
    std::vector<std::string> ids;
    int lastFlags = 0;  // instrument frames flagged last
    bool investorAfter = false;
    std::string ended;  // why the reading ended before the answer was whole

    void Read(int port, std::atomic<std::size_t>& received, const std::function<void()>& beforeReading = {}) {
        int fd = ConnectTo(port, 64 * 1024);
        ASSERT_GE(fd, 0);
        CThostFtdcQryInstrumentField q{};
        std::string ask;
        Wire::AppendFrame(ask, Wire::Msg::ReqQryInstrument, 7, true, 0, nullptr, &q);
        ASSERT_TRUE(SendAll(fd, ask));
        if (beforeReading) beforeReading();
        Wire::FrameDecoder decoder;
        char buf[16384];
        std::string beat;
        Wire::AppendFrame(beat, Wire::Msg::Heartbeat, 0, true, 0, nullptr, nullptr);
        auto beaten = std::chrono::steady_clock::now();
        // Read until the answer is whole, or the broker has sent nothing for 20 s.
        for (int idle = 0; !investorAfter && idle < 200;) {
            const auto now = std::chrono::steady_clock::now();
            if (now - beaten >= std::chrono::seconds(1)) {
                beaten = now;
                SendAll(fd, beat);
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                ++idle;
                continue;
            }
            idle = 0;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                ended = "the front closed the connection";
                break;
            }
            received += static_cast<std::size_t>(n);
            decoder.Feed(buf, static_cast<std::size_t>(n));
            Wire::DecodedFrame f;
            while (decoder.Next(f) == Wire::FrameDecoder::Result::Frame) {
                CThostFtdcInstrumentField field{};
                if (f.msg == Wire::Msg::RspQryInstrument && f.Field(field)) {
                    ids.emplace_back(field.InstrumentID);
                    lastFlags += f.isLast ? 1 : 0;
                } else if (f.msg == Wire::Msg::RspQryInvestor) {
                    investorAfter = ids.size() == records_;
                }
            }
        }
        if (!investorAfter && ended.empty()) ended = "nothing came for 20 s";
        ::close(fd);
    }

    void ExpectEveryRecordInOrder() const {
        ASSERT_EQ(ids.size(), records_) << ended;
        for (std::size_t i = 0; i < records_; ++i) ASSERT_EQ(ids[i], "i" + std::to_string(i)) << "at " << i;
        EXPECT_EQ(lastFlags, 1);
        EXPECT_TRUE(investorAfter);
    }

private:
    std::size_t records_;
};

}  // namespace

TEST(AnswerStream, ALongAnswerStartsLeavingBeforeItIsMadeAndArrivesWholeInOrder) {
    LongAnswer protocol(std::chrono::seconds(10));
    Front front(protocol);
    ASSERT_TRUE(front.listening);
    front.Run();
    Reader reader;
    reader.Read(front.server.Port(), protocol.received);
    EXPECT_GT(protocol.receivedHalfway, 0u);
    reader.ExpectEveryRecordInOrder();
}

TEST(AnswerStream, NothingLeavesWhileTheGateHoldsTheAnswersBack) {
    LongAnswer protocol(std::chrono::milliseconds(300));
    Sim::OutputGate gate;
    gate.Close();
    Front front(protocol, &gate);
    ASSERT_TRUE(front.listening);
    front.Run();
    // The gate opens a while after the answer was queued, as a flush to the disk would
    // open it; what the client had by then is noted.
    std::atomic<std::size_t> receivedWhileShut{1};
    protocol.answered = [&] {
        front.loop.At(std::chrono::steady_clock::now() + std::chrono::milliseconds(300), [&] {
            receivedWhileShut = protocol.received.load();
            gate.Open();
        });
    };
    Reader reader;
    reader.Read(front.server.Port(), protocol.received);
    EXPECT_EQ(receivedWhileShut, 0u);
    reader.ExpectEveryRecordInOrder();
}

// A long answer asked for by a client that reads nothing for a while: the front makes
// no more of it than the sockets' buffers and a piece take (a few MB here), and the whole
// answer once the client reads.
TEST(AnswerStream, OfAClientThatDoesNotReadOnlyABoundedPartIsMade) {
    constexpr std::size_t kMany = 200000;
    LongAnswer protocol(std::chrono::milliseconds(0), kMany);
    Front front(protocol);
    ASSERT_TRUE(front.listening);
    front.Run();
    std::size_t madeUnread = 0;
    Reader reader(kMany);
    reader.Read(front.server.Port(), protocol.received, [&] {
        // Half a second from the answer's start, which a loaded machine may take a while
        // to reach: a front without the bound makes far more than an eighth of it by then.
        for (int i = 0; i < 600 && protocol.made == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        madeUnread = protocol.made;
    });
    EXPECT_GT(madeUnread, 0u);
    EXPECT_LT(madeUnread, kMany / 8);
    reader.ExpectEveryRecordInOrder();
}
