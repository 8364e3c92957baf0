// Program, user, application-data and temporary folders; the bitmap loader's file side.
#include "settings/Folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "FullDisk.h"
#include "SettingsTestUtil.h"

using namespace SettingsTest;
using VxTest::FullDisk;

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 0777;
}

}  // namespace

TEST(Folders, ModulePathJoinsNamesWithEitherSeparator) {
    TempDir dir;
    Utility::SetModuleFolder(dir.path.string());
    EXPECT_EQ(Utility::GetModulePath("config\\skin_normal.xml"), dir / "config/skin_normal.xml");
    EXPECT_EQ(Utility::GetModulePath("constant.xml"), dir / "constant.xml");
}

TEST(Folders, UserFilesLiveBesideAWritableProgram) {
    TempDir program, data;
    fs::create_directory(program.path / "config");
    ScopedEnv xdg("XDG_DATA_HOME", data.path.string());
    Utility::SetModuleFolder(program.path.string());
    EXPECT_EQ(Utility::GetUserFolderPath("VxTerm", "config.xml"), program / "config.xml");
    EXPECT_FALSE(fs::exists(program.path / "config" / "d.tmp"));  // the probe leaves nothing
    EXPECT_FALSE(fs::exists(data.path / "VxTerm"));
}

TEST(Folders, UserFilesGoToTheDataFolderWhenTheProgramFolderCannotBeWritten) {
    TempDir program, data;
    ScopedEnv xdg("XDG_DATA_HOME", data.path.string());
    // Without "config" the probe fails, as it does in a read-only installation.
    Utility::SetModuleFolder(program.path.string());
    EXPECT_EQ(Utility::GetUserFolderPath("VxTerm", "config.xml"), data / "VxTerm/config.xml");
    EXPECT_TRUE(fs::is_directory(data.path / "VxTerm"));
    EXPECT_EQ(ModeOf(data / "VxTerm"), 0700u);
    // The decision stands for the process even when the folder becomes writable.
    fs::create_directory(program.path / "config");
    EXPECT_EQ(Utility::GetUserFolderPath("VxTerm", "skin.xml"), data / "VxTerm/skin.xml");
    // An empty or unsafe application id uses the fixed fallback folder.
    for (const char* id : {"", "..", "a/b", "a\\b"}) {
        EXPECT_EQ(Utility::GetUserFolderPath(id, "config.xml"),
                  data / (std::string(Utility::kFallbackAppFolder) + "/config.xml"))
            << id;
    }
}

TEST(Folders, ReadOnlyProgramFolder) {
    TempDir program, data;
    if (::geteuid() == 0) {
        // Root writes into read-only folders; a "config" that is not a folder blocks the
        // test file just the same.
        Platform::WriteFileAtomic(program / "config", "not a folder");
    } else {
        fs::create_directory(program.path / "config");
        fs::permissions(program.path / "config", fs::perms::owner_read | fs::perms::owner_exec);
    }
    ScopedEnv xdg("XDG_DATA_HOME", data.path.string());
    Utility::SetModuleFolder(program.path.string());
    EXPECT_EQ(Utility::GetUserFolderPath("VxTerm", "config.xml"), data / "VxTerm/config.xml");
    EXPECT_TRUE(fs::is_directory(data.path / "VxTerm"));
    fs::permissions(program.path / "config", fs::perms::owner_all);
}

// Makes the program folder's probe file impossible to create: a read-only "config", or
// for root (who writes into read-only folders) a file in the folder's place.
void BlockTheProbe(const fs::path& program) {
    fs::remove_all(program / "config");
    if (::geteuid() == 0) {
        Platform::WriteFileAtomic((program / "config").string(), "not a folder");
    } else {
        fs::create_directory(program / "config");
        fs::permissions(program / "config", fs::perms::owner_read | fs::perms::owner_exec);
    }
}

