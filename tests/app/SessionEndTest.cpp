// The end of the terminal that nobody asked for at the screen: the desktop ending the
// session (a signal) closes the terminal as its exit does, without the question and with
// a message box that was open cancelled, and the settings are saved; and a save that
// fails at the exit (a full disk) is shown to the trader, who may try again, except when
// the desktop ends the session meanwhile.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QTimer>
#include <csignal>

#include "TerminalFixture.h"
#include "app/shell/DesktopSessionEnd.h"
#include "settings/UserFolder.h"

namespace TerminalTest {
namespace {

// The maximised flag the shutdown saved, read back from the user's file.
int SavedMaximized() {
    CConfig saved(false);
    EXPECT_TRUE(saved.LoadFile(CConfig::GetInstance().GetUserFilePath("config.xml")));
    return saved.m_bMaximized;
}

TEST_F(Terminal, TheEndOfTheSessionSavesAsTheExitDoesWithoutAsking) {
    CVxManager manager;
    manager.CreateObjects();
    ASSERT_TRUE(manager.CreateWindows());
    manager.CreateServices();
    AppShell::InstallDesktopSessionEnd();
    CMainFrame& frame = *manager.m_pMainFrame;
    CConfig& config = CConfig::GetInstance();
    config.m_bMaximized = 0;
    frame.ShowMainWindow(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(Testing::PumpUntil([&] { return frame.IsWindowVisible(); }));
    frame.ShowWindow(SW_SHOWMAXIMIZED);
    Testing::Pump();
    ASSERT_TRUE(IsZoomed(frame));

    // The trader is looking at a question of the program's when the desktop logs out.
    std::vector<std::string> asked;
    SetMessageBoxTestHook(nullptr);
    QTimer::singleShot(200, [] { std::raise(SIGTERM); });
    const int answer = MessageBox(frame, "撤销全部挂单?", "问题", MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(answer, IDCANCEL) << "the open question counts as not agreed";
    SetMessageBoxTestHook([&](const std::string& text, const std::string&, UINT) {
        asked.push_back(text);
        return IDOK;
    });
    ASSERT_TRUE(Testing::PumpUntil([&] { return !frame.IsWindow(); }));
    EXPECT_TRUE(asked.empty()) << "nobody is there to answer: " << asked.front();
    manager.Shutdown();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(SavedMaximized(), 1) << "the layout was not kept";
    EXPECT_TRUE(fs::exists(CConfig::GetInstance().GetUserFilePath("datas.xml")));
}

// A file as big as a file may grow in this process: one byte, as on a full disk; or as
// before.
class FileSizeLimit {
public:
    FileSizeLimit() : handler_(std::signal(SIGXFSZ, SIG_IGN)) { ::getrlimit(RLIMIT_FSIZE, &saved_); }
    ~FileSizeLimit() {
        Lift();
        std::signal(SIGXFSZ, handler_);
    }
    void Full() {
        struct rlimit full = saved_;
        full.rlim_cur = 1;
        ::setrlimit(RLIMIT_FSIZE, &full);
    }
    void Lift() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    struct rlimit saved_ {};
    void (*handler_)(int);
};

// A save that fails at the exit is shown with what is really unsaved: the settings saved
// earlier in the run are on disk, so only the changes made since are named; 重试, once
// there is room again, writes them, and nothing more is asked.
TEST_F(Terminal, ASaveThatFailsAtTheExitIsShownAndMadeAgainWithRetry) {
    std::vector<std::string> boxes;
    FileSizeLimit disk;
    {
        CVxManager manager;
        manager.CreateObjects();
        ASSERT_TRUE(manager.CreateWindows());
        manager.CreateServices();
        CConfig& config = CConfig::GetInstance();
        config.Save();
        ASSERT_TRUE(config.Files().Flush(5)) << "the settings of the run did not land";
        SetMessageBoxTestHook([&](const std::string& text, const std::string& caption, UINT type) {
            boxes.push_back(caption + ":" + text);
            disk.Lift();  // the trader makes room, then answers
            return (type & 0xF) == MB_RETRYCANCEL ? IDRETRY : IDOK;
        });
        config.m_AutoLockTime = 17;
        config.NoteChange();
        disk.Full();
        manager.m_pMainFrame->DestroyWindow();
        manager.Shutdown();
    }
    ASSERT_EQ(boxes.size(), 1u) << "asked again after the retry landed: " << boxes.back();
    const std::string& shown = boxes[0];
    EXPECT_EQ(shown.rfind("保存失败:退出时以下内容没有保存，磁盘上仍是之前保存的内容:\n设置（config.xml）：", 0), 0u) << shown;
    EXPECT_NE(shown.find(" 以后的修改没有保存（无法写入 " + CConfig::GetInstance().GetUserFilePath("config.xml")),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("skin.xml"), std::string::npos) << "the colours did not change: " << shown;
    EXPECT_NE(shown.find("点“重试”再保存一次"), std::string::npos) << shown;
    CConfig saved(false);
    EXPECT_TRUE(saved.LoadFile(CConfig::GetInstance().GetUserFilePath("config.xml")));
    EXPECT_EQ(saved.m_AutoLockTime, 17) << "重试 did not save";
}

// The desktop ends the session while the exit's box waits for an answer: the box goes,
// what can be saved now is saved, and the terminal ends without asking again.
TEST_F(Terminal, TheEndOfTheSessionCancelsTheExitBoxAndSavesWhatItCan) {
    FileSizeLimit disk;
    {
        CVxManager manager;
        manager.CreateObjects();
        ASSERT_TRUE(manager.CreateWindows());
        manager.CreateServices();
        AppShell::InstallDesktopSessionEnd();
        CConfig& config = CConfig::GetInstance();
        config.m_AutoLockTime = 23;
        config.NoteChange();
        disk.Full();
        SetMessageBoxTestHook(nullptr);
        QTimer::singleShot(300, [&] {
            disk.Lift();
            std::raise(SIGTERM);
        });
        manager.m_pMainFrame->DestroyWindow();
        manager.Shutdown();
    }
    CConfig saved(false);
    EXPECT_TRUE(saved.LoadFile(CConfig::GetInstance().GetUserFilePath("config.xml")));
    EXPECT_EQ(saved.m_AutoLockTime, 23) << "not saved once it could be";
}

}  // namespace
}  // namespace TerminalTest
