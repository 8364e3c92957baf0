// The user folder's door: what could not be written is kept and written again until it
// lands, told once; a file that could not be read is never written over; the folder's lock
// is taken as soon as the folder can take it. The real full disk, unreadable folder and
// second terminal are the journeys' (UserFolderJourneyTest).
#include "settings/UserFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "FullDisk.h"
#include "SettingsTestUtil.h"
#include "platform/AtomicFile.h"
#include "platform/SystemErrorText.h"

using namespace SettingsTest;

namespace {

// A user folder on a disk of its own that the test fills and empties (a tmpfs), with room
// at the start.
class UserFolderOnAFullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
        disk.MakeRoom();
    }

    TempDir dir;
    const std::string folder = dir / "disk";
    VxTest::FullDisk disk{[this] {
        fs::create_directory(folder);
        return folder;
    }()};
};

// A write that fails on a full disk is kept and made again, told once until it lands and
// again when a later one fails; a later write of the file takes its place; Unsaved says
// since when the file's changes are unsaved.
TEST_F(UserFolderOnAFullDisk, AWriteThatFailsIsKeptUntilItLandsAndToldOncePerEpisode) {
    Utility::CUserFolder& files = Utility::CUserFolder::Of(folder);
    const std::string config = folder + "/config.xml", cache = folder + "/datas.xml";
    ASSERT_TRUE(files.Write(config, "设置", "one"));
    EXPECT_TRUE(files.TakeUntoldFailures().empty());

    disk.Fill();
    std::string error;
    EXPECT_FALSE(files.Write(config, "设置", std::string(8192, 'a'), &error));
    EXPECT_EQ(error, "无法写入 " + config + ": 磁盘已满");
    EXPECT_FALSE(files.Write(cache, "合约及费率缓存", std::string(8192, 'c')));
    EXPECT_FALSE(files.Write(config, "设置", std::string(8192, 'b')));  // takes the place of the first
    EXPECT_EQ(files.TakeUntoldFailure(cache), "保存合约及费率缓存失败: 无法写入 " + cache + ": 磁盘已满");
    EXPECT_EQ(files.TakeUntoldFailures(),
              std::vector<std::string>{"保存设置失败: 无法写入 " + config + ": 磁盘已满"})
        << "each file once, the one told where it failed not again";
    EXPECT_FALSE(files.WriteAgain());
    EXPECT_TRUE(files.TakeUntoldFailures().empty()) << "told again at a retry";
    const std::vector<std::string> unsaved = files.Unsaved();
    ASSERT_EQ(unsaved.size(), 2u);
    EXPECT_EQ(unsaved[0].rfind("设置（config.xml）：", 0), 0u) << unsaved[0];
    EXPECT_NE(unsaved[0].find(" 以后的修改没有保存（无法写入 " + config + ": 磁盘已满）"), std::string::npos) << unsaved[0];
    EXPECT_EQ(unsaved[1], "合约及费率缓存（datas.xml）：本次运行中的修改都没有保存（无法写入 " + cache + ": 磁盘已满）");
    EXPECT_EQ(ReadBytes(config), "one");

    disk.MakeRoom();
    EXPECT_TRUE(files.WriteAgain());
    EXPECT_EQ(ReadBytes(config), std::string(8192, 'b')) << "not the last content given";
    EXPECT_EQ(ReadBytes(cache), std::string(8192, 'c'));
    EXPECT_TRUE(files.Unsaved().empty());
    disk.Fill();
    EXPECT_FALSE(files.Write(config, "设置", std::string(8192, 'd')));
    EXPECT_EQ(files.TakeUntoldFailures().size(), 1u) << "a new failure after a write landed was not told";
    disk.MakeRoom();
    EXPECT_TRUE(files.WriteAgain());
}

