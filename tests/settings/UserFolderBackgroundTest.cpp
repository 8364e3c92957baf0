// The user folder's door writing on its own thread, as the running terminal has it: on a
// disk that stops answering (a frozen ext4) the calls of the thread that gives return at
// once, the latest content of a file is what lands once the disk answers, a write the
// trader waits for fails within seconds and is not made behind his back, and the stall is
// told once and then its end; on a full disk the lines of the log wait in a bounded
// backlog, their failure told once, and how many were dropped is written after them.
// Reads given to the door's reader thread come back in order while the disk holds a write,
// and work given there that the disk holds holds only that thread.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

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
    EXPECT_EQ(stall[0].rfind("用户文件夹 " + folder + "/ 所在的磁盘从 ", 0), 0u) << stall[0];
    EXPECT_TRUE(Contains(stall[0], " 起没有响应或写得太慢")) << stall[0];
    EXPECT_TRUE(Contains(stall[0], "行情、下单和撤单照常进行")) << stall[0];
    EXPECT_TRUE(NoticesWithin(files, 2.5).empty()) << "told twice";
    const std::vector<std::string> unsaved = files.Unsaved();
    ASSERT_EQ(unsaved.size(), 2u);
    EXPECT_TRUE(Contains(unsaved[0], "设置（config.xml）：") && Contains(unsaved[0], "没有响应或写得太慢")) << unsaved[0];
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

