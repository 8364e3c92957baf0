// The terminal process's set-up before the application manager runs.
#include "app/shell/TerminalProcess.h"

#include "api/UrlOpener.h"
#include "app/shell/DesktopIdentity.h"
#include "app/shell/DesktopSessionEnd.h"
#include "app/shell/GeneralInputDlg.h"
#include "dialogs/data/TextTools.h"
#include "log/Logger.h"
#include "platform/AtomicFile.h"
#include "platform/NoCoreDump.h"
#include "platform/ui/Shell.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "skin/CustomControlClasses.h"

bool OpenUrlThroughPrivatePage(const std::string& url) {
    // The browser is given a file: one that cannot be written is told in the log with why.
    const std::string page = Utility::GetUserTempFilePath("open-url.html");
    std::string error = "没有私有临时文件夹";
    const std::string target = DialogText::EscapeMarkup(url);
    const std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                             "<meta http-equiv=\"refresh\" content=\"0;url=" + target + "\"></head>"
                             "<body><a href=\"" + target + "\">继续</a></body></html>";
    if (page.empty() || !Platform::WriteFileAtomic(page, html, &error, 0600)) {
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM", "打开网页所需的临时文件无法写入：" + error);
        return false;
    }
    return Platform::ShellExecute(0, "open", "file://" + page, std::string(), std::string(), Platform::SW_SHOWNORMAL) > 32;
}

void PrepareTerminalProcess() {
    // Passwords typed into the terminal never reach a core dump.
    Platform::ForbidCoreDumps();
    // Errors while the settings load are shown to the user.
    CConfigBase::SetErrorReporter([](const std::string& text, const std::string& caption) {
        Platform::MessageBox(0, text, caption, Platform::MB_ICONERROR);
    });
    Api::SetUrlOpener(OpenUrlThroughPrivatePage);
    GeneralInputDlg::InstallOneTimePasswordPrompt();
    Skin::RegisterCustomControlClasses();
    AppShell::InstallDesktopSessionEnd();
    // The settings load here; they name the language of Qt's own dialogs.
    AppShell::PrepareDesktop(CConfig::GetInstance());
}
