// The market-data front: subscriptions, the snapshot after each, two ticks per second
// per subscribed instrument and none for the others.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>

#include "BrokerFixture.h"
#include "tradeapi/ClientOptions.h"

using namespace SimTest;
using namespace TradeApi;

namespace {

// Waits until every frame the front sent before now has arrived: an answer comes after
// everything sent earlier on the same connection.
void Sync(MdClient& md) {
    static int round = 0;
    std::string probe = "sync" + std::to_string(++round);
    std::size_t before = md.rec.Count("OnRspUnSubMarketData");
    md.Subscribe({probe}, false);
    md.rec.WaitCount("OnRspUnSubMarketData", before + 1);
}

// What the client library's thread saw, in order: 'q' for a quote handed over while a
// read is being delivered ('!' outside one), 'e' for the end of a read.
std::mutex g_seenMutex;
std::condition_variable g_seenChanged;
std::string g_seen;

void Saw(char c) {
    {
        std::lock_guard<std::mutex> lock(g_seenMutex);
        g_seen += c;
    }
    g_seenChanged.notify_all();
}

std::string TakeSeen() {
    std::lock_guard<std::mutex> lock(g_seenMutex);
    return std::exchange(g_seen, std::string());
}

// What was seen from the first quote on, once the end of a read followed it (the ends
// of earlier reads that came late are left out).
std::string TakeQuotesAndTheirReadEnd() {
    std::unique_lock<std::mutex> lock(g_seenMutex);
    g_seenChanged.wait_for(lock, std::chrono::seconds(20), [] {
        const std::size_t quote = g_seen.find('q');
        return quote != std::string::npos && g_seen.find('e', quote) != std::string::npos;
    });
    std::string seen = std::exchange(g_seen, std::string());
    seen.erase(0, seen.find_first_not_of('e'));
    return seen;
}

class ReadWatchingMd : public MdClient {
public:
    using MdClient::MdClient;
    void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* f) override {
        Saw(DeliveringRead() ? 'q' : '!');
        MdClient::OnRtnDepthMarketData(f);
    }
};

}  // namespace

// The front writes a tick's quotes at once, and the client library hands the frames of
// one read over as one delivery whose end it signals: the three quotes of a tick come
// in one read, before its end, not the first alone.
TEST_F(BrokerTest, ATicksQuotesComeInOneReadWhoseEndIsSignalledAfterThem) {
    StartBroker();
    SetReadEndHandler([] { Saw('e'); });
    {
        ReadWatchingMd md(broker->MdFront());
        ASSERT_TRUE(md.rec.WaitCount("OnFrontConnected", 1));
        ASSERT_TRUE(md.Login());
        ASSERT_EQ(md.Subscribe({"rb2405", "IF2401", "cu2405"}), 0);
        ASSERT_TRUE(md.rec.WaitCount("OnRspSubMarketData", 3));
        Sync(md);
        TakeSeen();
        for (int tick = 0; tick < 3; ++tick) {
            broker->AdvanceTime(500);
            EXPECT_EQ(TakeQuotesAndTheirReadEnd(), "qqqe") << "tick " << tick;
        }
    }
    SetReadEndHandler(nullptr);
}

TEST_F(BrokerTest, TicksArriveForSubscribedInstrumentsOnlyTwicePerSecond) {
    StartBroker();
    MdClient md(broker->MdFront());
    ASSERT_TRUE(md.rec.WaitCount("OnFrontConnected", 1));
    ASSERT_TRUE(md.Login());
    ASSERT_EQ(md.Subscribe({"rb2405", "IF2401", "xx9999"}), 0);
    ASSERT_TRUE(md.rec.WaitCount("OnRspSubMarketData", 3));
    auto answers = md.rec.All("OnRspSubMarketData");
    EXPECT_FALSE(answers[0].isLast);
    EXPECT_FALSE(answers[1].isLast);
    EXPECT_TRUE(answers[2].isLast);
    EXPECT_EQ(answers[0].ErrorId(), 0);
    EXPECT_EQ(answers[2].ErrorId(), 16);
    EXPECT_EQ(answers[2].ErrorText(), "CTP:找不到合约");
    Sync(md);
    // The current quote follows each subscription at once.
    EXPECT_EQ(md.Ticks("rb2405"), 1u);
    EXPECT_EQ(md.Ticks("IF2401"), 1u);

    broker->AdvanceTime(1000);
    Sync(md);
    EXPECT_EQ(md.Ticks("rb2405"), 3u);
    EXPECT_EQ(md.Ticks("IF2401"), 3u);
    EXPECT_EQ(md.Ticks("cu2405"), 0u);

    std::size_t answered = md.rec.Count("OnRspUnSubMarketData");
    md.Subscribe({"IF2401"}, false);
    ASSERT_TRUE(md.rec.WaitCount("OnRspUnSubMarketData", answered + 1));
    broker->AdvanceTime(1500);
    Sync(md);
    EXPECT_EQ(md.Ticks("rb2405"), 6u);
    EXPECT_EQ(md.Ticks("IF2401"), 3u);

    // Each tick is a half second of market time; prices keep to the tick and the limits.
    std::vector<std::string> times;
    for (const Event& e : md.rec.All("OnRtnDepthMarketData")) {
        auto q = e.As<CThostFtdcDepthMarketDataField>();
        if (std::string(q.InstrumentID) != "rb2405") continue;
        times.push_back(std::string(q.UpdateTime) + "." + std::to_string(q.UpdateMillisec));
        EXPECT_STREQ(q.TradingDay, "20240102");
        EXPECT_STREQ(q.ExchangeID, "SHFE");
        EXPECT_LE(q.LastPrice, q.UpperLimitPrice);
        EXPECT_GE(q.LastPrice, q.LowerLimitPrice);
        EXPECT_LT(q.BidPrice1, q.AskPrice1);
        EXPECT_DOUBLE_EQ(q.LastPrice, std::round(q.LastPrice));  // rb ticks by 1
    }
    EXPECT_EQ(times, (std::vector<std::string>{"10:00:00.0", "10:00:00.500", "10:00:01.0", "10:00:01.500",
                                               "10:00:02.0", "10:00:02.500"}));
}

TEST_F(BrokerTest, SubscribingBeforeLoginIsRefused) {
    StartBroker();
    MdClient md(broker->MdFront());
    ASSERT_TRUE(md.rec.WaitCount("OnFrontConnected", 1));
    md.Subscribe({"rb2405"});
    ASSERT_TRUE(md.rec.WaitCount("OnRspSubMarketData", 1));
    EXPECT_EQ(md.rec.All("OnRspSubMarketData")[0].ErrorId(), 6);
    broker->AdvanceTime(1000);
    ASSERT_TRUE(md.Login());
    Sync(md);
    EXPECT_EQ(md.Ticks("rb2405"), 0u);
}

TEST_F(BrokerTest, TheMarketDataFrontIsReconnectedAfterItDrops) {
    StartBroker();
    MdClient md(broker->MdFront());
    ASSERT_TRUE(md.rec.WaitCount("OnFrontConnected", 1));
    ASSERT_TRUE(md.Login());
    broker->DropMdSessions();
    ASSERT_TRUE(md.rec.WaitCount("OnFrontDisconnected", 1));
    EXPECT_EQ(md.rec.All("OnFrontDisconnected")[0].value, kReadFailed);
    ASSERT_TRUE(md.rec.WaitCount("OnFrontConnected", 2));
}
