// The watch over the data folder's writes: a mark per write, a thread that looks once a
// second for one that has not returned.
#include "sim/DiskWatch.h"

#include <pthread.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>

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

long long SecondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

DiskWatch::DiskWatch(int folder) : device_(DeviceOf(folder)), thread_([this] { Run(); }) {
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

bool DiskWatch::Begin(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (path_) return false;
    path_ = &path;
    since_ = Clock::now();
    return true;
}

void DiskWatch::End(const std::string& path) {
    bool told;
    Clock::time_point since;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        path_ = nullptr;
        told = told_;
        told_ = false;
        since = since_;
    }
    if (told)
        Log("the write to " + path + " returned after " + std::to_string(SecondsSince(since)) +
            " s: the disk of the data folder, " + device_ + ", answers again");
}

void DiskWatch::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        wake_.wait_for(lock, std::chrono::seconds(1));
        if (stop_ || !path_ || told_ || Clock::now() - since_ < kLate) continue;
        // Said under the lock: the writer waits in its write, so the path it marked is
        // still there, and its return is said only after this.
        told_ = true;
        Log("a write to " + *path_ + " has not returned for " + std::to_string(SecondsSince(since_)) + " s: the disk "
            "of the data folder, " + device_ + ", does not answer (frozen, failing or overloaded), and the broker "
            "serves nothing until it does");
    }
}

}  // namespace Sim
