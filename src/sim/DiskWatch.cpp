// The watch over the data folder's writes: a mark per write, a thread that looks once a
// second for one that has not returned.
#include "sim/DiskWatch.h"

#include <pthread.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>

#include <fstream>
#include <utility>

#include "sim/SimLog.h"

namespace Sim {

namespace {

// The device the open folder lies on: "/dev/<name> (major:minor)", or the numbers alone
// where the system names no block device (a memory file system, say).
std::string DeviceOf(int folder) {
    struct stat st {};
    if (::fstat(folder, &st) != 0) return "its device unknown";
    const std::string numbers = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    std::ifstream uevent("/sys/dev/block/" + numbers + "/uevent");
    for (std::string line; std::getline(uevent, line);)
        if (line.rfind("DEVNAME=", 0) == 0) return "/dev/" + line.substr(8) + " (" + numbers + ")";
    return "device " + numbers;
}

// Milliseconds of the coarse monotonic clock, plus one so that no start reads as 0. It is
// read from memory the kernel keeps (no system call, no time-stamp counter) and moves in
// steps of the kernel's tick, a few milliseconds: far finer than the seconds told here.
std::uint64_t NowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000 + 1;
}

// Milliseconds since `since` (NowMs).
std::uint64_t MsSince(std::uint64_t since) {
    const std::uint64_t now = NowMs();
    return now > since ? now - since : 0;
}

long long SecondsSince(std::uint64_t since) { return static_cast<long long>(MsSince(since) / 1000); }

}  // namespace

DiskWatch::DiskWatch(int folder, std::string disk)
    : disk_(std::move(disk)), device_(DeviceOf(folder)), thread_([this] { Run(); }) {
    // Named before the broker goes on, so that a test forking this process can tell it
    // from the threads it must hold.
    pthread_setname_np(thread_.native_handle(), kThreadName);
}

DiskWatch::~DiskWatch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

DiskWatch::Writing::Writing(DiskWatch* watch, const std::string& path)
    : watch_(watch && watch->Begin(path) ? watch : nullptr), path_(path) {}

DiskWatch::Writing::~Writing() {
    if (watch_) watch_->End(path_);
}

// The mark is shared without a lock. Why the watch thread reads a live path only, and why
// each return is told after its lateness:
// - Begin claims the idle mark (0 -> kClaimed) so that no other write's mark is set over
//   it, stores the path, then the start with release order: a watch that reads the start
//   with acquire order reads the path stored with it.
// - The watch tells only of a mark it changed from a late start to the same start with
//   the told bit (compare-exchange), holding mutex_ from before that change until it has
//   said its word.
// - End clears its mark by a compare-exchange from the start without the told bit. That
//   fails only when the watch set the bit first; End then takes mutex_ and clears the
//   mark under it. Had End taken mutex_ before the watch did, its failed exchange would
//   happen before the watch's change and could not have read it; so End takes the lock
//   after the watch let it go. Until then the mark stays set, no other write can claim
//   it, and the path (which outlives the write's mark) is the one the watch reads.
bool DiskWatch::Begin(const std::string& path) {
    std::uint64_t idle = 0;
    if (!mark_.compare_exchange_strong(idle, kClaimed, std::memory_order_relaxed)) return false;
    path_.store(&path, std::memory_order_relaxed);
    mark_.store(NowMs() << 1, std::memory_order_release);
    return true;
}

void DiskWatch::End(const std::string& path) {
    std::uint64_t mark = mark_.load(std::memory_order_relaxed);
    if ((mark & 1) == 0 && mark_.compare_exchange_strong(mark, 0, std::memory_order_acquire)) return;
    // Told of: `mark` holds the told start.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        mark_.store(0, std::memory_order_relaxed);
    }
    Log("the write to " + path + " returned after " + std::to_string(SecondsSince(mark >> 1)) +
        " s: " + disk_ + ", " + device_ + ", answers again");
}

void DiskWatch::Run() {
    const auto late = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(kLate).count());
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        wake_.wait_for(lock, std::chrono::seconds(1));
        // None, one being marked or one told of already are passed over, as is a write
        // that returned between the two reads of the mark.
        std::uint64_t mark = mark_.load(std::memory_order_acquire);
        if (stop_ || mark == 0 || (mark & 1) != 0 || MsSince(mark >> 1) < late ||
            !mark_.compare_exchange_strong(mark, mark | 1, std::memory_order_acquire))
            continue;
        // Said under the lock: the writer's End waits for it (above), so the path it
        // marked is still there, and its return is said only after this.
        Log("a write to " + *path_.load(std::memory_order_relaxed) + " has not returned for " +
            std::to_string(SecondsSince(mark >> 1)) + " s: " + disk_ + ", " + device_ +
            ", does not answer (frozen, failing or overloaded), and the broker serves nothing until it does");
    }
}

}  // namespace Sim
