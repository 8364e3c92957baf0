// Atomic writer: new content replaces the file only when fully written.
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "FullDisk.h"
#include "TempDir.h"

using VxTest::FullDisk;
using VxTest::TempDir;

using namespace Platform;
namespace fs = std::filesystem;

namespace {


std::string Read(const fs::path& p) {
    std::string s;
    EXPECT_TRUE(ReadWholeFile(p.string(), s));
    return s;
}

}  // namespace

TEST(AtomicFile, WritesAndReplacesWithTheGivenMode) {
    TempDir dir;
    auto file = dir.path / "config.xml";
    ASSERT_TRUE(WriteFileAtomic(file.string(), "one"));
    EXPECT_EQ(Read(file), "one");
    ASSERT_TRUE(WriteFileAtomic(file.string(), "two", nullptr, 0600));
    EXPECT_EQ(Read(file), "two");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileIntact) {
    TempDir dir;
    auto file = dir.path / "config.xml";
    ASSERT_TRUE(WriteFileAtomic(file.string(), "old content"));

    // A file-size limit makes the write fail part way, as a full disk would.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    bool ok = WriteFileAtomic(file.string(), std::string(100000, 'x'), &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "无法写入 " + file.string() + ": 文件超出了允许的大小");
    EXPECT_EQ(Read(file), "old content");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

// Each failure names the step and the file, and says why in the trader's words.
TEST(AtomicFile, FailuresAreReportedInTheTradersWords) {
    TempDir dir;
    const std::string missing = dir / "missing/f.xml", folder = dir / "sub", nothing = dir / "nothing";
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(missing, "x", &error));
    EXPECT_EQ(error, "无法为 " + missing + " 创建临时文件: 文件或文件夹不存在");
    // The target is a folder: the rename fails and nothing is left behind.
    fs::create_directory(folder);
    EXPECT_FALSE(WriteFileAtomic(folder, "x", &error));
    EXPECT_EQ(error, "无法替换 " + folder + ": 这是一个文件夹");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    std::string data;
    EXPECT_FALSE(ReadWholeFile(nothing, data, &error));
    EXPECT_EQ(error, "无法打开 " + nothing + ": 文件或文件夹不存在");
}

// On a full disk the file's entry can still be made, its content cannot: the write fails,
// the old file stays, and the trader reads that the disk is full.
TEST(AtomicFile, AFullDiskIsToldAsSuchAndLeavesTheOldFile) {
    TempDir dir;
    const std::string file = dir / "disk/config.xml";
    fs::create_directory(dir.path / "disk");
    FullDisk disk(dir / "disk");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    disk.MakeRoom();
    ASSERT_TRUE(WriteFileAtomic(file, "old content"));
    disk.Fill();
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(file, std::string(10000, 'x'), &error));
    EXPECT_EQ(error, "无法写入 " + file + ": 磁盘已满");
    EXPECT_EQ(Read(file), "old content");
    disk.MakeRoom();
    EXPECT_TRUE(WriteFileAtomic(file, "new content", &error)) << error;
    EXPECT_EQ(Read(file), "new content");
}

// A file kept as a symbolic link (in a dotfiles folder, through a chain of links, one
// relative) stays a link: the file it leads to gets the content, written from a temporary
// file beside that file; a link to a file not made yet makes it; a loop of links is
// refused and nothing is written.
TEST(AtomicFile, ALinkStaysALinkAndTheFileItLeadsToIsWritten) {
    TempDir dir;
    fs::create_directories(dir.path / "dotfiles");
    fs::create_directories(dir.path / "user");
    const std::string target = dir / "dotfiles/config.xml", middle = dir / "dotfiles/current.xml",
                      link = dir / "user/config.xml";
    ASSERT_TRUE(WriteFileAtomic(target, "old"));
    fs::create_symlink("config.xml", middle);  // relative to the folder of the link
    fs::create_symlink(middle, link);
    std::string error;
    ASSERT_TRUE(WriteFileAtomic(link, "new", &error, 0600)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(middle));
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "dotfiles"), fs::directory_iterator()), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "user"), fs::directory_iterator()), 1);

    const std::string dangling = dir / "user/skin.xml";
    fs::create_symlink(dir / "dotfiles/skin.xml", dangling);
    ASSERT_TRUE(WriteFileAtomic(dangling, "made"));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(Read(dir / "dotfiles/skin.xml"), "made");

    const std::string loop = dir / "user/brokers.xml";
    fs::create_symlink(loop, loop);
    EXPECT_FALSE(WriteFileAtomic(loop, "x", &error));
    EXPECT_EQ(error.rfind("无法找到链接 " + loop + " 指向的文件: ", 0), 0u) << error;
    EXPECT_TRUE(fs::is_symlink(loop));
}

