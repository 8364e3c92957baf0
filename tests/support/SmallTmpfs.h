// A real full disk for a test: a tmpfs of a few pages mounted on a private folder (only
// where the test may mount, as root; Mounted() tells), filled to its last byte on demand
// and freed again, and unmounted with the object.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "TempDir.h"

namespace VxTest {

class SmallTmpfs {
public:
    explicit SmallTmpfs(std::size_t bytes = 256 * 1024) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        mounted_ = ::mount("tmpfs", dir_.path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) ::umount2(dir_.path.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return mounted_; }
    const std::filesystem::path& Path() const { return dir_.path; }
    std::string operator/(const std::string& name) const { return dir_ / name; }

    // Takes every byte left with one file: the next write of data fails with ENOSPC.
    void Fill() {
        const int fd = ::open(Filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return;
        char block[4096] = {};
        while (::write(fd, block, sizeof block) > 0) {
        }
        while (::write(fd, block, 1) > 0) {
        }
        ::close(fd);
    }
    // Gives back what Fill took.
    void Free() { ::unlink(Filler().c_str()); }

private:
    std::string Filler() const { return dir_ / ".filler"; }

    TempDir dir_;
    bool mounted_ = false;
};

}  // namespace VxTest
