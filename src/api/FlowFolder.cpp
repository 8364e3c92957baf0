// Private flow folders of the API objects.
#include "api/FlowFolder.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "log/Logger.h"
#include "settings/Folders.h"

namespace Api {
namespace {

// The folder exists (made now with mode 0700 when missing), is a real folder, is owned
// by this user and is open to nobody else.
bool MakePrivateFolder(const std::string& folder) {
    if (folder.empty()) return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    return (st.st_mode & 0077) == 0 || ::chmod(folder.c_str(), st.st_mode & 0700) == 0;
}

std::string TrimSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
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

std::string MdFlowFolderName() { return "md"; }

}  // namespace Api