// Each unreadable file in turn is kept under a name of its own: a later one never
// replaces the copy of an earlier one.
TEST(AtomicFile, EachFileSetAsideAsBadKeepsANameOfItsOwn) {
    TempDir dir;
    const std::string file = (dir.path / "config.xml").string();
    const std::vector<std::string> kept = {file + ".bad", file + ".bad-2", file + ".bad-3"};
    for (std::size_t i = 0; i < kept.size(); ++i) {
        ASSERT_TRUE(WriteFileAtomic(file, "damaged " + std::to_string(i)));
        EXPECT_EQ(KeepAsBad(file), kept[i]);
        EXPECT_FALSE(fs::exists(file));
    }
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(Read(kept[i]), "damaged " + std::to_string(i));

    std::string error;
    EXPECT_EQ(KeepAsBad((dir.path / "nothing").string(), &error), "");
    EXPECT_NE(error.find("nothing"), std::string::npos) << error;
}

// A file set aside is its owner's only, whatever mode it had; when the save it made room
// for fails, it gets its name back, but never over a file that took the name meanwhile.
TEST(AtomicFile, AFileSetAsideIsPrivateAndGetsItsNameBack) {
    TempDir dir;
    const std::string file = (dir.path / "brokers.xml").string();
    ASSERT_TRUE(WriteFileAtomic(file, "the trader's list", nullptr, 0644));
    const std::string kept = KeepAsBad(file);
    ASSERT_EQ(kept, file + ".bad");
    EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(RestoreKept(kept, file));
    EXPECT_EQ(Read(file), "the trader's list");
    EXPECT_FALSE(fs::exists(kept));

    ASSERT_EQ(KeepAsBad(file), kept);
    ASSERT_TRUE(WriteFileAtomic(file, "written meanwhile"));
    std::string error;
    EXPECT_FALSE(RestoreKept(kept, file, &error));
    EXPECT_NE(error.find(kept), std::string::npos) << error;
    EXPECT_EQ(Read(file), "written meanwhile");
    EXPECT_EQ(Read(kept), "the trader's list");
}

// Removing a file kept as a link, or setting it aside, does so to the file it leads to:
// the link stays, and the next write makes that file again. A write through a link that
// fails names the file it leads to and the folder where the temporary file could not be made.
TEST(AtomicFile, ALinkStaysWhenItsFileIsRemovedOrSetAsideAndAFailureNamesWhereItLeads) {
    TempDir dir;
    fs::create_directories(dir.path / "dotfiles");
    fs::create_directories(dir.path / "user");
    const std::string target = dir / "dotfiles/localorders.txt", link = dir / "user/localorders.txt";
    ASSERT_TRUE(WriteFileAtomic(target, "an order\n"));
    fs::create_symlink(target, link);
    std::string error;
    EXPECT_TRUE(RemoveFile(link, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(link)) << "the link was removed";
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(RemoveFile(link)) << "nothing there counts as removed";
    ASSERT_TRUE(WriteFileAtomic(link, "the next order\n"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(target), "the next order\n");

    // An unreadable file behind the link is set aside beside it, and given its name back.
    const std::string kept = KeepAsBad(link, &error);
    EXPECT_EQ(kept, target + ".bad") << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(target));
    ASSERT_TRUE(RestoreKept(kept, link, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(target), "the next order\n");

    const std::string away = dir / "gone/config.xml", dangling = dir / "user/config.xml";
    fs::create_symlink(away, dangling);
    EXPECT_FALSE(WriteFileAtomic(dangling, "x", &error));
    EXPECT_EQ(error, "无法在 " + dir / "gone/" + " 中为 " + dangling + "（链接，指向 " + away + "） 创建临时文件: 文件或文件夹不存在");
    EXPECT_TRUE(fs::is_symlink(dangling));
}
