// The private temporary folder.
#include "platform/UserTemp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace Platform {

namespace {

// "vxterminal-<uid>" in the folder, made when missing; empty when it cannot be made safe.
std::string PrivateFolderIn(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const uid_t uid = ::getuid();
    folder += "/vxterminal-" + std::to_string(uid);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid) return {};
    if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) return {};
    return folder;
}

}  // namespace

std::string UserTempFolder() {
    // $TMPDIR where it names a folder; one that does not exist (a session's folder gone)
    // leaves the system's.
    const char* tmp = std::getenv("TMPDIR");
    struct stat st {};
    if (tmp && *tmp == '/' && ::stat(tmp, &st) == 0 && S_ISDIR(st.st_mode)) return PrivateFolderIn(tmp);
    return PrivateFolderIn("/tmp");
}

}  // namespace Platform
