// The user folder's door writing on its own thread, as the running terminal has it: on a
// disk that stops answering (a frozen ext4) the calls of the thread that gives return at
// once, the latest content of a file is what lands once the disk answers, a write the
// trader waits for fails within seconds and is not made behind his back, and the stall is
// told once and then its end; on a full disk the lines of the log wait in a bounded
// backlog, their failure told once, and how many were dropped is written after them.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <sstream>
#include <thread>

#include "FrozenDisk.h"
#include "FullDisk.h"
#include "SettingsTestUtil.h"
#include "log/Logger.h"
#include "log/LoggerHandleFile.h"
#include "settings/UserFolder.h"

using namespace SettingsTest;
using Utility::CUserFolder;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The door of `folder` writing on its own thread; what it hands back is kept, not run.
CUserFolder& InBackground(const std::string& folder) {
    CUserFolder& files = CUserFolder::Of(folder);
    files.WriteInBackground([](std::function<void()>) {});
    return files;
}

// The notices the door has for the trader within `seconds` (asked every 100 ms, as the
// terminal asks every two seconds).
std::vector<std::string> NoticesWithin(CUserFolder& files, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::vector<std::string> notices = files.TakeNotices();
        if (!notices.empty() || std::chrono::steady_clock::now() > until) return notices;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

class UserFolderOnAFrozenDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    }

    TempDir dir;
    const std::string folder = dir / "disk";
    VxTest::FrozenDisk disk{[this] {
        fs::create_directory(folder);
        return folder;
    }()};
};

TEST_F(UserFolderOnAFrozenDisk, WritesWaitOnTheDoorsThreadAndTheStallIsToldOnceThenItsEnd) {
    CUserFolder& files = InBackground(folder);
    const std::string config = folder + "/config.xml", list = folder + "/brokers.xml", log = folder + "/vxclient.log";
    ASSERT_TRUE(files.Write(config, "设置", "before"));
    ASSERT_TRUE(files.Flush(10));
    EXPECT_EQ(ReadBytes(config), "before");
    ASSERT_TRUE(disk.Freeze()) << disk.Why();

    // Each call returns while the disk holds the write under way.
    EXPECT_TRUE(files.Write(config, "设置", "held by the disk"));
    files.Append(log, "日志", "a line\n");
    EXPECT_TRUE(files.Write(config, "设置", "latest"));
    EXPECT_TRUE(files.IsPending(config));
    EXPECT_EQ(files.NotWritten(config), "") << "a write not answered yet called failed";
    std::string error;
    EXPECT_FALSE(files.Write(list, "服务器配置", "servers", &error, CUserFolder::Retry::No));
    EXPECT_EQ(error, "用户文件夹 " + folder + "/ 所在的磁盘 5 秒内没有响应，没有写入");

    const std::vector<std::string> stall = NoticesWithin(files, 10);
    ASSERT_EQ(stall.size(), 1u) << "the stall was not told";
    EXPECT_EQ(stall[0].rfind("用户文件夹 " + folder + "/ 所在的磁盘已有 ", 0), 0u) << stall[0];
    EXPECT_TRUE(Contains(stall[0], "行情、下单和撤单照常进行")) << stall[0];
    EXPECT_TRUE(NoticesWithin(files, 2.5).empty()) << "told twice";
    const std::vector<std::string> unsaved = files.Unsaved();
    ASSERT_EQ(unsaved.size(), 2u);
    EXPECT_TRUE(Contains(unsaved[0], "设置（config.xml）：") && Contains(unsaved[0], "秒没有响应")) << unsaved[0];
    EXPECT_EQ(unsaved[1], "日志（vxclient.log）：1 条记录没有写入（还没有写入）");
    EXPECT_FALSE(files.Flush(1));
    EXPECT_TRUE(files.TakeUntoldFailures().empty()) << "a disk that does not answer told as a failed write";

    disk.Thaw();
    EXPECT_TRUE(files.Flush(10));
    EXPECT_EQ(ReadBytes(config), "latest");
    EXPECT_EQ(ReadBytes(log), "a line\n");
    EXPECT_FALSE(fs::exists(list)) << "written after the trader was told it was not";
    const std::vector<std::string> answered = NoticesWithin(files, 5);
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_TRUE(Contains(answered[0], "所在的磁盘已恢复响应")) << answered[0];
    EXPECT_TRUE(files.Unsaved().empty());
}

class UserFolderLogOnAFullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
        disk.MakeRoom();
    }
    void TearDown() override { VxLog::CLogger::GetInstance()->RemoveHandle("SYSTEM", &handle); }

    TempDir dir;
    const std::string folder = dir / "disk";
    VxTest::FullDisk disk{[this] {
                              fs::create_directory(folder);
                              return folder;
                          }(),
                          "16m"};
    const std::string log = folder + "/vxclient.log";
    CUserFolder& files = InBackground(folder);
    // The door's own records reach the log as the terminal's do.
    VxLog::CLoggerHandleFile handle{log, [this](std::string line) { files.Append(log, "日志", std::move(line)); }};
};

// Lines appended while the disk is full wait, up to a bound, and the failure is told once;
// once there is room they are written in order, followed by how many did not fit.
TEST_F(UserFolderLogOnAFullDisk, LinesWaitInABoundedBacklogAndTheFailureIsToldOnce) {
    VxLog::CLogger::GetInstance()->AddHandle("SYSTEM", &handle, false);
    files.Append(log, "日志", "first\n");
    ASSERT_TRUE(files.Flush(10));
    disk.Fill();
    const std::string filler(90, 'x');
    constexpr int kLines = 60000;  // 6 MB, more than the backlog holds
    for (int i = 0; i < kLines; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "line %06d ", i);
        files.Append(log, "日志", number + filler + "\n");
    }
    EXPECT_FALSE(files.Flush(3));
    EXPECT_EQ(files.TakeUntoldFailures(), std::vector<std::string>{"保存日志失败: 无法写入 " + log + ": 磁盘已满"});
    char more[16];
    std::snprintf(more, sizeof more, "line %06d ", kLines);
    files.Append(log, "日志", more + filler + "\n");
    EXPECT_FALSE(files.Flush(3));
    EXPECT_TRUE(files.TakeUntoldFailures().empty()) << "told again";
    ASSERT_EQ(files.Unsaved().size(), 1u);
    EXPECT_EQ(files.Unsaved()[0].rfind("日志（vxclient.log）：", 0), 0u) << files.Unsaved()[0];

    disk.MakeRoom();
    ASSERT_TRUE(files.Flush(10));
    std::istringstream written(ReadBytes(log));
    std::string line;
    ASSERT_TRUE(std::getline(written, line));
    EXPECT_EQ(line, "first");
    // Each line whole, in the order given; those the full backlog could not take counted.
    int kept = 0, last = -1;
    std::string note;
    while (std::getline(written, line)) {
        if (line.rfind("line ", 0) != 0) {
            if (Contains(line, "条日志记录在 " + log + " 无法写入期间未能保留")) note = line;
            continue;
        }
        const int number = std::stoi(line.substr(5, 6));
        char expected[16];
        std::snprintf(expected, sizeof expected, "line %06d ", number);
        ASSERT_EQ(line, expected + filler) << "a line cut or mixed with another";
        ASSERT_GT(number, last) << "out of order or twice";
        last = number;
        ++kept;
    }
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept * 101, (4 << 20) + 8192) << "the backlog grew past its bound";
    EXPECT_TRUE(Contains(note, std::to_string(kLines + 1 - kept) + " 条日志记录")) << note << " (kept " << kept << ")";
}

}  // namespace
