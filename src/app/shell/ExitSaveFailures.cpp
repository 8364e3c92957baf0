// The messages of failed saves: while running, and at the exit.
#include "app/shell/ExitSaveFailures.h"

#include <memory>

#include "dialogs/DialogMessageBox.h"
#include "log/Logger.h"
#include "log/LoggerHandleFile.h"
#include "platform/ui/Shell.h"
#include "settings/UserFolder.h"

namespace AppShell {

namespace {

// The door's work handed back to this thread.
constexpr Platform::UINT kRunDoorWork = Platform::WM_APP + 0x2B;

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

Platform::HWND WriteUserFilesInBackground(Utility::CUserFolder& files, const std::string& logPath,
                                          std::function<void()> news) {
    const Platform::HWND window = Platform::CreateWindow([](Platform::HWND, Platform::UINT message, Platform::WPARAM,
                                                            Platform::LPARAM) {
        if (message == kRunDoorWork)
            if (auto* work = static_cast<std::function<void()>*>(Platform::CurrentPayload().get())) (*work)();
        return Platform::LRESULT(0);
    });
    files.WriteInBackground(
        [window](std::function<void()> work) {
            Platform::PostMessage(window, kRunDoorWork, 0, 0, std::make_shared<std::function<void()>>(std::move(work)));
        },
        std::move(news));
    VxLog::StartFileLog(logPath, VxLog::CLogger::GetInstance(),
                        [&files, logPath](std::string line) { files.Append(logPath, "日志", std::move(line)); });
    return window;
}

std::string SaveFailureNotice(const std::vector<std::string>& failures) {
    return "以下内容没有保存:\n" + Lines(failures) +
           "\n问题解决后（腾出磁盘空间，或改正上面所说的文件或文件夹的权限），程序会自动保存，不再另行提示。";
}

void TellUserFiles(Utility::CUserFolder& files, CDialogMessageBox* box) {
    if (!box || !box->IsWindow()) return;
    // The door's notices (the disk does not answer, or again; a file kept as found;
    // another terminal holding the folder) are seen at once, over an open dialog too.
    for (const std::string& notice : files.TakeNotices()) box->ShowAtOnce(notice, "提示");
    const std::vector<std::string> failures = files.TakeUntoldFailures();
    if (!failures.empty()) box->ShowText(SaveFailureNotice(failures), "保存失败");
}

void EndWithUnsavedFiles(Utility::CUserFolder& files, const bool& sessionEnding) {
    for (;;) {
        // What happened on the way out that the trader has not heard of yet.
        const std::vector<std::string> notices = files.TakeNotices();
        const std::vector<std::string> unsaved =
            files.Flush(Utility::CUserFolder::kStallSeconds) ? std::vector<std::string>() : files.Unsaved();
        if (sessionEnding) {
            // The desktop is ending the session (also while the box below was open: it is
            // cancelled, and this was one more try): nobody is there to answer. What is
            // still unsaved is logged.
            for (const std::string& line : notices) VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "GLOBAL", line);
            for (const std::string& line : unsaved)
                VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "GLOBAL", "退出时未能保存: " + line);
            return;
        }
        for (const std::string& notice : notices) Platform::MessageBox(0, notice, "提示", Platform::MB_ICONINFORMATION);
        if (unsaved.empty()) return;
        // The box says what is unsaved whenever it is read (a disk that answers again writes
        // what waited meanwhile), and goes by itself once nothing is: it asks only the door's
        // state, never storage, so it is drawn and answered while the disk holds a write.
        const auto text = [&files]() -> std::string {
            const std::vector<std::string> now = files.Unsaved();
            if (now.empty()) return std::string();
            return "退出时以下内容没有保存，磁盘上仍是之前保存的内容:\n" + Lines(now) +
                   "\n腾出磁盘空间，或改正上面所说的文件或文件夹的权限后，点“重试”再保存一次；点“取消”放弃这些修改。";
        };
        if (Platform::MessageBoxKeptCurrent(0, text(), "保存失败", Platform::MB_RETRYCANCEL | Platform::MB_ICONERROR, text,
                                            Platform::IDCANCEL) != Platform::IDRETRY &&
            !sessionEnding)
            return;
    }
}

}  // namespace AppShell
