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
    if (!g_pManager) return false;
    // The first signal ends the terminal; later ones (a desktop sends SIGTERM and then
    // SIGHUP) must not cut its saving short.
    if (g_pManager->m_bSessionEnding) return true;
    // Also once the main frame is gone, while the manager ends the terminal: a box of the
    // exit is cancelled, and nothing more is asked.
    g_pManager->m_bSessionEnding = true;
    VxLog::CLogger::GetInstance()->Log(VxLog::LevelInfo, "桌面结束会话 (信号 " + std::to_string(signal) + "), 保存后退出",
                                       "GLOBAL", std::string());
    // The frame open now (none once the exit runs) is the one closed, when the dialogs are
    // gone: window handles are never used twice.
    CMainFrame* open = OpenMainFrame();
    const Platform::HWND frameWindow = open ? open->m_hWnd : 0;
    Platform::CancelNativeDialogsThen([frameWindow] {
        CMainFrame* frame = OpenMainFrame();
        if (frame && frameWindow && frame->m_hWnd == frameWindow) frame->CloseWithoutAsking();
    });
    return true;
}

}  // namespace

void InstallDesktopSessionEnd() { Platform::SetSessionEndHandler(EndSession); }

}  // namespace AppShell
