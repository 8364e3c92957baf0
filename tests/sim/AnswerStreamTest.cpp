// A long answer leaves the front while it is still being made: its first records reach
// the client before its last are built, every record arrives once and in order with
// what follows it after it, and nothing leaves while the output gate holds the answers
// back for the disk.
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

// Answers any request with kRecords instruments numbered in order, then one investor
// frame. Halfway through the list it waits (up to `wait`) for the client to have
// received something, and notes whether it had.
class LongAnswer : public Sim::FrontProtocol {
public:
    explicit LongAnswer(std::chrono::milliseconds wait) : wait_(wait) {}
    void OnOpen(Sim::Peer&) override {}
    void OnClose(Sim::Peer&) override {}
    void OnFrame(Sim::Peer& peer, const Wire::DecodedFrame& frame) override {
        peer.BeginAnswer(true);
        Sim::ReplyEach<CThostFtdcInstrumentField>(
            peer, Wire::Msg::RspQryInstrument, frame.requestId, kRecords,
            [this](std::size_t i, CThostFtdcInstrumentField& field) {
                std::snprintf(field.InstrumentID, sizeof field.InstrumentID, "i%zu", i);
                if (i == kRecords / 2) {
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
    std::function<void()> answered;  // on the I/O thread, once the answer is queued

private:
    std::chrono::milliseconds wait_;
};

struct Front {
    explicit Front(LongAnswer& protocol, Sim::OutputGate* gate = nullptr)
        : server(loop, protocol, "test front", Sim::FrontLimits{}, gate) {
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
struct Reader {
    std::vector<std::string> ids;
    int lastFlags = 0;  // instrument frames flagged last
    bool investorAfter = false;

    void Read(int port, std::atomic<std::size_t>& received) {
        int fd = ConnectTo(port, 64 * 1024);
        ASSERT_GE(fd, 0);
        CThostFtdcQryInstrumentField q{};
        std::string ask;
        Wire::AppendFrame(ask, Wire::Msg::ReqQryInstrument, 7, true, 0, nullptr, &q);
        ASSERT_TRUE(SendAll(fd, ask));
        Wire::FrameDecoder decoder;
        char buf[16384];
        for (int idle = 0; !investorAfter && idle < 200;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                ++idle;
                continue;
            }
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            received += static_cast<std::size_t>(n);
            decoder.Feed(buf, static_cast<std::size_t>(n));
            Wire::DecodedFrame f;
            while (decoder.Next(f) == Wire::FrameDecoder::Result::Frame) {
                CThostFtdcInstrumentField field{};
                if (f.msg == Wire::Msg::RspQryInstrument && f.Field(field)) {
                    ids.emplace_back(field.InstrumentID);
                    lastFlags += f.isLast ? 1 : 0;
                } else if (f.msg == Wire::Msg::RspQryInvestor) {
                    investorAfter = ids.size() == kRecords;
                }
            }
        }
        ::close(fd);
    }

    void ExpectEveryRecordInOrder() const {
        ASSERT_EQ(ids.size(), kRecords);
        for (std::size_t i = 0; i < kRecords; ++i) ASSERT_EQ(ids[i], "i" + std::to_string(i)) << "at " << i;
        EXPECT_EQ(lastFlags, 1);
        EXPECT_TRUE(investorAfter);
    }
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
    // The gate opens once the answer is made, as a flush to the disk would open it.
    protocol.answered = [&] { front.loop.Post([&] { gate.Open(); }); };
    Reader reader;
    reader.Read(front.server.Port(), protocol.received);
    EXPECT_EQ(protocol.receivedHalfway, 0u);
    reader.ExpectEveryRecordInOrder();
}
