// Logger: delivery to named and "GLOBAL" handles, level filter, line format with a fixed
// clock, the file handle.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "log/HighResolutionClock.h"
#include "log/LoggerHandleFile.h"
#include "TempDir.h"

using VxTest::TempDir;

using namespace VxLog;
namespace fs = std::filesystem;

namespace {

struct Record {
    int level;
    std::string text, name;
};

class MemoryHandle : public CLoggerHandleBase {
public:
    explicit MemoryHandle(int level, int* deleted = nullptr) : deleted_(deleted) { SetLevel(level); }
    ~MemoryHandle() override {
        if (deleted_) ++*deleted_;
    }
    void Write(int level, const std::string& text, const std::string& name, const std::string&) override {
        records.push_back({level, text, name});
    }
    std::vector<Record> records;

private:
    int* deleted_;
};

// A fixed clock for the duration of a test.
struct FixedClock {
    static constexpr std::int64_t kSeconds = 1700000000;
    FixedClock() {
        SetTimeSource([](std::int64_t& s, int& ms) {
            s = kSeconds;
            ms = 7;
        });
    }
    ~FixedClock() { SetTimeSource(nullptr); }
    // The expected time text: 2023-11-14 22:13:20 UTC is this in China, whatever zone
    // the machine is set to.
    static std::string Text() { return "2023/11/15 06:13:20.007"; }
    // The stamp of a log file's line, which names the zone.
    static std::string FileStamp() { return Text() + " +08:00"; }
};


std::vector<std::string> Lines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(Logger, RecordsReachGlobalHandlesThenTheirOwn) {
    CLogger logger;
    MemoryHandle global(20), system(20), both(20);
    logger.AddHandle("GLOBAL", &global, false);
    logger.AddHandle("SYSTEM", &system, false);
    logger.AddHandle("GLOBAL", &both, false);
    logger.AddHandle("SYSTEM", &both, false);
    logger.AddHandle("SYSTEM", &both, false);  // once per name

    CLogger::LogInfo(&logger, "ORDER", "成交");
    ASSERT_EQ(global.records.size(), 1u);
    EXPECT_EQ(global.records[0].name, "ORDER");
    EXPECT_EQ(global.records[0].level, 20);
    EXPECT_TRUE(system.records.empty());

    CLogger::LogWarning(&logger, "SYSTEM", "断开");
    EXPECT_EQ(global.records.size(), 2u);
    EXPECT_EQ(system.records.size(), 1u);
    EXPECT_EQ(both.records.size(), 3u);  // once for "ORDER", twice for "SYSTEM"
    EXPECT_EQ(both.records.back().name, "SYSTEM");

    CLogger::LogInfo(&logger, "GLOBAL", "交易所状态");
    EXPECT_EQ(global.records.size(), 3u);  // a "GLOBAL" record reaches each handle once
    EXPECT_EQ(both.records.size(), 4u);

    EXPECT_EQ(logger.RemoveHandle("SYSTEM", &both), 1);
    EXPECT_EQ(logger.RemoveHandle("SYSTEM", &both), 0);
    EXPECT_EQ(logger.RemoveHandle("NEVER", &both), 0);
    EXPECT_TRUE(logger.GetHandles("NEVER").empty());
}

TEST(Logger, LevelsFilterAndName) {
    CLogger logger;
    MemoryHandle pane(10), file(20);
    logger.AddHandle("GLOBAL", &pane, false);
    logger.AddHandle("GLOBAL", &file, false);
    logger.GetHandles("GLOBAL").insert(nullptr);  // skipped
    for (int level : {10, 19, 20, 25, 50}) logger.Log(level, "t", "X", "");
    EXPECT_EQ(pane.records.size(), 5u);
    ASSERT_EQ(file.records.size(), 3u);
    EXPECT_EQ(file.records[0].level, 20);
    EXPECT_EQ(file.records[1].level, 25);

    const std::pair<int, const char*> names[] = {{10, "调试"}, {20, "信息"}, {30, "警告"}, {40, "错误"},
                                                 {50, "崩溃"}, {25, "无效"}, {0, "无效"},   {-20, "无效"}};
    for (const auto& [level, name] : names) EXPECT_EQ(GetLevelName(level), name) << level;
}

TEST(Logger, OwnedHandlesAreDeletedOnceAtTheEnd) {
    int deleted = 0;
    auto* owned = new MemoryHandle(20, &deleted);
    MemoryHandle mine(20, nullptr);
    {
        CLogger logger;
        logger.AddHandle("GLOBAL", owned, true);
        logger.AddHandle("ORDER", owned, true);
        logger.AddHandle("GLOBAL", &mine, false);
    }
    EXPECT_EQ(deleted, 1);
}

TEST(Logger, LineFormatWithAFixedClock) {
    FixedClock clock;
    EXPECT_EQ(FormatRecord(20, "买入\t1手", "ORDER"), FixedClock::FileStamp() + "\tORDER\t信息\t买入\t1手\n");
    EXPECT_EQ(FormatRecord(25, "", "X"), FixedClock::FileStamp() + "\tX\t无效\t\n");
    // Line breaks inside a text cannot start a new line.
    EXPECT_EQ(FormatRecord(30, "a\nb\r\nc", "SYSTEM"), FixedClock::FileStamp() + "\tSYSTEM\t警告\ta\\nb\\r\\nc\n");
    const std::string t = FixedClock::Text();
    EXPECT_EQ(GetTimeText(true, false), t.substr(0, 19));
    EXPECT_EQ(GetTimeText(false, true), t.substr(11));
    EXPECT_EQ(GetTimeText(false, false), t.substr(11, 8));
}

TEST(LoggerHandleFile, AppendsOneLinePerRecordAndRetriesAfterFailures) {
    FixedClock clock;
    TempDir dir;
    const fs::path file = dir.path / "logs" / "vxclient.log";
    CLogger logger;
    CLoggerHandleFile handle(file.string());
    handle.SetLevel(20);
    logger.AddHandle("GLOBAL", &handle, false);

    CLogger::LogInfo(&logger, "ORDER", "lost: the folder is missing");
    EXPECT_FALSE(fs::exists(file));
    fs::create_directory(dir.path / "logs");
    CLogger::LogInfo(&logger, "ORDER", "报单\n成功");
    logger.Log(10, "debug is below the file's level", "ORDER", "");
    CLogger::LogWarning(&logger, "SYSTEM", "行情断开");

    auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], FixedClock::FileStamp() + "\tORDER\t信息\t报单\\n成功");
    EXPECT_EQ(lines[1], FixedClock::FileStamp() + "\tSYSTEM\t警告\t行情断开");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Another program may move the log between records.
    fs::rename(file, dir.path / "old.log");
    CLogger::LogInfo(&logger, "ORDER", "again");
    EXPECT_EQ(Lines(file).size(), 1u);
}

