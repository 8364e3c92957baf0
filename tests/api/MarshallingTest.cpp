// Callback marshalling and the API objects' lifecycle: records built on the API threads,
// batches collected per API object and request id on the GUI thread, records of
// replaced objects, the private flow folders, and a wrapper destroyed with records
// still queued.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "FakeApi.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "api/ApiWrapper.h"
#include "api/FlowFolder.h"
#include "api/SpiHandlers.h"
#include "platform/MessageCore.h"
#include "platform/UserTemp.h"
#include "tradeapi/ClientOptions.h"

using namespace TradeApi;
using Api::CThostApiRecordBatch;

namespace ApiTest {
namespace {

struct RecordingWrapper : Api::CThostApiWrapper {
    using CThostApiWrapper::CThostApiWrapper;
    void OnApiMessage(const CThostApiRecordBatch& batch) override {
        batches.push_back(batch);
        if (during) std::exchange(during, nullptr)();
    }
    std::vector<CThostApiRecordBatch> batches;
    std::function<void()> during;  // runs once, inside the next batch's handling
};

// One instrument ticking `count` times, each tick's volume its number.
void TickBurst(CThostFtdcMdSpi& spi, int count) {
    for (int i = 0; i < count; ++i) {
        CThostFtdcDepthMarketDataField tick{};
        std::strcpy(tick.InstrumentID, "rb2505");
        tick.Volume = i;
        spi.OnRtnDepthMarketData(&tick);
    }
}

// 0, 1, ... count - 1: the volumes of a burst, in the order they were sent.
std::vector<int> Numbered(int count) {
    std::vector<int> numbers(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) numbers[static_cast<std::size_t>(i)] = i;
    return numbers;
}

// Handles what was posted to the GUI thread; returns how often the wrapper's window was
// woken meanwhile.
int DrainWakes() {
    int wakes = 0;
    Platform::MSG msg;
    while (Platform::PeekMessage(msg)) {
        wakes += msg.message == Api::WM_API_RECORD;
        Platform::DispatchMessage(msg);
    }
    return wakes;
}

// Whether a thread of this process is asleep (in a sleep system call) now.
bool Sleeping(pid_t thread) {
    std::ifstream state("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long call = -1;  // a running thread shows "running"
    return state >> call && (call == SYS_clock_nanosleep || call == SYS_nanosleep);
}

CThostFtdcInvestorField Investor(const char* id) {
    CThostFtdcInvestorField f{};
    std::strcpy(f.InvestorID, id);
    return f;
}

class Marshalling : public ::testing::Test {
protected:
    void SetUp() override {
        wrapper = std::make_unique<RecordingWrapper>(&factory);
        wrapper->CreateTraderApi();
        wrapper->CreateMdApi(false);
    }
    void TearDown() override {
        wrapper.reset();
        Platform::PumpMessages();
    }
    void Settle() {
        if (auto* t = factory.Trader()) t->Flush();
        if (auto* m = factory.Md()) m->Flush();
        Platform::PumpMessages();
    }
    std::vector<std::string> InvestorsOf(const CThostApiRecordBatch& batch) {
        std::vector<std::string> ids;
        for (const auto& record : batch.m_Records) {
            const auto* f = record->Field<CThostFtdcInvestorField>();
            ids.push_back(f ? f->InvestorID : "(none)");
        }
        return ids;
    }

    FakeApiFactory factory;
    std::unique_ptr<RecordingWrapper> wrapper;
};

TEST_F(Marshalling, RecordsOfOneRequestAreHandedOverTogetherWithTheLast) {
    factory.Trader()->Callback([](CThostFtdcTraderSpi& spi) {
        for (const char* id : {"A", "B", "C"}) {
            CThostFtdcInvestorField f = Investor(id);
            spi.OnRspQryInvestor(&f, nullptr, 12, std::strcmp(id, "C") == 0);
        }
    });
    Settle();
    ASSERT_EQ(wrapper->batches.size(), 1u);
    EXPECT_EQ(InvestorsOf(wrapper->batches[0]), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(wrapper->batches[0].First().m_nType, Api::kOnRspQryInvestor);
    EXPECT_EQ(wrapper->PendingRecords(), 0);
    EXPECT_EQ(wrapper->OpenBatchCount(), 0u);
}

// Records cross to the GUI thread in batches: a handler that runs a loop of its own
// while records of its batch still wait and new ones arrive gets every record once, in
// the order the API made them.
TEST_F(Marshalling, ALoopInsideAHandlerKeepsTheRecordsInOrder) {
    auto investors = [](std::vector<const char*> ids) {
        return [ids](CThostFtdcTraderSpi& spi) {
            for (const char* id : ids) {
                CThostFtdcInvestorField f = Investor(id);
                spi.OnRspQryInvestor(&f, nullptr, 0, true);
            }
        };
    };
    wrapper->during = [&] {
        factory.Trader()->Callback(investors({"D", "E"}));
        factory.Trader()->Flush();
        Platform::PumpMessages();
    };
    factory.Trader()->Callback(investors({"A", "B", "C"}));
    Settle();
    std::vector<std::string> order;
    for (const auto& batch : wrapper->batches) order.push_back(InvestorsOf(batch).at(0));
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(wrapper->PendingRecords(), 0);
}

TEST_F(Marshalling, WhatTheRecordHolds) {
    factory.Trader()->Callback([](CThostFtdcTraderSpi& spi) {
        CThostFtdcInvestorField f = Investor("X");
        spi.OnRspQryInvestor(&f, nullptr, 0, false);  // no request id: handed over alone
        spi.OnRspQryOrder(nullptr, nullptr, 5, true);  // no field, no error information
        spi.OnFrontDisconnected(4097);
        CThostFtdcRspInfoField info{};
        info.ErrorID = 31;
        spi.OnRspError(&info, 6, true);
    });
    Settle();
    factory.Md()->Callback([](CThostFtdcMdSpi& spi) { spi.OnFrontDisconnected(4098); });
    Settle();
    ASSERT_EQ(wrapper->batches.size(), 5u);
    EXPECT_EQ(wrapper->batches[0].First().m_nRequestID, 0);
    const Api::CThostApiRecord& empty = wrapper->batches[1].First();
    EXPECT_EQ(empty.m_nType, Api::kOnRspQryOrder);
    EXPECT_TRUE(empty.m_Param.empty());
    EXPECT_EQ(empty.ErrorID(), 0);
    const Api::CThostApiRecord& lost = wrapper->batches[2].First();
    EXPECT_EQ(lost.m_nType, Api::kOnFrontDisconnected);
    ASSERT_NE(lost.Field<int>(), nullptr);
    EXPECT_EQ(*lost.Field<int>(), 4097);
    const Api::CThostApiRecord& error = wrapper->batches[3].First();
    EXPECT_EQ(error.m_nType, Api::kOnRspError);
    ASSERT_NE(error.Field<CThostFtdcRspInfoField>(), nullptr);
    EXPECT_EQ(error.Field<CThostFtdcRspInfoField>()->ErrorID, 31);
    EXPECT_EQ(wrapper->batches[4].First().m_nType, Api::kMdOnFrontDisconnected);
}

TEST_F(Marshalling, BatchesOfTwoApiObjectsWithOneRequestIdStayApart) {
    factory.Trader()->Callback([](CThostFtdcTraderSpi& spi) {
        CThostFtdcInvestorField f = Investor("T1");
        spi.OnRspQryInvestor(&f, nullptr, 10, false);
    });
    Settle();
    factory.Md()->Callback([](CThostFtdcMdSpi& spi) {
        CThostFtdcRspUserLoginField f{};
        spi.OnRspUserLogin(&f, nullptr, 10, true);
    });
    Settle();
    ASSERT_EQ(wrapper->batches.size(), 1u);
    EXPECT_EQ(wrapper->batches[0].m_Records.size(), 1u);
    EXPECT_EQ(wrapper->batches[0].First().m_nType, Api::kMdOnRspUserLogin);
    factory.Trader()->Callback([](CThostFtdcTraderSpi& spi) {
        CThostFtdcInvestorField f = Investor("T2");
        spi.OnRspQryInvestor(&f, nullptr, 10, true);
    });
    Settle();
    ASSERT_EQ(wrapper->batches.size(), 2u);
    EXPECT_EQ(InvestorsOf(wrapper->batches[1]), (std::vector<std::string>{"T1", "T2"}));
}

// The window drains its inbox after every record, as a GUI thread keeping up with the
// network does: the records of an unfinished answer still wake it only once per batch,
// while an event wakes it at once, and the answer is handed over whole and in order.
TEST_F(Marshalling, APartlyArrivedAnswerWakesTheWindowOncePerBatch) {
    const int partial = 3 * static_cast<int>(Api::kRecordsPerWake) + 10;
    int wakes = 0;
    for (int i = 0; i < partial; ++i) {
        factory.Trader()->Callback([i](CThostFtdcTraderSpi& spi) {
            CThostFtdcInvestorField f = Investor(std::to_string(i).c_str());
            spi.OnRspQryInvestor(&f, nullptr, 20, false);
        });
        factory.Trader()->Flush();
        wakes += DrainWakes();
    }
    EXPECT_EQ(wakes, 3);
    EXPECT_TRUE(wrapper->batches.empty());

    factory.Trader()->Callback([](CThostFtdcTraderSpi& spi) { spi.OnFrontDisconnected(4097); });
    factory.Trader()->Flush();
    EXPECT_EQ(DrainWakes(), 1);
    ASSERT_EQ(wrapper->batches.size(), 1u);
    EXPECT_EQ(wrapper->batches[0].First().m_nType, Api::kOnFrontDisconnected);

    factory.Trader()->Callback([](CThostFtdcTraderSpi& spi) {
        CThostFtdcInvestorField f = Investor("last");
        spi.OnRspQryInvestor(&f, nullptr, 20, true);
    });
    factory.Trader()->Flush();
    EXPECT_EQ(DrainWakes(), 1);
    ASSERT_EQ(wrapper->batches.size(), 2u);
    std::vector<std::string> expected;
    for (int i = 0; i < partial; ++i) expected.push_back(std::to_string(i));
    expected.push_back("last");
    EXPECT_EQ(InvestorsOf(wrapper->batches[1]), expected);
    EXPECT_EQ(wrapper->PendingRecords(), 0);
}

// The quotes the client library hands over while it delivers one read of the feed wake
// the window once, when the read ends: a tick's burst is handled in one go, not its first
// quote alone. A quote outside a read wakes it at once, and so does an event inside one;
// a read whose records were taken already wakes nothing.
TEST_F(Marshalling, TheQuotesOfOneReadWakeTheWindowOnceWhenTheReadEnds) {
    std::optional<TradeApi::ReadDelivery> read;  // opened and ended on the API thread
    factory.Md()->Callback([&read](CThostFtdcMdSpi& spi) {
        read.emplace();
        TickBurst(spi, 3);
    });
    factory.Md()->Flush();
    EXPECT_EQ(DrainWakes(), 0);
    EXPECT_TRUE(wrapper->batches.empty());
    EXPECT_EQ(wrapper->PendingRecords(), 3);

    factory.Md()->Callback([&read](CThostFtdcMdSpi&) { read.reset(); });
    factory.Md()->Flush();
    EXPECT_EQ(DrainWakes(), 1);
    std::vector<int> volumes;
    for (const CThostApiRecordBatch& batch : wrapper->batches)
        volumes.push_back(batch.First().Field<CThostFtdcDepthMarketDataField>()->Volume);
    EXPECT_EQ(volumes, Numbered(3));
    EXPECT_EQ(wrapper->PendingRecords(), 0);

    factory.Md()->Callback([](CThostFtdcMdSpi& spi) { TickBurst(spi, 1); });
    factory.Md()->Flush();
    EXPECT_EQ(DrainWakes(), 1);
    factory.Md()->Callback([&read](CThostFtdcMdSpi& spi) {
        read.emplace();
        spi.OnFrontDisconnected(4097);
    });
    factory.Md()->Flush();
    EXPECT_EQ(DrainWakes(), 1);
    factory.Md()->Callback([&read](CThostFtdcMdSpi&) { read.reset(); });
    factory.Md()->Flush();
    EXPECT_EQ(DrainWakes(), 0);
    EXPECT_EQ(wrapper->batches.size(), 5u);
}

// While more records wait than the GUI thread takes in a moment, the trader API's thread
// pauses before it hands over the next record (the longer, the more wait), and the
// market-data thread does not: a tick sent meanwhile is handed over first, and nothing is
// lost.
TEST_F(Marshalling, BehindAFullInboxTheTraderThreadPausesAndTicksDoNot) {
    // The gateway's own records never pause: 400 times the threshold of them make the
    // trader's thread pause for 400 ms.
    const int waiting = 400 * Api::kPendingRecordThreshold;
    for (int i = 0; i < waiting; ++i) {
        auto record = std::make_shared<Api::CThostApiRecord>();
        record->m_nType = Api::kOnRtnTradingNotice;
        wrapper->PostOwnRecord(std::move(record));
    }
    std::atomic<pid_t> traderThread{0};
    std::atomic<bool> returnPosted{false};
    factory.Trader()->Callback([&](CThostFtdcTraderSpi& spi) {
        traderThread = static_cast<pid_t>(::syscall(SYS_gettid));
        CThostFtdcOrderField order{};
        std::strcpy(order.OrderRef, "1");
        spi.OnRtnOrder(&order);
        returnPosted = true;
    });
    bool paused = false;
    while (!paused && !returnPosted) paused = traderThread != 0 && Sleeping(traderThread);
    ASSERT_TRUE(paused) << "the order's return was handed over without a pause";

    factory.Md()->Callback([](CThostFtdcMdSpi& spi) { TickBurst(spi, 1); });
    Settle();
    ASSERT_EQ(wrapper->batches.size(), static_cast<std::size_t>(waiting) + 2);
    EXPECT_EQ(wrapper->batches[waiting].First().m_nType, Api::kMdOnRtnDepthMarketData)
        << "the tick waited behind the paused order's return";
    EXPECT_EQ(wrapper->batches[waiting + 1].First().m_nType, Api::kOnRtnOrder);
    EXPECT_EQ(wrapper->PendingRecords(), 0);
}

TEST_F(Marshalling, AHandlerThatIsNotCurrentPostsNothing) {
    Api::CThostMdSpiHandler stale(wrapper.get(), 999);
    CThostFtdcDepthMarketDataField tick{};
    stale.OnRtnDepthMarketData(&tick);
    EXPECT_EQ(wrapper->PendingRecords(), 0);
    Platform::PumpMessages();
    EXPECT_TRUE(wrapper->batches.empty());
}

TEST_F(Marshalling, AReplacedObjectsQueuedReturnsStayButItsAnswersAndEventsGo) {
    factory.Md()->Callback([](CThostFtdcMdSpi& spi) {
        CThostFtdcDepthMarketDataField tick{};
        std::strcpy(tick.InstrumentID, "rb1205");
        spi.OnRtnDepthMarketData(&tick);
        CThostFtdcRspUserLoginField login{};
        spi.OnRspUserLogin(&login, nullptr, 11, true);
        spi.OnFrontDisconnected(4097);
    });
    factory.Md()->Flush();  // posted, not yet handled
    EXPECT_EQ(wrapper->PendingRecords(), 3);
    wrapper->CreateMdApi(false);
    Settle();
    ASSERT_EQ(wrapper->batches.size(), 1u);
    EXPECT_EQ(wrapper->batches[0].First().m_nType, Api::kMdOnRtnDepthMarketData);
    EXPECT_EQ(wrapper->PendingRecords(), 0);
    EXPECT_EQ(factory.mdJournals.size(), 2u);
}

TEST_F(Marshalling, FlowFoldersArePrivate) {
    const std::string trader = factory.traderJournals.back()->flowPath;
    const std::string md = factory.mdJournals.back()->flowPath;
    const std::string pid = std::to_string(::getpid());
    ASSERT_GE(trader.size(), pid.size() + 2);
    EXPECT_EQ(trader.substr(trader.size() - pid.size() - 2), "/" + pid + "/");
    EXPECT_EQ(md.substr(md.size() - 4), "/md/");
    for (const std::string& path : {trader, md}) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u) << path;
        EXPECT_EQ(st.st_uid, ::getuid());
    }
    // The library's set-up call is the real library's business; the fake gets none.
    EXPECT_EQ(factory.traderJournals.back()->Count("SetFlowPath"), 0);
}

// The trader flow folder of this process goes with its last user; the folders of
// processes that no longer run go when it is made; others are left alone.
TEST(FlowFolders, TheProcessFolderGoesWithItsLastUserAndThoseOfEndedProcessesAtStart) {
    VxTest::TempDir tmp;
    VxTest::ScopedEnv tmpdir("TMPDIR", tmp.path.string());
    const std::filesystem::path folder = Platform::UserTempFolder();
    pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    for (const std::string& name : {std::to_string(ended), std::to_string(::getppid()), std::string("md"), std::string("12ab")}) {
        std::filesystem::create_directories(folder / name);
        std::ofstream(folder / name / "DialogRsp.con") << "x";
    }

    FakeApiFactory factory;
    auto first = std::make_unique<RecordingWrapper>(&factory);
    auto second = std::make_unique<RecordingWrapper>(&factory);
    first->CreateTraderApi();
    second->CreateTraderApi();
    const std::filesystem::path own = folder / std::to_string(::getpid());
    EXPECT_EQ(factory.traderJournals.back()->flowPath, own.string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(own));
    EXPECT_FALSE(std::filesystem::exists(folder / std::to_string(ended))) << "its process has ended";
    for (const char* kept : {"md", "12ab"}) EXPECT_TRUE(std::filesystem::exists(folder / kept / "DialogRsp.con")) << kept;
    EXPECT_TRUE(std::filesystem::exists(folder / std::to_string(::getppid()))) << "its process runs";

    std::ofstream(own / "DialogRsp.con") << "flow";
    first.reset();
    EXPECT_TRUE(std::filesystem::exists(own / "DialogRsp.con")) << "still in use";
    second.reset();
    EXPECT_FALSE(std::filesystem::exists(own));
}

// A TMPDIR that names no folder (a session's folder gone) leaves the system's temporary
// folder for the flow files, not the user folder.
TEST(FlowFolders, ATemporaryFolderThatIsNotThereLeavesTheSystemsOne) {
    VxTest::TempDir tmp;
    VxTest::ScopedEnv tmpdir("TMPDIR", (tmp.path / "gone").string());
    const std::string own = "/tmp/vxterminal-" + std::to_string(::getuid());
    EXPECT_EQ(Platform::UserTempFolder(), own);
    const std::string name = "flowtest-" + std::to_string(::getpid());
    EXPECT_EQ(Api::MakeFlowPath(name), own + "/" + name + "/");
    std::filesystem::remove_all(own + "/" + name);
    EXPECT_FALSE(std::filesystem::exists(tmp.path / "gone")) << "made the folder TMPDIR names";
}

TEST_F(Marshalling, NoObjectWhenTheCreatorGivesNone) {
    factory.refuseTrader = true;
    wrapper->CreateTraderApi();
    EXPECT_EQ(wrapper->TraderApi(), nullptr);
    EXPECT_TRUE(factory.traderJournals.back()->released);
}

// What each handed-over record held, and which record object it was; the records
// themselves are not kept, so they become spares for the API threads.
struct SummarizingWrapper : Api::CThostApiWrapper {
    using CThostApiWrapper::CThostApiWrapper;
    void OnApiMessage(const CThostApiRecordBatch& batch) override {
        for (const auto& record : batch.m_Records) {
            std::string held = record->m_Param.empty() ? "(none)" : "?";
            if (const int* value = record->Field<int>()) held = std::to_string(*value);
            if (const auto* tick = record->Field<CThostFtdcDepthMarketDataField>()) held = tick->InstrumentID;
            if (const auto* info = record->Field<CThostFtdcRspInfoField>()) held = "error " + std::to_string(info->ErrorID);
            seen.push_back({record.get(), record->m_nType, record->m_nRequestID, record->ErrorID(), held});
        }
    }
    struct Seen {
        const void* record;
        int type, requestId, error;
        std::string held;
    };
    std::vector<Seen> seen;
};

// A record handled and used again for another callback holds only what that callback
// gave: no field, error information or request id of the callback it held before.
TEST(MarshallingSpares, ARecordUsedAgainHoldsOnlyWhatItsNewCallbackGave) {
    FakeApiFactory factory;
    SummarizingWrapper wrapper(&factory);
    wrapper.CreateTraderApi();
    wrapper.CreateMdApi(false);
    auto round = [&](std::function<void(CThostFtdcTraderSpi&)> trader, std::function<void(CThostFtdcMdSpi&)> md) {
        factory.Trader()->Callback(std::move(trader));
        factory.Trader()->Flush();
        factory.Md()->Callback(std::move(md));
        factory.Md()->Flush();
        Platform::PumpMessages();
    };
    round(
        [](CThostFtdcTraderSpi& spi) {
            CThostFtdcRspInfoField info{};
            info.ErrorID = 31;
            spi.OnRspError(&info, 0, true);
            CThostFtdcInvestorField f = Investor("A");
            spi.OnRspQryInvestor(&f, &info, 0, true);
        },
        [](CThostFtdcMdSpi& spi) {
            CThostFtdcDepthMarketDataField tick{};
            std::strcpy(tick.InstrumentID, "rb1205");
            spi.OnRtnDepthMarketData(&tick);
        });
    std::set<const void*> first;
    for (const auto& s : wrapper.seen) first.insert(s.record);
    wrapper.seen.clear();
    round(
        [](CThostFtdcTraderSpi& spi) {
            spi.OnRspQryOrder(nullptr, nullptr, 0, true);
            spi.OnFrontDisconnected(4097);
        },
        [](CThostFtdcMdSpi& spi) {
            CThostFtdcDepthMarketDataField tick{};
            std::strcpy(tick.InstrumentID, "m2409");
            spi.OnRtnDepthMarketData(&tick);
        });
    ASSERT_EQ(wrapper.seen.size(), 3u);
    int used = 0;
    for (const auto& s : wrapper.seen) used += first.count(s.record) > 0;
    EXPECT_GT(used, 0) << "the records of the first round are used again";
    const std::pair<int, std::string> expected[] = {
        {Api::kOnRspQryOrder, "(none)"}, {Api::kOnFrontDisconnected, "4097"}, {Api::kMdOnRtnDepthMarketData, "m2409"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(wrapper.seen[i].type, expected[i].first) << i;
        EXPECT_EQ(wrapper.seen[i].held, expected[i].second) << i;
        EXPECT_EQ(wrapper.seen[i].error, 0) << i;
        EXPECT_EQ(wrapper.seen[i].requestId, 0) << i;
    }
}

// A handler that posts a message for each tick (as a publisher of every tick does):
// in a burst longer than the queue is let grow, the messages of the ticks handled run
// before the later ticks are handled, and every tick and message comes in order.
TEST(MarshallingBurst, MessagesQueuedByABurstsTicksRunBeforeItsLaterTicks) {
    struct PostingWrapper : Api::CThostApiWrapper {
        using CThostApiWrapper::CThostApiWrapper;
        void OnApiMessage(const CThostApiRecordBatch& batch) override {
            const int volume = batch.FirstField<CThostFtdcDepthMarketDataField>()->Volume;
            events.push_back("tick " + std::to_string(volume));
            Platform::PostMessage(receiver, Platform::WM_USER, static_cast<Platform::WPARAM>(volume), 0);
        }
        Platform::HWND receiver = 0;
        std::vector<std::string> events;
    };
    FakeApiFactory factory;
    PostingWrapper wrapper(&factory);
    wrapper.receiver = Platform::CreateWindow([&](Platform::HWND, Platform::UINT message, Platform::WPARAM w,
                                                  Platform::LPARAM) -> Platform::LRESULT {
        if (message == Platform::WM_USER) wrapper.events.push_back("message " + std::to_string(w));
        return 0;
    });
    wrapper.CreateMdApi(false);
    const int burst = 3000;
    factory.Md()->Callback([](CThostFtdcMdSpi& spi) { TickBurst(spi, burst); });
    factory.Md()->Flush();
    Platform::PumpMessages();

    std::vector<int> ticks, messages;
    std::size_t firstMessage = wrapper.events.size(), lastTick = 0;
    for (std::size_t k = 0; k < wrapper.events.size(); ++k) {
        const std::string& e = wrapper.events[k];
        const bool tick = e.rfind("tick ", 0) == 0;
        (tick ? ticks : messages).push_back(std::stoi(e.substr(e.find(' ') + 1)));
        if (tick) lastTick = k;
        else firstMessage = std::min(firstMessage, k);
    }
    const std::vector<int> expected = Numbered(burst);
    EXPECT_EQ(ticks, expected);
    EXPECT_EQ(messages, expected);
    EXPECT_LT(firstMessage, lastTick) << "the first ticks' messages waited for the whole burst";
    EXPECT_EQ(wrapper.PendingRecords(), 0);
    Platform::DestroyWindow(wrapper.receiver);
}

// Ticks keep coming from the API thread while the GUI thread handles the earlier ones
// and posts a message for each: the inbox is taken while it is being filled, and the
// window's own posts meet the API thread's wake-ups. Every tick and every message comes
// once and in order, and no record stays counted as waiting.
TEST(MarshallingBurst, TicksArrivingWhileEarlierOnesAreHandledComeOnceInOrder) {
    struct PostingWrapper : Api::CThostApiWrapper {
        using CThostApiWrapper::CThostApiWrapper;
        void OnApiMessage(const CThostApiRecordBatch& batch) override {
            ticks.push_back(batch.FirstField<CThostFtdcDepthMarketDataField>()->Volume);
            Platform::PostMessage(receiver, Platform::WM_USER, static_cast<Platform::WPARAM>(ticks.back()), 0);
        }
        Platform::HWND receiver = 0;
        std::vector<int> ticks, messages;
    };
    FakeApiFactory factory;
    PostingWrapper wrapper(&factory);
    wrapper.receiver = Platform::CreateWindow([&](Platform::HWND, Platform::UINT message, Platform::WPARAM w,
                                                  Platform::LPARAM) -> Platform::LRESULT {
        if (message == Platform::WM_USER) wrapper.messages.push_back(static_cast<int>(w));
        return 0;
    });
    wrapper.CreateMdApi(false);
    const int burst = 20000;
    factory.Md()->Callback([](CThostFtdcMdSpi& spi) { TickBurst(spi, burst); });
    EXPECT_TRUE(Platform::PumpUntil([&] { return wrapper.messages.size() >= static_cast<std::size_t>(burst); },
                                    std::chrono::seconds(30)));
    factory.Md()->Flush();
    Platform::PumpMessages();

    const std::vector<int> expected = Numbered(burst);
    EXPECT_EQ(wrapper.ticks, expected);
    EXPECT_EQ(wrapper.messages, expected);
    EXPECT_EQ(wrapper.PendingRecords(), 0);
    Platform::DestroyWindow(wrapper.receiver);
}

TEST(MarshallingLifetime, RecordsStillQueuedWhenTheWrapperGoesAreNeverHandled) {
    FakeApiFactory factory;
    auto wrapper = std::make_unique<RecordingWrapper>(&factory);
    wrapper->CreateTraderApi();
    factory.Trader()->Callback([](CThostFtdcTraderSpi& spi) {
        for (int i = 0; i < 50; ++i) spi.OnFrontConnected();
    });
    factory.Trader()->Flush();
    EXPECT_EQ(wrapper->PendingRecords(), 50);
    wrapper.reset();
    Platform::PumpMessages();  // the queued records are gone with the window
    EXPECT_TRUE(factory.traderJournals.back()->released);
}

}  // namespace
}  // namespace ApiTest