// A file given to be written as it is on disk already (read at the start and not changed
// since: the colour scheme, the cache, the settings at the exit) has nothing unsaved, on a
// full disk too; one whose content differs by a byte is unsaved.
TEST_F(UserFolderOnAFullDisk, AFileGivenAsItIsOnDiskHasNothingUnsaved) {
    const std::string skin = folder + "/skin.xml", cache = folder + "/datas.xml";
    const std::string colours(3000, 'k'), instruments(5000, 'i');
    ASSERT_TRUE(Platform::WriteFileAtomic(skin, colours, nullptr, 0600));  // an earlier run's
    ASSERT_TRUE(Platform::WriteFileAtomic(cache, instruments, nullptr, 0600));
    Utility::CUserFolder& files = Utility::CUserFolder::Of(folder);
    std::string data;
    ASSERT_EQ(files.Read(skin, data), Utility::UserFileRead::Read);

    disk.Fill();
    EXPECT_TRUE(files.Write(skin, "配色方案", colours));
    EXPECT_TRUE(files.Write(cache, "合约及费率缓存", instruments)) << "not read in this run, but the same";
    EXPECT_TRUE(files.Unsaved().empty());
    EXPECT_TRUE(files.TakeUntoldFailures().empty());
    std::string changed = instruments;
    changed[4000] = 'j';
    EXPECT_FALSE(files.Write(cache, "合约及费率缓存", changed));
    ASSERT_EQ(files.Unsaved().size(), 1u);
    EXPECT_EQ(files.Unsaved()[0].rfind("合约及费率缓存（datas.xml）：", 0), 0u) << files.Unsaved()[0];
    EXPECT_EQ(ReadBytes(cache), instruments);
    disk.MakeRoom();
    EXPECT_TRUE(files.WriteAgain());
    EXPECT_EQ(ReadBytes(cache), changed);
}

// A file that could not be read is never written over: while it still cannot be seen the
// write waits; once it is there it is kept as it is, all the files found with it are told
// together once, and nothing of them is named unsaved. One that turns out not to exist is
// written; a file read again by whoever keeps it is theirs to write again.
TEST(UserFolder, AFileThatCouldNotBeReadIsNeverWrittenOver) {
    TempDir dir;
    Utility::CUserFolder& files = Utility::CUserFolder::Of(dir.path.string());
    const std::string config = dir / "config.xml", skin = dir / "skin.xml", orders = dir / "localorders.txt";
    // A loop of links cannot be read, even by root, as a folder of mode 000 cannot.
    for (const std::string& path : {config, skin, orders}) fs::create_symlink(path, path);
    std::string data;
    for (const std::string& path : {config, skin, orders})
        EXPECT_EQ(files.Read(path, data), Utility::UserFileRead::Unreadable) << path;
    EXPECT_FALSE(files.Write(config, "设置", "defaults"));
    EXPECT_EQ(files.Unsaved().size(), 1u) << "not kept to be written once it can be read";

    // Mended: the trader's files are there, but for the local orders.
    for (const std::string& path : {config, skin, orders}) fs::remove(path);
    ASSERT_TRUE(Platform::WriteFileAtomic(config, "trader's settings"));
    ASSERT_TRUE(Platform::WriteFileAtomic(skin, "trader's colours"));
    EXPECT_TRUE(files.WriteAgain()) << "a file kept as found is not unsaved";
    EXPECT_EQ(ReadBytes(config), "trader's settings") << "written over";
    EXPECT_EQ(files.TakeNotices(),
              std::vector<std::string>{"用户文件夹中的 config.xml、skin.xml 启动时无法读取，现在可以读取了。\n"
                                       "为了不覆盖其中的内容，它们保持原样，下次启动时使用；本次运行中的修改没有写入它们。"});
    EXPECT_FALSE(files.Write(skin, "配色方案", "defaults"));
    EXPECT_EQ(ReadBytes(skin), "trader's colours");
    EXPECT_TRUE(files.Unsaved().empty());
    EXPECT_TRUE(files.TakeNotices().empty()) << "told again";
    EXPECT_TRUE(files.Write(orders, "本地预埋单和条件单", "an order\n")) << "a file that is not there is written";

    ASSERT_EQ(files.Read(config, data), Utility::UserFileRead::Read);
    EXPECT_TRUE(files.Write(config, "设置", "read and changed"));
    EXPECT_EQ(ReadBytes(config), "read and changed");
}

