// The end of the desktop session: the main frame closes without the exit question.
#include "app/shell/DesktopSessionEnd.h"

#include <string>

#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "log/Logger.h"
#include "platform/ui/SessionEnd.h"

namespace AppShell {
namespace {

CMainFrame* OpenMainFrame() {
    CMainFrame* frame = g_pManager ? g_pManager->m_pMainFrame : nullptr;
    return frame && frame->IsWindow() ? frame : nullptr;
}

bool EndSession(int signal) {
    // The first signal ends the terminal; later ones (a desktop sends SIGTERM and then
    // SIGHUP) must not cut its saving short.
    static bool ending = false;
    if (ending) return true;
    if (!OpenMainFrame()) return false;
    ending = true;
    VxLog::CLogger::GetInstance()->Log(VxLog::LevelInfo, "桌面结束会话 (信号 " + std::to_string(signal) + "), 保存后退出",
                                       "GLOBAL", std::string());
    Platform::CancelNativeDialogsThen([] {
        if (CMainFrame* frame = OpenMainFrame()) frame->CloseWithoutAsking();
    });
    return true;
}

}  // namespace

void InstallDesktopSessionEnd() { Platform::SetSessionEndHandler(EndSession); }

}  // namespace AppShell
