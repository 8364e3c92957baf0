// The terminal process's set-up before the application manager runs.
#include "app/shell/TerminalProcess.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "api/UrlOpener.h"
#include "app/shell/DesktopIdentity.h"
#include "app/shell/DesktopSessionEnd.h"
#include "app/shell/GeneralInputDlg.h"
#include "dialogs/data/TextTools.h"
#include "log/Logger.h"
#include "platform/AtomicFile.h"
#include "platform/NoCoreDump.h"
#include "platform/UserTemp.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Shell.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "skin/CustomControlClasses.h"

namespace {

constexpr char kPagePrefix[] = "open-url";
constexpr std::time_t kPageKeptSeconds = 600;

// Pages given to the browser earlier (read long since) are removed: a login key they carry
// stays on the disk no longer than that. The page of the fixed name earlier versions wrote
// goes too.
void RemoveOldPages(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(kPagePrefix, 0) != 0 || name.size() < 5 || name.compare(name.size() - 5, 5, ".html") != 0) continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > kPageKeptSeconds)
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

// A page of its own for each address opened, made by the system under a name no other
// page has: with one name for all, a second opening (of this terminal, or of another
// terminal of the same user) replaced the page before the browser read the first, and the
// browser opened the other address, the login key of another account included.
std::string NewPage(std::string* error) {
    const std::string folder = Platform::UserTempFolder();
    if (folder.empty()) {
        *error = "没有私有临时文件夹";
        return {};
    }
    RemoveOldPages(folder);
    std::string path = folder + "/" + kPagePrefix + "-XXXXXX.html";
    const int fd = ::mkstemps(path.data(), 5);
    if (fd < 0) {
        *error = path + ": " + std::strerror(errno);
        return {};
    }
    ::close(fd);
    return path;
}

}  // namespace

bool OpenUrlThroughPrivatePage(const std::string& url) {
    // The browser is given a file: one that cannot be written is told in the log with why.
    std::string error;
    const std::string page = NewPage(&error);
    const std::string target = DialogText::EscapeMarkup(url);
    const std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                             "<meta http-equiv=\"refresh\" content=\"0;url=" + target + "\"></head>"
                             "<body><a href=\"" + target + "\">继续</a></body></html>";
    if (page.empty() || !Platform::WriteFileAtomic(page, html, &error, 0600)) {
        if (!page.empty()) ::unlink(page.c_str());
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
    // The windows' templates are read at start: an uninstall while the terminal runs
    // removes their files, and every dialog (选项设置's pages among them) still opens whole.
    Platform::ReadDialogTemplates();
    AppShell::InstallDesktopSessionEnd();
    // The settings load here; they name the language of Qt's own dialogs.
    AppShell::PrepareDesktop(CConfig::GetInstance());
}
