// Private flow folders of the API objects.
#include "api/FlowFolder.h"

#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "log/Logger.h"
#include "settings/Folders.h"

namespace Api {
namespace {

// The folder exists (made now with mode 0700 when missing), is a real folder, is owned
// by this user and is open to nobody else.
bool MakePrivateFolder(const std::string& folder) {
    if (folder.empty()) return false;
    // A folder that is already there is no failure here; the checks below decide whether it may be
    // used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat does not follow a symbolic link, so a link put in the folder's place fails S_ISDIR
    // even when it points to a directory.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    // Only group and other bits are taken away: 0755 becomes 0700, while 0700 needs no chmod.
    return (st.st_mode & 0077) == 0 || ::chmod(folder.c_str(), st.st_mode & 0700) == 0;
}

// With a trailing slash lstat would follow a link and parent_path would give the folder itself. A
// lone "/" stays.
std::string TrimSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A process id as a folder name holds: digits only.
bool IsProcessNumber(const std::string& name) {
    // At most nine digits, so the largest value, 999999999, fits a 32-bit pid_t and std::stol
    // cannot throw.
    return !name.empty() && name.size() < 10 && name.find_first_not_of("0123456789") == std::string::npos;
}

// Removes the trader folders beside `folder` whose process no longer runs.
void RemoveStaleFolders(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(folder).parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!IsProcessNumber(name) || !entry.is_directory(ec) || entry.is_symlink(ec)) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        // Signal 0 sends nothing and only tests for the process. Only ESRCH proves it gone; EPERM,
        // for one, means it runs under another user.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        fs::remove_all(entry.path(), ec);
    }
}

struct TraderFolder {
    std::mutex mutex;
    int users = 0;
    std::string path;
};

TraderFolder& Trader() {
    static TraderFolder folder;
    return folder;
}

}  // namespace

std::string MakeFlowPath(const std::string& folderName) {
    for (const std::string& folder : {TrimSlash(Utility::GetUserTempFilePath(folderName)),
                                      TrimSlash(Utility::GetAppDataPath(std::string(), folderName))}) {
        if (MakePrivateFolder(folder)) return folder + "/";
    }
    VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "CThostApiGateway",
                               "no private folder for the API flow files \"" + folderName + "\"; none are kept");
    return "/dev/null/";
}

std::string TraderFlowFolderName() { return std::to_string(::getpid()); }

std::string AcquireTraderFlowPath() {
    TraderFolder& t = Trader();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.path = MakeFlowPath(TraderFlowFolderName());
    // The user is counted even when the path is /dev/null/, so that each release has its match.
    if (t.users++ == 0 && t.path != "/dev/null/") RemoveStaleFolders(TrimSlash(t.path));
    return t.path;
}

void ReleaseTraderFlowPath() {
    TraderFolder& t = Trader();
    std::lock_guard<std::mutex> lock(t.mutex);
    // The count drops before the path is compared. With two users the first release goes from 2 to
    // 1 and returns; the second reaches 0 and removes the folder, still under the lock, so a
    // concurrent acquire waits and then makes it anew.
    if (t.users == 0 || --t.users > 0 || t.path == "/dev/null/") return;
    std::error_code ec;
    std::filesystem::remove_all(TrimSlash(t.path), ec);
}

std::string MdFlowFolderName() { return "md"; }

}  // namespace Api