// A file its keeper follows (the local orders) that could not be read at the start: a
// write waits and says why; once the file can be read its keeper is asked, at the next
// WriteAgain (and at each one until it read it), and the file is neither kept as found
// nor written over before the keeper read it and wrote both together.
TEST(UserFolder, AFollowedFileIsHandedToItsKeeperOnceItCanBeRead) {
    TempDir dir;
    Utility::CUserFolder& files = Utility::CUserFolder::Of(dir.path.string());
    const std::string orders = dir / "localorders.txt";
    fs::create_symlink(orders, orders);  // cannot be read, even by root
    int asked = 0;
    files.Follow(orders, [&] { ++asked; });
    std::string data, error;
    ASSERT_EQ(files.Read(orders, data), Utility::UserFileRead::Unreadable);
    EXPECT_FALSE(files.Write(orders, "本地预埋单和条件单", "placed since\n", &error));
    EXPECT_EQ(error, "无法读取 " + orders + "（符号链接的层数太多），读取以前不写入它");
    EXPECT_EQ(files.NotWritten(orders), "保存本地预埋单和条件单失败: " + error);
    EXPECT_FALSE(files.WriteAgain());
    EXPECT_EQ(asked, 0) << "asked while the file still cannot be read";

    fs::remove(orders);
    ASSERT_TRUE(Platform::WriteFileAtomic(orders, "left by the last run\n"));
    EXPECT_FALSE(files.WriteAgain());
    EXPECT_EQ(asked, 1) << "the keeper was not asked to read it";
    EXPECT_EQ(ReadBytes(orders), "left by the last run\n") << "written over before it was read";
    EXPECT_TRUE(files.TakeNotices().empty()) << "kept as found";
    EXPECT_FALSE(files.WriteAgain());
    EXPECT_EQ(asked, 2) << "not asked again before it read the file";
    EXPECT_EQ(ReadBytes(orders), "left by the last run\n");
    // The keeper reads it and writes both together.
    ASSERT_EQ(files.Read(orders, data), Utility::UserFileRead::Read);
    EXPECT_TRUE(files.Write(orders, "本地预埋单和条件单", data + "placed since\n"));
    EXPECT_EQ(ReadBytes(orders), "left by the last run\nplaced since\n");
    EXPECT_EQ(files.NotWritten(orders), "");
    EXPECT_TRUE(files.WriteAgain());
    EXPECT_EQ(asked, 2);
    files.Follow(orders, nullptr);
}

// A folder claimed before it could take the lock, which another process took meanwhile:
// the holder is asked to give it up. Given up, the lock is taken and what waited is
// written; kept, a followed file's write is given up, named, and its keeper asked, and the
// trader is told once that this terminal saves nothing; a process that leaves instead
// tells nothing.
TEST(UserFolder, TheHolderOfAFolderClaimedMeanwhileIsAskedToGiveItUp) {
    TempDir dir;
    struct Case {
        Utility::CUserFolder::Holder answer;
        bool written;
        std::size_t notices;
    };
    const std::vector<Case> cases{{Utility::CUserFolder::Holder::GaveWay, true, 0},
                                  {Utility::CUserFolder::Holder::Keeps, false, 1},
                                  {Utility::CUserFolder::Holder::ThisOneLeaves, false, 0}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = dir / ("VxTerminal-" + std::to_string(++n)), orders = folder + "/localorders.txt";
        ASSERT_TRUE(Platform::WriteFileAtomic(folder, "in the way"));
        Utility::CUserFolder& files = Utility::CUserFolder::Of(folder);
        ASSERT_EQ(files.Claim(), Utility::CUserFolder::Hold::NotYet);
        int asked = 0, followed = 0;
        files.Follow(orders, [&] { ++followed; });
        EXPECT_FALSE(files.Write(orders, "本地预埋单和条件单", "an order\n"));
        fs::remove(folder);
        fs::create_directory(folder);
        int holder = ::open((folder + "/vxterminal.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        files.AskHolderWith([&] {
            ++asked;
            if (c.answer == Utility::CUserFolder::Holder::GaveWay) {
                ::close(holder);
                holder = -1;
            }
            return c.answer;
        });
        EXPECT_TRUE(files.WriteAgain()) << "kept to be written again: " << n;
        EXPECT_EQ(asked, 1) << n;
        EXPECT_EQ(files.Holds(), c.written) << n;
        EXPECT_EQ(fs::exists(orders), c.written) << n;
        if (c.answer == Utility::CUserFolder::Holder::Keeps) {
            EXPECT_EQ(files.NotWritten(orders), "保存本地预埋单和条件单失败: 另一个终端正在使用用户文件夹 " + folder + "/");
        }
        EXPECT_EQ(files.NotWritten(orders).empty(), c.written) << n << ": " << files.NotWritten(orders);
        EXPECT_EQ(followed, c.written ? 0 : 1) << n;
        EXPECT_EQ(files.TakeNotices().size(), c.notices) << n;
        EXPECT_TRUE(files.WriteAgain()) << n;
        EXPECT_EQ(asked, 1) << "asked again: " << n;
        files.Follow(orders, nullptr);
        files.AskHolderWith(nullptr);
        if (holder >= 0) ::close(holder);
    }
}

