// Tells of a disk that stops answering. The broker's writes to its data folder are marked
// while they are under way; a thread of its own ("vxdiskwatch") logs a write still
// outstanding after kLate, naming the file and the device the folder lies on, and the
// write's return is logged too. A frozen or failing disk otherwise stops the whole broker
// (its one thread waits in the write) without a word of why.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Sim {

class DiskWatch {
public:
    static constexpr std::chrono::seconds kLate{5};
    // The name the watch thread carries (left out of the threads a test counts at a fork).
    static constexpr const char* kThreadName = "vxdiskwatch";

    // Watches the writes to the folder open as `folder`; the log names its disk as `disk`
    // says, and its device.
    explicit DiskWatch(int folder, std::string disk = "the disk of the data folder");
    ~DiskWatch();
    DiskWatch(const DiskWatch&) = delete;
    DiskWatch& operator=(const DiskWatch&) = delete;

    // Marks a write to `path` as under way while it lives: none with a null watch, nor
    // within another write's mark (that one stands for both). `path` outlives it.
    class Writing {
    public:
        Writing(DiskWatch* watch, const std::string& path);
        ~Writing();
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;

    private:
        DiskWatch* watch_;
        const std::string& path_;
    };

private:
    bool Begin(const std::string& path);
    void End(const std::string& path);
    void Run();

    const std::string disk_;    // "the disk of the data folder"
    const std::string device_;  // "/dev/loop3 (7:3)"
    // The mark, read and changed without a lock (a write takes no lock unless the watch
    // told of it): 0 with no write under way; kClaimed while a write's mark is being set;
    // else the write's start (milliseconds of the coarse monotonic clock) shifted left
    // by one, its lowest bit set once the watch told of it. See DiskWatch.cpp.
    static constexpr std::uint64_t kClaimed = 1;
    std::atomic<std::uint64_t> mark_{0};
    std::atomic<const std::string*> path_{nullptr};  // the marked write's file
    // Held by the watch thread while it looks and tells; the stop is under it too.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace Sim
