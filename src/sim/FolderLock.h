// One broker per data folder: a broker holds an advisory lock (flock) on the folder's
// lock file for as long as it runs, the file naming its process id for a broker that is
// refused. The operating system lets the lock go when the process ends, however it ends
// (a kill -9, a crash), so no lock is ever left behind; the file stays, naming the last
// holder, and the next broker takes it over.
#pragma once

#include <string>

namespace Sim {

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the folder (which is there); false with a message naming the folder and the
    // process that holds it.
    bool Take(const std::string& folder, std::string& error);
    void Release();

private:
    int fd_ = -1;
};

}  // namespace Sim
