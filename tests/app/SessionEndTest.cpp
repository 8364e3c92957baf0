// The end of the terminal that nobody asked for at the screen: the desktop ending the
// session (a signal) closes the terminal as its exit does, without the question and with
// a message box that was open cancelled, and the settings are saved; and a save that
// fails at the exit (a full disk) is shown to the trader.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QTimer>
#include <csignal>

#include "TerminalFixture.h"
#include "app/shell/DesktopSessionEnd.h"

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

TEST_F(Terminal, ASaveThatFailsAtTheExitIsShown) {
    std::vector<std::string> boxes;
    {
        CVxManager manager;
        manager.CreateObjects();
        ASSERT_TRUE(manager.CreateWindows());
        manager.CreateServices();
        SetMessageBoxTestHook([&](const std::string& text, const std::string& caption, UINT) {
            boxes.push_back(caption + ":" + text);
            return IDOK;
        });
        // A full disk, as far as this process can tell: no file may grow past one byte.
        struct rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit full = saved;
        full.rlim_cur = 1;
        ::setrlimit(RLIMIT_FSIZE, &full);
        manager.m_pMainFrame->DestroyWindow();
        manager.Shutdown();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& shown = boxes[0];
    EXPECT_EQ(shown.rfind("保存失败:退出时未能保存:\n", 0), 0u) << shown;
    for (const char* failed : {"保存设置失败", "config.xml", "保存配色方案失败", "skin.xml", "datas.xml"})
        EXPECT_NE(shown.find(failed), std::string::npos) << failed << " in " << shown;
}

}  // namespace
}  // namespace TerminalTest
