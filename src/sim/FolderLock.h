// One broker per data folder: a broker holds an advisory lock (flock) on the folder itself
// for as long as it runs, so no file removed, replaced or planted in it lets a second
// broker in. The folder's lock file names the holder's process for a broker that is
// refused, and is locked too (by brokers of earlier versions, which lock only the file).
// The operating system lets the locks go when the process ends, however it ends (a kill
// -9, a crash), so none is ever left behind; the file stays, naming the last holder, and
// the next broker takes it over. The folder, opened once, is what every file of it is
// opened from (DataFiles.h): a broker keeps working in the folder it holds, so that it
// asks whether its path still names that folder (one moved away, replaced or removed
// under it is another broker's to take at the path) before it acknowledges more.
#pragma once

#include <sys/types.h>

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
    // The folder held, opened (-1 when none is).
    int Folder() const { return folder_; }
    // The folder's path from the root, as it was taken (a relative path is taken from the
    // working folder of that moment).
    const std::string& FullPath() const { return fullPath_; }
    // Whether that path still names the folder held (one stat): false when the folder, or
    // a folder on its path (the working folder a relative path was given from, say), was
    // moved away, replaced or removed, with what happened and where the folder held is
    // now, for the log.
    bool StillNamed(std::string& what) const;
    // Puts the lock file back when it was removed while the folder was held (logged):
    // it goes on naming the holder to a broker that is refused.
    void KeepNamed();

private:
    // Opens (made anew with `fresh`), locks and names this process in the lock file: its
    // descriptor, or -1 with a message.
    int TakeFile(bool fresh, std::string& error);

    std::string path_;      // of the folder, as given
    std::string fullPath_;  // from the root
    int folder_ = -1;
    int file_ = -1;
    dev_t device_ = 0;  // of the folder held
    ino_t inode_ = 0;
    bool folderLocked_ = false;  // false where the file system locks no folder
    bool replacedSaid_ = false;
};

}  // namespace Sim
