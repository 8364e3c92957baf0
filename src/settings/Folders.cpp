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
#include "platform/UserTemp.h"

namespace Utility {

const char kFallbackAppFolder[] = "VxTerminal";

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

// Creates the folder and any missing parents with the given mode.
void MakeFolders(const std::string& folder, mode_t mode) {
    for (std::size_t at = 1; at != std::string::npos; at = folder.find('/', at + 1)) {
        std::string part = folder.substr(0, at);
        if (!part.empty()) ::mkdir(part.c_str(), mode);
    }
    ::mkdir(folder.c_str(), mode);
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
    // One plain folder name; anything that could leave the data folder is refused.
    const bool plain = !subfolder.empty() && subfolder != "." && subfolder != ".." &&
                       subfolder.find_first_of("/\\") == std::string::npos;
    const std::string folder = DataHome() + (plain ? subfolder : kFallbackAppFolder);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) MakeFolders(folder, 0700);
    return folder + "/" + Normalised(name);
}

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
            s.userFolderIsModule = CanWriteFile(s.moduleFolder + "config/d.tmp") ? 1 : 0;
        }
        inModule = s.userFolderIsModule == 1;
    }
    return inModule ? GetModulePath(name) : GetAppDataPath(appId, name);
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
