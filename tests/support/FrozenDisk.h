// A disk for tests that stops answering: a small ext4 file system in an image file,
// mounted on an empty folder through a loop device, which Freeze() freezes as fsfreeze
// does (every write to it, and every call that would change it, waits until Thaw()).
// Making and mounting one needs root (CAP_SYS_ADMIN) and mkfs.ext4; where either is
// missing, Mounted() is false and Why() says why, for the test to skip. The disk is
// thawed after a minute whatever happens (a test that hangs on it must not leave the
// machine's disk frozen), and unmounted when the object goes.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace VxTest {

class FrozenDisk {
public:
    // `folder` (empty, existing) becomes the disk's root; the image lives beside it.
    explicit FrozenDisk(std::string folder, const std::string& size = "32M") : folder_(std::move(folder)) {
        image_ = folder_ + ".img";
        const std::string make = "truncate -s " + size + " '" + image_ + "' && mkfs.ext4 -q -F '" + image_ +
                                 "' >/dev/null 2>&1 && mount -o loop '" + image_ + "' '" + folder_ + "' 2>/dev/null";
        if (std::system(make.c_str()) != 0) {
            why_ = "a disk that stops answering is an ext4 image mounted through a loop device and frozen, and making "
                   "or mounting one on " +
                   folder_ + " failed (it needs root, loop devices and mkfs.ext4)";
            ::unlink(image_.c_str());
            return;
        }
        mounted_ = true;
        // The root of a new ext4 is root's: the folder keeps the mode a user folder has.
        ::chmod(folder_.c_str(), 0700);
    }
    ~FrozenDisk() {
        if (!mounted_) return;
        Thaw();
        ::umount2(folder_.c_str(), MNT_DETACH);
        ::unlink(image_.c_str());
    }
    FrozenDisk(const FrozenDisk&) = delete;
    FrozenDisk& operator=(const FrozenDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }

    // Freezes the file system (after writing out what it holds): false, with Why(), when
    // the kernel refuses.
    bool Freeze() {
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool frozen = fd >= 0 && ::ioctl(fd, FIFREEZE, 0) == 0;
        if (!frozen) why_ = std::string("freezing the disk was refused: ") + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        if (!frozen || watchdog_.joinable()) return frozen;
        thawed_ = false;
        watchdog_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!thawedCv_.wait_for(lock, std::chrono::minutes(1), [this] { return thawed_; })) ThawNow();
        });
        return true;
    }
    // Whether the file system is frozen now (by this object or its watchdog's end): the
    // kernel refuses to freeze a frozen one.
    bool Frozen() {
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool froze = ::ioctl(fd, FIFREEZE, 0) == 0;
        const bool busy = !froze && errno == EBUSY;
        if (froze) ::ioctl(fd, FITHAW, 0);
        ::close(fd);
        return busy;
    }
    void Thaw() {
        if (!watchdog_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ThawNow();
            thawed_ = true;
        }
        thawedCv_.notify_all();
        watchdog_.join();
    }

private:
    void ThawNow() {
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        ::ioctl(fd, FITHAW, 0);
        ::close(fd);
    }

    std::string folder_, image_, why_;
    bool mounted_ = false;
    std::thread watchdog_;
    std::mutex mutex_;
    std::condition_variable thawedCv_;
    bool thawed_ = true;
};

}  // namespace VxTest