// A copy run where it was built keeps the user's files beside it when it may write there;
// a copy the install rule made keeps them in the data folder whatever its permissions.
TEST(Folders, TheUserFolderFollowsHowTheCopyWasMade) {
    struct Case {
        const char* name;
        bool installed, writable, beside;
    } cases[] = {
        {"built, writable", false, true, true},
        {"built, read-only", false, false, false},
        {"installed, writable", true, true, false},
        {"installed, read-only", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir program, data;
        ScopedEnv xdg("XDG_DATA_HOME", data.path.string());
        fs::create_directory(program.path / "config");
        if (c.installed) Platform::WriteFileAtomic(program / Utility::kInstalledMarker, "");
        if (!c.writable) BlockTheProbe(program.path);
        Utility::SetModuleFolder(program.path.string());
        EXPECT_EQ(Utility::GetUserFolderPath("VxTerm", "brokers.xml"),
                  c.beside ? program / "brokers.xml" : data / "VxTerm/brokers.xml");
        EXPECT_EQ(Utility::UserFolderProblem("VxTerm"), "");
        fs::permissions(program.path / "config", fs::perms::owner_all);
    }
}

// A user folder that cannot be made or written is told with the folder and the cause.
TEST(Folders, AUserFolderThatCannotTakeFilesIsToldWithItsCause) {
    TempDir program, data;
    BlockTheProbe(program.path);
    Utility::SetModuleFolder(program.path.string());
    {
        // The data folder's place holds a file.
        Platform::WriteFileAtomic(data / "file", "");
        ScopedEnv xdg("XDG_DATA_HOME", data / "file");
        EXPECT_EQ(Utility::UserFolderProblem("VxTerm"),
                  "不能创建用户文件夹 " + data / "file/VxTerm" + "（" + data / "file" + " 不是文件夹）");
    }
    if (::geteuid() == 0) {
        std::printf("the folder without write permission is left out: root writes into it\n");
        return;
    }
    // A home folder the user may not write: the data folder cannot be made in it.
    fs::create_directory(data.path / "home");
    fs::permissions(data.path / "home", fs::perms::owner_read | fs::perms::owner_exec);
    ScopedEnv xdg("XDG_DATA_HOME", "");
    ScopedEnv home("HOME", data / "home");
    EXPECT_EQ(Utility::UserFolderProblem("VxTerm"),
              "不能创建用户文件夹 " + data / "home/.local/share/VxTerm" + "（在 " + data / "home" + " 中没有写入权限）");
    fs::permissions(data.path / "home", fs::perms::owner_all);
}

// A user folder on a full disk takes the files' entries but not their content: it is
// told as a folder that cannot be written is, whether it is the program folder of a copy
// run where it was built or the data folder, and the probe leaves nothing behind.
TEST(Folders, AUserFolderOnAFullDiskIsToldWithItsCause) {
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "the data folder" : "the program folder");
        TempDir program, data;
        ScopedEnv xdg("XDG_DATA_HOME", data.path.string());
        const fs::path folder = installed ? data.path / "VxTerm" : program.path;
        fs::create_directories(folder);
        FullDisk disk(folder.string());
        if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
        if (installed) Platform::WriteFileAtomic(program / Utility::kInstalledMarker, "");
        fs::create_directory(program.path / "config");
        Utility::SetModuleFolder(program.path.string());
        ASSERT_EQ(Utility::GetUserFolderPath("VxTerm", "config.xml"), (folder / "config.xml").string());
        EXPECT_EQ(Utility::UserFolderProblem("VxTerm"), "") << "the folder itself is fine";
        EXPECT_EQ(Utility::UserFolderRoomProblem("VxTerm"),
                  "不能写入用户文件夹 " + folder.string() + "（" + folder.string() + " 所在的磁盘已满）");
        disk.MakeRoom();
        EXPECT_EQ(Utility::UserFolderRoomProblem("VxTerm"), "");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), installed ? 0 : 1)
            << "the probe left a file";
    }
}

TEST(Folders, DataFolderDefaultsToTheHomeFolder) {
    TempDir home;
    ScopedEnv h("HOME", home.path.string());
    ScopedEnv xdg("XDG_DATA_HOME", "");
    EXPECT_EQ(Utility::GetAppDataPath("App", "x.xml"), home / ".local/share/App/x.xml");
    EXPECT_TRUE(fs::is_directory(home.path / ".local/share/App"));
}

TEST(Folders, PrivateTemporaryFolder) {
    TempDir tmp;
    ScopedEnv t("TMPDIR", tmp.path.string());
    const std::string folder = tmp / ("vxterminal-" + std::to_string(::getuid()));
    EXPECT_EQ(Utility::GetTempFilePath("notice.html"), tmp / "notice.html");
    EXPECT_EQ(Utility::GetUserTempFilePath("notice.html"), folder + "/notice.html");
    EXPECT_EQ(ModeOf(folder), 0700u);
    ::chmod(folder.c_str(), 0777);  // loosened by someone: tightened again
    EXPECT_EQ(Utility::GetUserTempFilePath("a"), folder + "/a");
    EXPECT_EQ(ModeOf(folder), 0700u);
    // A link planted in its place is refused.
    fs::remove(folder);
    fs::create_directory(tmp.path / "elsewhere");
    fs::create_directory_symlink(tmp.path / "elsewhere", folder);
    EXPECT_EQ(Utility::GetUserTempFilePath("a"), "");
}

TEST(Folders, CanWriteFileLeavesNoFile) {
    TempDir dir;
    EXPECT_TRUE(Utility::CanWriteFile(dir / "probe"));
    EXPECT_FALSE(fs::exists(dir.path / "probe"));
    EXPECT_FALSE(Utility::CanWriteFile(dir / "missing/probe"));
}

TEST(Folders, BitmapFileSide) {
    TempDir dir;
    const std::pair<std::string, bool> cases[] = {
        {std::string("BM\x36\0\0\0", 6), true},  {"\x89PNG\r\n\x1a\nrest", true}, {"\xFF\xD8\xFF\xE0", true},
        {"GIF89a...", true},                      {"not a picture", false},        {"", false},
    };
    for (const auto& [bytes, picture] : cases) {
        WriteBytes(dir / "pic", bytes);
        std::string out = "old";
        EXPECT_EQ(Utility::LoadBitmapFile(dir / "pic", out), picture) << bytes;
        EXPECT_EQ(out, picture ? bytes : "old");
    }
    std::string out;
    EXPECT_FALSE(Utility::LoadBitmapFile(dir / "missing", out));
}
