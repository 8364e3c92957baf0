// The updater hand-over: the work folder's files and the updater's start.
#include "app/shell/UpgradeHandOver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/ui/Shell.h"
#include "settings/Folders.h"

namespace Upgrade {

namespace {

constexpr char kUpdater[] = "ZeRazidor.exe";

bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

std::string WorkFolder() {
    const std::string folder = Utility::GetUserTempFilePath("vx_upgrade");
    if (folder.empty()) return std::string();
    ::mkdir(folder.c_str(), 0700);  // an existing folder is checked below
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 0077) != 0)
        return std::string();
    return folder;
}

bool CheckUpgradePackage(const std::string& appId, const std::string& workFolder) {
    if (workFolder.empty() || !IsPlainFileName(appId)) return false;
    const std::string marker = workFolder + "/" + appId + ".complete";
    const std::string package = workFolder + "/" + appId + ".xml";
    std::error_code ec;
    std::filesystem::remove(package, ec);
    return std::rename(marker.c_str(), package.c_str()) == 0;
}

std::vector<std::string> UpgraderArguments(const std::string& mode, const std::string& appId,
                                           const std::string& targetDir) {
    return {"mode=" + mode, "appid=" + appId, "targetdir=" + targetDir};
}

std::string ProgramPath() {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

bool LaunchUpgraderUpgrade(const std::string& appId, const std::string& workFolder) {
    if (workFolder.empty()) return false;
    return Platform::StartProgram(workFolder + "/" + kUpdater, UpgraderArguments("upgrade", appId, ProgramPath()),
                                  workFolder);
}

bool LaunchUpgraderDownload(const std::string& appId, const std::string& workFolder) {
    if (workFolder.empty()) return false;
    return Platform::StartProgram(Utility::GetModulePath(kUpdater), UpgraderArguments("download", appId, workFolder),
                                  Utility::GetModulePath(""));
}

}  // namespace Upgrade
