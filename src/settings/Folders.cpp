// The program's places on disk.
#include "settings/Folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "platform/AtomicFile.h"
#include "platform/SystemErrorText.h"
#include "platform/UserTemp.h"

namespace Utility {

const char kFallbackAppFolder[] = "VxTerminal";
const char kInstalledMarker[] = "vxterminal.installed";

namespace {

struct FolderState {
    std::mutex mutex;
    std::string moduleFolder;  // with a trailing '/'
    int userFolderIsModule = -1;  // -1 not probed yet
};

FolderState& State() {
    static FolderState state;
    return state;
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string Normalised(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

std::string ExecutableFolder() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string path(buf, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

std::string ModuleFolder() {
    FolderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.moduleFolder.empty()) s.moduleFolder = ExecutableFolder();
    return s.moduleFolder;
}

std::string TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return WithSlash(tmp && *tmp == '/' ? tmp : "/tmp");
}

std::string DataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return WithSlash(xdg);
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? home : "";
    if (h.empty())
        if (const passwd* pw = ::getpwuid(::getuid())) h = pw->pw_dir ? pw->pw_dir : "";
    return WithSlash(h.empty() ? "/tmp" : h) + ".local/share/";
}

// The application-data subfolder of an application id: one plain folder name; anything
// that could leave the data folder is refused.
std::string AppFolder(const std::string& subfolder) {
    const bool plain = !subfolder.empty() && subfolder != "." && subfolder != ".." &&
                       subfolder.find_first_of("/\\") == std::string::npos;
    return DataHome() + (plain ? subfolder : kFallbackAppFolder);
}

// Creates the folder and any missing parents with the given mode. On failure, the
// folder that could not be made and the error.
bool MakeFolders(const std::string& folder, mode_t mode, std::string* failed = nullptr, int* error = nullptr) {
    for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        if (!part.empty() && ::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
            if (failed) *failed = part;
            if (error) *error = errno;
            return false;
        }
        if (at == std::string::npos) return true;
    }
}

// Why a folder could not be made or written in `where`, as the trader reads it.
std::string ReasonText(int error, const std::string& where) {
    switch (error) {
    case EACCES:
    case EPERM: return "在 " + where + " 中没有写入权限";
    case EROFS: return where + " 所在的文件系统只读";
    case ENOSPC:
    case EDQUOT: return where + " 所在的磁盘已满";
    case EEXIST:
    case ENOTDIR: return where + " 不是文件夹";
    default: return where + ": " + Platform::SystemErrorText(error);
    }
}

// Whether a file of a few kilobytes can be written in the folder: a full disk still
// makes an empty file (its entry), so the probe writes a disk block. False with the
// error when not.
bool HasRoomIn(const std::string& folder, int& error) {
    std::string name = folder + "/.room-probe-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = errno;
        return false;
    }
    const std::string block(4096, '\0');
    std::size_t written = 0;
    while (written < block.size()) {
        const ssize_t n = ::write(fd, block.data() + written, block.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    error = errno;
    ::close(fd);
    ::unlink(name.c_str());
    return written == block.size();
}

bool StartsWithBytes(const std::string& s, const char* magic, std::size_t n) {
    return s.size() >= n && s.compare(0, n, magic, n) == 0;
}

}  // namespace

std::string GetModulePath(const std::string& name) { return ModuleFolder() + Normalised(name); }

void SetModuleFolder(const std::string& folder) {
    FolderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.moduleFolder = WithSlash(folder);
    s.userFolderIsModule = -1;
}

std::string GetTempFilePath(const std::string& name) { return TempFolder() + Normalised(name); }

std::string GetUserTempFilePath(const std::string& name) {
    const std::string folder = Platform::UserTempFolder();
    return folder.empty() ? std::string() : folder + "/" + Normalised(name);
}

std::string GetAppDataPath(const std::string& subfolder, const std::string& name) {
    const std::string folder = AppFolder(subfolder);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) MakeFolders(folder, 0700);
    return folder + "/" + Normalised(name);
}

std::string GetDataHomePath(const std::string& name) { return DataHome() + Normalised(name); }

bool CanWriteFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(path.c_str());
    return true;
}

std::string GetUserFolderPath(const std::string& appId, const std::string& name) {
    bool inModule;
    {
        FolderState& s = State();
        std::unique_lock<std::mutex> lock(s.mutex);
        if (s.userFolderIsModule < 0) {
            if (s.moduleFolder.empty()) s.moduleFolder = ExecutableFolder();
            const bool installed = ::access((s.moduleFolder + kInstalledMarker).c_str(), F_OK) == 0;
            s.userFolderIsModule = !installed && CanWriteFile(s.moduleFolder + "config/d.tmp") ? 1 : 0;
        }
        inModule = s.userFolderIsModule == 1;
    }
    return inModule ? GetModulePath(name) : GetAppDataPath(appId, name);
}

std::string UserFolderProblem(const std::string& appId) {
    const std::string path = GetUserFolderPath(appId, std::string());
    if (path == GetModulePath(std::string())) return std::string();  // the probe wrote there
    return FolderProblem(AppFolder(appId));
}

std::string FolderProblem(const std::string& path) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string failed;
    int error = 0;
    if (!MakeFolders(folder, 0700, &failed, &error)) {
        const std::string parent = failed.substr(0, failed.rfind('/'));
        return "不能创建用户文件夹 " + folder + "（" + ReasonText(error, parent.empty() ? "/" : parent) + "）";
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "不能使用用户文件夹 " + folder + "（" + ReasonText(ENOTDIR, folder) + "）";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "不能使用用户文件夹 " + folder + "（" + ReasonText(errno, folder) + "）";
    return std::string();
}

std::string UserFolderRoomProblem(const std::string& appId) {
    std::string folder = GetUserFolderPath(appId, std::string());
    folder.pop_back();  // the trailing '/'
    int error = 0;
    if (HasRoomIn(folder, error)) return std::string();
    return "不能写入用户文件夹 " + folder + "（" + ReasonText(error, folder) + "）";
}

bool LoadBitmapFile(const std::string& path, std::string& bytes) {
    std::string data;
    if (!Platform::ReadWholeFile(path, data)) return false;
    const bool picture = StartsWithBytes(data, "BM", 2) || StartsWithBytes(data, "\x89PNG\r\n\x1a\n", 8) ||
                         StartsWithBytes(data, "\xFF\xD8\xFF", 3) || StartsWithBytes(data, "GIF87a", 6) ||
                         StartsWithBytes(data, "GIF89a", 6);
    if (!picture) return false;
    bytes.swap(data);
    return true;
}

}  // namespace Utility
