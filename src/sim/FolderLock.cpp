// The data folder's lock.
#include "sim/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "sim/DataFiles.h"
#include "sim/Processes.h"
#include "sim/SimLog.h"

namespace Sim {

namespace {

// The holder a lock file names: "process 1234 of user alice", or "" when the process it
// names does not run here (the holder is writing its id this moment).
std::string HolderNamedIn(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    const long pid = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
    const std::string user = pid > 0 ? UserOfProcess(static_cast<int>(pid)) : "";
    return user.empty() ? "" : "process " + std::to_string(pid) + " of user " + user;
}

// The folder's path from the root as it names the folder now: a relative one is taken
// from the working folder's path, so that moving the working folder (or the data folder
// named from it) is seen as the data folder leaving its path. Written without "." and
// ".." where that names the same folder.
std::string PathFromRoot(const std::string& folder, const struct stat& held) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    if (ec) return folder;
    std::string plain = absolute.lexically_normal().string();
    while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
    struct stat named {};
    if (::stat(plain.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        return plain;
    return absolute.string();
}

}  // namespace

bool FolderLock::Take(const std::string& folder, std::string& error) {
    Release();
    path_ = folder;
    folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        error = "cannot open the data folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    struct stat held {};
    if (::fstat(folder_, &held) != 0) {
        error = "cannot read the data folder " + folder + ": " + std::strerror(errno);
        Release();
        return false;
    }
    device_ = held.st_dev;
    inode_ = held.st_ino;
    fullPath_ = PathFromRoot(folder, held);
    std::string holder;
    if (::flock(folder_, LOCK_EX | LOCK_NB) == 0) {
        folderLocked_ = true;
    } else if (errno == EWOULDBLOCK) {
        // Whoever holds it, its lock file names it when it is there.
        std::string unused;
        const int named = OpenOwnFile(folder_, kFolderLockName, O_RDONLY, folder + "/" + kFolderLockName, unused);
        if (named >= 0) {
            holder = HolderNamedIn(named);
            ::close(named);
        }
        error = "the data folder " + folder + " is held by another vxsimbroker" +
                (holder.empty() ? "" : " (" + holder + ")") +
                ", which keeps its accounts there: one broker keeps a data folder at a time. Stop that one first, or "
                "give this one another --data";
        Release();
        return false;
    } else {
        Log("the file system of the data folder " + folder + " locks no folder (" + std::strerror(errno) +
            "): the folder is held by its file " + kFolderLockName + " alone, which must stay while the broker runs");
    }
    file_ = TakeFile(false, error);
    if (file_ >= 0) return true;
    Release();
    return false;
}

int FolderLock::TakeFile(bool fresh, std::string& error) {
    const std::string path = path_ + "/" + kFolderLockName;
    const int fd = OpenOwnFile(folder_, kFolderLockName, O_RDWR | O_CREAT | (fresh ? O_EXCL : 0), path, error);
    if (fd < 0) {
        error = "the data folder " + path_ + " cannot be held: " + error;
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int failure = errno;
        if (failure == EWOULDBLOCK) {
            // A broker of an earlier version holds the file.
            const std::string holder = HolderNamedIn(fd);
            error = "the data folder " + path_ + " is held by another vxsimbroker" +
                    (holder.empty() ? "" : " (" + holder + ")") +
                    ", which keeps its accounts there: one broker keeps a data folder at a time. Stop that one "
                    "first, or give this one another --data";
        } else {
            error = "cannot lock " + path + " to hold the data folder: " + std::strerror(failure);
        }
        ::close(fd);
        return -1;
    }
    // Whose it is, for a broker refused meanwhile. The lock holds whether or not this lands.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()) ||
        ::ftruncate(fd, static_cast<off_t>(pid.size())) != 0)
        Log("cannot write this broker's process id into " + path + ": " + std::strerror(errno) +
            " (the data folder is held all the same)");
    return fd;
}

bool FolderLock::StillNamed(std::string& what) const {
    if (folder_ < 0) return true;
    struct stat named {};
    if (::stat(fullPath_.c_str(), &named) == 0) {
        if (named.st_dev == device_ && named.st_ino == inode_) return true;
        what = fullPath_ + " is now another folder";
    } else {
        what = fullPath_ + " names nothing now (" + std::strerror(errno) + ")";
    }
    // Where the folder held went: the system names the place of an open folder.
    struct stat held {};
    char place[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(folder_)).c_str(), place, sizeof place - 1);
    if (::fstat(folder_, &held) == 0 && held.st_nlink == 0)
        what += "; the folder this broker held was removed, with the files of its accounts";
    else if (n > 0)
        what += "; the folder this broker held is now " + std::string(place, static_cast<std::size_t>(n)) +
                ", with the files of its accounts";
    else
        what += "; the folder this broker held was moved where the system does not say";
    return false;
}

void FolderLock::KeepNamed() {
    if (folder_ < 0) return;
    const std::string path = path_ + "/" + kFolderLockName;
    struct stat named {}, held {};
    if (::fstatat(folder_, kFolderLockName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0) {
        if (::fstat(file_, &held) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) return;
        if (!replacedSaid_)
            Log(path + " is no longer this broker's lock file: another file took its name, which is left as it is. " +
                (folderLocked_ ? "The data folder stays held all the same (its lock is on the folder)"
                               : "On this file system the file alone held the data folder, which another broker may "
                                 "have taken since: stop this broker"));
        replacedSaid_ = true;
        return;
    }
    if (errno != ENOENT) return;
    std::string error;
    const int fd = TakeFile(true, error);
    if (fd < 0) {
        if (!replacedSaid_) Log(path + " was removed while this broker held the data folder, and " + error);
        replacedSaid_ = true;
        return;
    }
    ::close(file_);
    file_ = fd;
    replacedSaid_ = false;
    Log(path + " was removed while this broker held the data folder: it is written again, naming this broker" +
        (folderLocked_ ? std::string(" (the folder stayed held: its lock is on the folder)") : std::string()));
}

void FolderLock::Release() {
    // Closing lets the locks go.
    if (file_ >= 0) ::close(file_);
    if (folder_ >= 0) ::close(folder_);
    file_ = folder_ = -1;
    fullPath_.clear();
    device_ = 0;
    inode_ = 0;
    folderLocked_ = replacedSaid_ = false;
}

}  // namespace Sim
