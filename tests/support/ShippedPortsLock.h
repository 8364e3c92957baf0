// The shipped server list's ports (41205, 41213) are the machine's, not a test's: a test
// that starts a broker on them, holds them with another program or needs them free holds
// this lock meanwhile (the script tests take the same file with flock(1)).
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace VxTest {

inline constexpr char kShippedPortsLockFile[] = "/tmp/vxterminal-shipped-ports.lock";

class ShippedPortsLock {
public:
    ShippedPortsLock() {
        fd_ = ::open(kShippedPortsLockFile, O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~ShippedPortsLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    ShippedPortsLock(const ShippedPortsLock&) = delete;
    ShippedPortsLock& operator=(const ShippedPortsLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace VxTest
