// The data folder's lock.
#include "sim/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

}  // namespace

bool FolderLock::Take(const std::string& folder, std::string& error) {
    Release();
    const std::string path = folder + "/" + kFolderLockName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + path + " to hold the data folder: " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int failure = errno;
        if (failure == EWOULDBLOCK) {
            const std::string holder = HolderNamedIn(fd);
            error = "the data folder " + folder + " is held by another vxsimbroker" +
                    (holder.empty() ? "" : " (" + holder + ")") +
                    ", which keeps its accounts there: one broker keeps a data folder at a time. Stop that one "
                    "first, or give this one another --data";
        } else {
            error = "cannot lock " + path + " to hold the data folder: " + std::strerror(failure);
        }
        ::close(fd);
        return false;
    }
    // Whose it is, for a broker refused meanwhile. The lock holds whether or not this lands.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()) ||
        ::ftruncate(fd, static_cast<off_t>(pid.size())) != 0)
        Log("cannot write this broker's process id into " + path + ": " + std::strerror(errno) +
            " (the data folder is held all the same)");
    fd_ = fd;
    return true;
}

void FolderLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // lets the lock go
    fd_ = -1;
}

}  // namespace Sim
