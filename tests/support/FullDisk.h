// A full disk for tests: a small tmpfs mounted on an empty folder and filled to the last
// block, so that writing a file there fails with ENOSPC as on a full disk (an empty file
// can still be made: its entry needs no block). MakeRoom frees the space again. Mounting
// needs root (CAP_SYS_ADMIN); where it is refused, Mounted() is false and Why() says why,
// for the test to skip.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace VxTest {

class FullDisk {
public:
    explicit FullDisk(std::string folder, const std::string& size = "2m") : folder_(std::move(folder)) {
        const std::string options = "size=" + size + ",mode=0700";
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why_ = "a full disk is a tmpfs mounted for the test, and mounting one on " + folder_ +
                   " was refused (" + std::strerror(errno) + "; it needs root)";
            return;
        }
        mounted_ = true;
        Fill();
    }
    ~FullDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }

    // Takes every free block (again).
    void Fill() {
        const int fd = ::open(Filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return;
        const std::vector<char> block(65536, 'x');
        for (std::size_t size = block.size(); size > 0;) {
            if (::write(fd, block.data(), size) < 0) size /= 2;  // the last blocks one by one
        }
        ::close(fd);
    }
    // Frees the blocks Fill took.
    void MakeRoom() { ::unlink(Filler().c_str()); }

private:
    std::string Filler() const { return folder_ + "/.filler"; }

    std::string folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace VxTest