// What is logged before the file log starts reaches the file when it starts, with the
// time it was logged at and the file's level filter; from then on records go straight in.
TEST(LoggerHandleFile, RecordsFromBeforeTheFileLogStartsAreWrittenWhenItStarts) {
    TempDir dir;
    const fs::path file = dir.path / "vxclient.log";
    CLogger logger;
    std::string early;
    {
        FixedClock clock;
        early = FixedClock::FileStamp();
        CLogger::LogWarning(&logger, "SYSTEM", "设置文件无法读取, 已改名为 config.xml.bad");
        logger.Log(10, "debug, below the file's level", "SYSTEM", "");
    }
    CLogger::LogInfo(&logger, "GLOBAL", "second");
    StartFileLog(file.string(), &logger);
    CLogger::LogInfo(&logger, "ORDER", "after the start");
    auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], early + "\tSYSTEM\t警告\t设置文件无法读取, 已改名为 config.xml.bad");
    EXPECT_NE(lines[1].find("\tGLOBAL\t信息\tsecond"), std::string::npos);
    EXPECT_NE(lines[2].find("\tORDER\t信息\tafter the start"), std::string::npos);
    std::size_t dropped = 1;
    EXPECT_TRUE(logger.TakeEarlyRecords(dropped).empty()) << "nothing kept once the file log runs";
    EXPECT_EQ(dropped, 0u);
}

TEST(Logger, OnlyTheLatestEarlyRecordsAreKeptAndTheFileSaysHowManyWentMissing) {
    TempDir dir;
    CLogger logger;
    for (std::size_t i = 0; i < CLogger::kMaxEarlyRecords + 5; ++i)
        CLogger::LogInfo(&logger, "GLOBAL", "record " + std::to_string(i));
    StartFileLog((dir.path / "log").string(), &logger);
    auto lines = Lines(dir.path / "log");
    ASSERT_EQ(lines.size(), CLogger::kMaxEarlyRecords + 1);
    EXPECT_NE(lines[0].find("5 条启动时的日志记录未能保留"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\trecord 5"), std::string::npos) << lines[1];
}

TEST(HighResolutionClock, ElapsedTimeNeverGoesBack) {
    Utility::CHighResolutionClock clock;
    std::int64_t last = clock.GetElapsedMilliseconds();
    EXPECT_GE(last, 0);
    for (int i = 0; i < 1000; ++i) {
        std::int64_t now = clock.GetElapsedMilliseconds();
        EXPECT_GE(now, last);
        last = now;
    }
    std::int64_t s = 0;
    int ms = -1;
    clock.GetTime(s, ms);
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, 1000);
}