// The trader's local orders given while the disk holds a settings write: their keeper is
// asked to tell them within seconds of being given (how long each call takes does not
// matter), they are written before the other files that waited, and the keeper is asked
// again once they are on disk.
TEST_F(UserFolderOnAFrozenDisk, TheTradersOrdersGoFirstAndALateOneIsToldByItsAgeToItsKeeper) {
    CUserFolder& files = CUserFolder::Of(folder);
    files.WriteInBackground([](std::function<void()> work) { work(); });
    const std::string config = folder + "/config.xml", scheme = folder + "/skin.xml", orders = folder + "/localorders.txt";
    std::atomic<int> asked{0};
    files.Follow(orders, [&] { ++asked; });
    ASSERT_TRUE(disk.Freeze()) << disk.Why();

    files.Write(config, "设置", "held by the disk");
    files.Write(scheme, "配色方案", "waits");
    files.Write(orders, "本地预埋单和条件单", "rb2705\n");
    EXPECT_EQ(files.NotWritten(orders), "") << "told late at once";
    const auto given = std::chrono::steady_clock::now();
    EXPECT_TRUE(files.TakeNotices().empty());
    EXPECT_EQ(asked, 0);
    // The terminal looks every two seconds.
    std::vector<std::string> stall;
    while (asked == 0 && std::chrono::steady_clock::now() - given < std::chrono::seconds(9)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (std::string& notice : files.TakeNotices()) stall.push_back(std::move(notice));
    }
    ASSERT_EQ(asked, 1) << "the keeper of the orders was not asked to tell them";
    EXPECT_GE(std::chrono::steady_clock::now() - given, std::chrono::seconds(CUserFolder::kStallSeconds));
    const std::string late = files.NotWritten(orders);
    EXPECT_EQ(late.rfind("本地预埋单和条件单从 ", 0), 0u) << late;
    EXPECT_TRUE(Contains(late, " 起还没有写入：用户文件夹 " + folder + "/ 所在的磁盘没有响应或写得太慢")) << late;
    ASSERT_EQ(stall.size(), 1u);
    EXPECT_TRUE(Contains(stall[0], "起没有响应或写得太慢")) << stall[0];

    disk.Thaw();
    ASSERT_TRUE(files.Flush(10));
    EXPECT_EQ(ReadBytes(orders), "rb2705\n");
    struct stat ordersStat {}, schemeStat {};
    ASSERT_EQ(::stat(orders.c_str(), &ordersStat), 0);
    ASSERT_EQ(::stat(scheme.c_str(), &schemeStat), 0);
    const auto at = [](const struct stat& st) { return std::make_pair(st.st_mtim.tv_sec, st.st_mtim.tv_nsec); };
    EXPECT_LT(at(ordersStat), at(schemeStat)) << "the orders waited behind the colour scheme";
    // Asked on the door's thread just after the write ended.
    for (int i = 0; i < 50 && asked < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(asked, 2) << "the keeper was not asked again once the orders were on disk";
    EXPECT_EQ(files.NotWritten(orders), "");
    bool answered = false;
    for (const std::string& notice : NoticesWithin(files, 5)) answered = answered || Contains(notice, "已恢复响应");
    EXPECT_TRUE(answered);
    files.Follow(orders, nullptr);
}

// Reads given to the reader thread while the disk holds a write: each comes back, in the
// order given, handed to the windows' thread, without waiting for the write.
TEST_F(UserFolderOnAFrozenDisk, ReadsAsideComeBackInOrderWhileTheDiskHoldsAWrite) {
    CUserFolder& files = CUserFolder::Of(folder);
    std::mutex mutex;
    std::vector<std::function<void()>> handed;
    files.WriteInBackground([&](std::function<void()> work) {
        std::lock_guard<std::mutex> lock(mutex);
        handed.push_back(std::move(work));
    });
    const std::string config = folder + "/config.xml", first = folder + "/早.vxcfg", second = folder + "/晚.vxcfg";
    ASSERT_TRUE(files.Write(first, "配置 早", "<root>1</root>"));
    ASSERT_TRUE(files.Write(second, "配置 晚", "<root>2</root>"));
    ASSERT_TRUE(files.Flush(10));
    ASSERT_TRUE(disk.Freeze()) << disk.Why();
    files.Write(config, "设置", "held by the disk");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the door's thread is in the write

    std::vector<std::string> found;
    const auto keep = [&found](Utility::UserFileRead read, std::string data, std::string) {
        found.push_back(read == Utility::UserFileRead::Read ? data : read == Utility::UserFileRead::Missing ? "missing" : "?");
    };
    files.ReadAside(first, keep);
    files.ReadAside(folder + "/无.vxcfg", keep);
    files.ReadAside(second, keep);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (handed.size() >= 3 || std::chrono::steady_clock::now() > until) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(found.empty()) << "run on the reader thread, not handed to the windows";
    std::vector<std::function<void()>> came;
    {
        std::lock_guard<std::mutex> lock(mutex);
        came.swap(handed);
    }
    for (auto& work : came) work();
    EXPECT_EQ(found, (std::vector<std::string>{"<root>1</root>", "missing", "<root>2</root>"}));
    EXPECT_TRUE(files.IsPending(config)) << "the disk let the write go first: nothing was shown";
    disk.Thaw();
    EXPECT_TRUE(files.Flush(10));
}

// Work given aside that the disk holds (a damaged file set aside while the disk does not
// answer) holds only the reader thread: the caller goes on at once, a read given after it
// comes back after it, and both come back, in order, once the disk answers.
TEST_F(UserFolderOnAFrozenDisk, WorkAsideTheDiskHoldsHoldsOnlyTheReaderThread) {
    CUserFolder& files = CUserFolder::Of(folder);
    std::mutex mutex;
    std::vector<std::function<void()>> handed;
    files.WriteInBackground([&](std::function<void()> work) {
        std::lock_guard<std::mutex> lock(mutex);
        handed.push_back(std::move(work));
    });
    const std::string damaged = folder + "/坏.vxcfg", other = folder + "/好.vxcfg";
    ASSERT_TRUE(files.Write(damaged, "配置 坏", "<root>"));
    ASSERT_TRUE(files.Write(other, "配置 好", "<root>2</root>"));
    ASSERT_TRUE(files.Flush(10));
    ASSERT_TRUE(disk.Freeze()) << disk.Why();

    std::vector<std::string> came;
    const auto given = std::chrono::steady_clock::now();
    files.RunAside([&files, &came, damaged] {
        const std::string kept = files.SetAside(damaged);
        return std::function<void()>([&came, kept] { came.push_back(kept); });
    });
    files.ReadAside(other, [&came](Utility::UserFileRead, std::string data, std::string) { came.push_back(data); });
    // The disk thaws by itself only after a minute: a caller that waited for it took that.
    EXPECT_LT(std::chrono::steady_clock::now() - given, std::chrono::seconds(20)) << "the caller waited for the disk";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_TRUE(handed.empty()) << "the read given after the held work came back before it";
    }
    disk.Thaw();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (handed.size() >= 2 || std::chrono::steady_clock::now() > until) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(mutex);
        work.swap(handed);
    }
    for (auto& w : work) w();
    EXPECT_EQ(came, (std::vector<std::string>{damaged + ".bad", "<root>2</root>"}));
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
