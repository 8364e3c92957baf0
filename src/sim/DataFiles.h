// The one door to the broker's data folder: every file and folder in it (lock, identity,
// journals, their counts, day starts, statements, credentials, prices, market, the mark of
// a change of day) is opened, listed, written or removed here, from the folder the broker
// holds (FolderLock.h) and never through a link: each folder on the way is opened without
// following one, and each file is opened without following one and must be a regular
// file of the user the broker runs as (a link, a pipe, a device or another user's file
// planted in a shared folder is refused with a message naming it, and what it points to
// is never read or written). Files are named by their full path (the data folder's path,
// a slash and the path inside it), as the messages name them.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/DiskWatch.h"
#include "sim/FolderLock.h"

struct stat;

namespace Sim {

// Which file an open descriptor is: its device and inode, which stay the same while it is
// open, so that they are asked for once.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
};
// The file open as `fd`; false with errno set when it cannot be asked after.
bool FileIdOf(int fd, FileId& id);

// Writes all of `data` at the file's offset; false with errno set when it could not.
bool WriteAll(int fd, const char* data, std::size_t size);

// Opens `name` in the open folder `folder` without following a link (made, mode 0600, with
// O_CREAT in `flags`): its descriptor when it is a regular file of this process's user,
// otherwise -1 with a message naming `path`.
int OpenOwnFile(int folder, const std::string& name, int flags, const std::string& path, std::string& error);

class DataFiles {
public:
    explicit DataFiles(std::string root) : root_(std::move(root)) {}

    bool Enabled() const { return !root_.empty(); }
    const std::string& Root() const { return root_; }
    // Takes the folder (made when it is not there) for this broker; false with a message,
    // the folder then not held.
    bool Take(std::string& error);
    void Release();
    // The watch over the writes to the folder held (DiskWatch.h); null when none is held.
    DiskWatch* Watch() const { return watch_.get(); }
    // Put back the lock file when it was removed (FolderLock::KeepNamed).
    void KeepNamed() { lock_.KeepNamed(); }
    // Whether the path still names the folder held (FolderLock::StillNamed).
    bool StillNamed(std::string& what) const { return lock_.StillNamed(what); }
    // The folder held, opened (-1 when none is).
    int Folder() const { return lock_.Folder(); }
    // The folder's path from the root (FolderLock::FullPath).
    const std::string& FullPath() const { return lock_.FullPath(); }

    // The descriptor of the file (opened with `flags`; O_CREAT makes it, not the folders on
    // its way); -1 with a message naming it.
    int Open(const std::string& path, int flags, std::string& error) const;
    // What is at `path` itself (a link is not followed); false when nothing is.
    bool Stat(const std::string& path, struct stat& st) const;
    bool Exists(const std::string& path) const;
    // Makes the folder and those on its way (mode 0700); false with a message.
    bool MakeFolder(const std::string& path, std::string& error) const;
    // The names in the folder (none when it is not there or is no folder of this user's).
    std::vector<std::string> Names(const std::string& folder) const;
    // Reads the whole file (its first `upTo` bytes at most), refused when it holds more
    // than `limit` bytes; false with a message.
    bool Read(const std::string& path, std::uint64_t limit, std::string& data, std::string& error,
              std::uint64_t upTo = UINT64_MAX) const;
    // Replaces the file atomically (written beside it, on the disk, renamed over it; mode
    // 0600), the folder's entry on the disk too with `sync`; false with a message, the old
    // file left as it was.
    bool WriteWhole(const std::string& path, std::string_view data, bool sync, std::string& error) const;
    // Writes the first `bytes` of the open file `from` as the file `path` (mode 0600), on
    // the disk with its folder's entry: with `replace` atomically over the file there,
    // otherwise never over another file (false, errno EEXIST, when one is there); false
    // with a message.
    bool WriteCopy(const std::string& path, int from, std::uint64_t bytes, bool replace, std::string& error) const;
    // What `path` names now against the open file `fd` that was opened from it, `held`
    // (FileIdOf): that same file, nothing (it was removed), or another file (it was
    // replaced; `what` says so). One question to the file system while it is the same.
    enum class Named { Same, Nothing, Other };
    Named WhatNames(const std::string& path, int fd, const FileId& held, std::string& what) const;
    // `path` taken from the folder's path from the root (FullPath), as a start would name
    // it; empty when `path` is not in the folder held.
    std::string FromTheRoot(const std::string& path) const;
    // Whether `fromRoot` (FromTheRoot) is the file `held` and that file has no other name:
    // one question to the file system. Links on the way are followed, not one at the end.
    bool ReachedAlone(const std::string& fromRoot, const FileId& held) const;
    // Gives the file a second name, never over another file (errno EEXIST then).
    bool Link(const std::string& path, const std::string& to) const;
    bool Rename(const std::string& from, const std::string& to) const;
    bool Remove(const std::string& path) const;
    // Puts the folder's entries of `path` on the disk.
    void SyncFolderOf(const std::string& path) const;
    // How many changes were made through the folder so far: files opened to be written,
    // written whole, linked, renamed or removed, folders made, and writes told by Wrote.
    // A journal's records appended through its open file are not among them.
    std::uint64_t Writes() const { return writes_.load(std::memory_order_relaxed); }
    // Counts a write through a file opened here for writing (a step mark appended).
    void Wrote() const { writes_.fetch_add(1, std::memory_order_relaxed); }

private:
    // Writes a temporary file beside `path` through `fill` (false with errno set when it
    // could not), puts it on the disk and gives it the path's name: renamed over the file
    // there with `replace`, otherwise never over another file; the folder's entry on the
    // disk too with `sync`. False with a message, nothing left of the temporary.
    bool WriteBeside(const std::string& path, const std::function<bool(int fd)>& fill, bool replace, bool sync,
                     std::string& error) const;
    // The folder of `path` (of the data folder) opened, and the name in it; -1 (with a
    // message) when a folder on the way is missing, a link or another user's. Made with
    // `create`.
    int OpenFolderOf(const std::string& path, std::string& name, bool create, std::string& error) const;
    // `path` past the data folder's path and its slash; null when it is not in the folder.
    const char* InsideOf(const std::string& path) const;

    std::string root_;
    FolderLock lock_;
    std::unique_ptr<DiskWatch> watch_;
    mutable std::atomic<std::uint64_t> writes_{0};
};

// A file of the data folder opened for reading, refused (with the reason) when it is no
// regular file of the broker's user or holds more than `limit` bytes.
class StoredFile {
public:
    StoredFile(const DataFiles& files, const std::string& path, std::uint64_t limit, std::string& error);
    ~StoredFile();
    StoredFile(const StoredFile&) = delete;
    StoredFile& operator=(const StoredFile&) = delete;

    bool Open() const { return fd_ >= 0; }
    std::uint64_t Size() const { return size_; }
    // Reads the next `bytes` of the file to `to`.
    bool Read(char* to, std::size_t bytes, std::string& error);
    // Reads `bytes` from `offset` to `out`.
    bool ReadAt(std::uint64_t offset, std::size_t bytes, std::string& out, std::string& error) const;

private:
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace Sim
