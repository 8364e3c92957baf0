// A desk's user folder on a disk that a session freezes and thaws, for journeys where the
// disk of the trader's files stops answering.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Desk.h"
#include "FrozenDisk.h"
#include "FullUserFolder.h"

namespace Journey {

// A desk whose user folder is a disk of its own that a session freezes and thaws through
// the desk ("Freeze", "Thaw"; "Frozen" says whether it is): the program folder is made an
// installed copy's, so that the trader's files go to the data folder, where the disk is
// mounted. "Slow" makes it a disk that holds every write up to three seconds, as a folder
// on a network or FUSE disk whose every write takes that long (frozen three seconds at a
// time, let go for a moment in between); "ThawIn" with seconds thaws it then.
class FrozenUserFolder {
public:
    explicit FrozenUserFolder(Desk& desk) : folder_(InstalledUserFolder(desk)), disk_(folder_) {
        if (!disk_.Mounted()) return;
        desk.OnRequest("Freeze", [this](const std::vector<std::string>&) {
            if (!disk_.Freeze()) return disk_.Why();
            frozen_ = true;
            return std::string("ok");
        });
        desk.OnRequest("Thaw", [this](const std::vector<std::string>&) {
            Thaw();
            return std::string("ok");
        });
        desk.OnRequest("Frozen", [this](const std::vector<std::string>&) {
            return std::string(frozen_ && disk_.Frozen() ? "yes" : "no");
        });
        desk.OnRequest("Slow", [this](const std::vector<std::string>&) {
            Meanwhile([this] {
                frozen_ = true;
                for (;;) {
                    disk_.Freeze();
                    if (Stopped(std::chrono::seconds(3))) return;
                    disk_.Thaw();
                    if (Stopped(std::chrono::milliseconds(100))) return;
                }
            });
            return std::string("ok");
        });
        desk.OnRequest("ThawIn", [this](const std::vector<std::string>& args) {
            const int seconds = args.empty() ? 0 : std::stoi(args[0]);
            Meanwhile([this, seconds] {
                if (Stopped(std::chrono::seconds(seconds))) return;
                disk_.Thaw();
                frozen_ = false;
            });
            return std::string("ok");
        });
    }
    ~FrozenUserFolder() { Thaw(); }
    bool Mounted() const { return disk_.Mounted(); }
    const std::string& Why() const { return disk_.Why(); }
    const std::string& Folder() const { return folder_; }
    // Thawed for good: what runs meanwhile ends.
    void Thaw() {
        StopMeanwhile();
        disk_.Thaw();
        frozen_ = false;
    }

private:
    // Runs `work` on a thread of its own, in the place of what ran before, until Thaw.
    void Meanwhile(std::function<void()> work) {
        StopMeanwhile();
        stop_ = false;
        meanwhile_ = std::thread(std::move(work));
    }
    void StopMeanwhile() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (meanwhile_.joinable()) meanwhile_.join();
    }
    // Waits `time`; whether Thaw came meanwhile.
    template <typename Duration>
    bool Stopped(Duration time) {
        std::unique_lock<std::mutex> lock(mutex_);
        return wake_.wait_for(lock, time, [this] { return stop_; });
    }

    std::string folder_;
    VxTest::FrozenDisk disk_;
    std::thread meanwhile_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<bool> frozen_{false};
};

}  // namespace Journey