// Removing a file that is not there has nothing to do, even where nothing can be written;
// a write the trader is at hand for (Retry::No) is not kept.
TEST(UserFolder, NothingToRemoveAndAWriteNotToBeRetriedLeaveNothingUnsaved) {
    TempDir dir;
    ASSERT_TRUE(Platform::WriteFileAtomic(dir / "home", "a file where the folder would be"));
    Utility::CUserFolder& files = Utility::CUserFolder::Of(dir / "home/VxTerminal");
    const std::string list = dir / "home/VxTerminal/brokers.xml";
    EXPECT_TRUE(files.Remove(dir / "home/VxTerminal/localorders.txt", "本地预埋单和条件单"));
    std::string error;
    EXPECT_FALSE(files.Write(list, "服务器配置", "list", &error, Utility::CUserFolder::Retry::No));
    EXPECT_EQ(error, "不能创建用户文件夹 " + dir / "home/VxTerminal" + "（" + dir / "home" + " 不是文件夹）");
    EXPECT_TRUE(files.Unsaved().empty());
    EXPECT_TRUE(files.TakeUntoldFailures().empty());
}

// The folder is claimed while it cannot take the lock (a file stands where it would be
// made): nothing is written before the lock is held; once the folder can be made the lock
// is taken at the next write, and what waits for it runs. A folder another process holds
// is not written.
TEST(UserFolder, TheLockIsTakenAsSoonAsTheFolderCanTakeItAndNothingIsWrittenWithoutIt) {
    TempDir dir;
    const std::string folder = dir / "VxTerminal";
    ASSERT_TRUE(Platform::WriteFileAtomic(folder, "in the way"));
    Utility::CUserFolder& files = Utility::CUserFolder::Of(folder);
    EXPECT_EQ(files.Claim(), Utility::CUserFolder::Hold::NotYet);
    bool held = false;
    files.WhenHeld([&] { held = true; });
    EXPECT_FALSE(files.Write(folder + "/config.xml", "设置", "settings"));
    EXPECT_FALSE(files.WriteAgain());
    EXPECT_FALSE(held);

    fs::remove(folder);
    EXPECT_TRUE(files.WriteAgain());
    EXPECT_TRUE(held) << "the lock was not taken once the folder could be made";
    EXPECT_TRUE(files.Holds());
    EXPECT_EQ(ReadBytes(folder + "/config.xml"), "settings");
    // The lock is this process's: another one cannot have it.
    const int other = ::open((folder + "/vxterminal.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);

    // Another process took a folder this one claimed before it could be made.
    const std::string second = dir / "Second";
    ASSERT_TRUE(Platform::WriteFileAtomic(second, "in the way"));
    Utility::CUserFolder& late = Utility::CUserFolder::Of(second);
    EXPECT_EQ(late.Claim(), Utility::CUserFolder::Hold::NotYet);
    fs::remove(second);
    fs::create_directory(second);
    const int holder = ::open((second + "/vxterminal.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(late.Write(second + "/config.xml", "设置", "settings"));
    EXPECT_FALSE(fs::exists(second + "/config.xml")) << "written over the other terminal's files";
    EXPECT_TRUE(late.Unsaved().empty()) << "kept to be written over them later";
    const std::vector<std::string> told = late.TakeNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("另一个终端已在使用用户文件夹 " + second + "/", 0), 0u) << told[0];
    ::close(holder);
}

// A lock file that is there but cannot be opened (mode 000; for root too, a loop of links)
// is named as the lock file, with why, not as a folder that cannot be written; once it can
// be opened the lock is taken and the settings written.
TEST(UserFolder, ALockFileThatCannotBeOpenedIsNamedWithWhy) {
    TempDir dir;
    const std::string folder = dir / "VxTerminal", lock = folder + "/vxterminal.lock";
    fs::create_directory(folder);
    fs::create_symlink(lock, lock);
    Utility::CUserFolder& files = Utility::CUserFolder::Of(folder);
    EXPECT_EQ(files.Claim(), Utility::CUserFolder::Hold::NotYet);
    const std::string told = "无法打开锁文件 " + lock + "（" + Platform::SystemErrorText(ELOOP) + "）";
    EXPECT_EQ(files.LockProblem(), told);
    std::string error;
    EXPECT_FALSE(files.Write(folder + "/config.xml", "设置", "settings", &error));
    EXPECT_EQ(error, told);
    EXPECT_EQ(files.TakeUntoldFailures(), std::vector<std::string>{"保存设置失败: " + told});

    fs::remove(lock);
    EXPECT_TRUE(files.WriteAgain());
    EXPECT_TRUE(files.Holds());
    EXPECT_EQ(files.LockProblem(), "");
    EXPECT_EQ(ReadBytes(folder + "/config.xml"), "settings");
}

}  // namespace
