// Opening the data folder's files without following a link.
#include "sim/DataFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <random>

#include "platform/PortListener.h"

namespace Sim {

namespace {

// Closes a descriptor when it goes.
struct ClosingFd {
    int fd;
    ~ClosingFd() {
        if (fd >= 0) ::close(fd);
    }
};

std::string NameOfUser(uid_t uid) { return "user " + Platform::UserName(uid); }

// Why the entry `name` of `folder` could not be opened: a link is said to be one.
std::string WhyNotOpened(int folder, const std::string& name, const std::string& path, int err, bool wantFolder) {
    struct stat st {};
    if ((err == ELOOP || err == ENOTDIR) && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
        return path + " is a symbolic link, not a " + (wantFolder ? "folder" : "regular file") +
               " of the broker's: nothing of the data folder is opened through a link (remove it)";
    return "cannot open " + path + ": " + std::strerror(err);
}

// "" when what `fd` opened is of this process's user and of the kind wanted.
std::string NotOwn(int fd, const std::string& path, bool wantFolder) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return "cannot use " + path + ": " + std::strerror(errno);
    if (wantFolder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return path + (wantFolder ? " is not a folder" : " is not a regular file (a device or a pipe, say)") +
               ": it is not used";
    if (st.st_uid != ::geteuid())
        return path + " belongs to " + NameOfUser(st.st_uid) + ", not to " + NameOfUser(::geteuid()) +
               ", whom the broker runs as: it is not used (remove it)";
    return "";
}

}  // namespace

int OpenOwnFile(int folder, const std::string& name, int flags, const std::string& path, std::string& error) {
    // Not blocking on a pipe planted under the name; a regular file does not care.
    const int fd = ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = WhyNotOpened(folder, name, path, errno, false);
        return -1;
    }
    error = NotOwn(fd, path, false);
    if (error.empty()) return fd;
    ::close(fd);
    return -1;
}

bool DataFiles::Take(std::string& error) {
    // Made as the folders in it are (mode 0700), with those on its way that are missing.
    for (std::size_t at = root_.find('/', 1);; at = root_.find('/', at + 1)) {
        const std::string part = root_.substr(0, at);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create the data folder " + root_ + ": " + part + ": " + std::strerror(errno);
            return false;
        }
        if (at == std::string::npos) break;
    }
    if (!lock_.Take(root_, error)) return false;
    watch_ = std::make_unique<DiskWatch>(lock_.Folder());
    return true;
}

void DataFiles::Release() {
    watch_.reset();
    lock_.Release();
}

int DataFiles::OpenFolderOf(const std::string& path, std::string& name, bool create, std::string& error) const {
    if (lock_.Folder() < 0) {
        error = "cannot use " + path + ": the data folder " + root_ + " is not held";
        return -1;
    }
    const std::string prefix = root_ + "/";
    if (path.compare(0, prefix.size(), prefix) != 0 || path.find("/../", prefix.size() - 1) != std::string::npos) {
        error = path + " is not in the data folder " + root_;
        return -1;
    }
    // A description of its own (a listing reads from where its description stands).
    int folder = ::openat(lock_.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        error = "cannot use " + path + ": " + std::strerror(errno);
        return -1;
    }
    std::size_t at = prefix.size();
    for (std::size_t slash; (slash = path.find('/', at)) != std::string::npos; at = slash + 1) {
        const std::string part = path.substr(at, slash - at), walked = path.substr(0, slash);
        if (part.empty() || part == ".") continue;
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = ::openat(folder, part.c_str(), flags);
        bool made = false;
        if (next < 0 && errno == ENOENT && create && (::mkdirat(folder, part.c_str(), 0700) == 0 || errno == EEXIST)) {
            made = true;
            next = ::openat(folder, part.c_str(), flags);
        }
        if (next < 0) {
            error = WhyNotOpened(folder, part, walked, errno, true);
            ::close(folder);
            return -1;
        }
        ::close(folder);
        folder = next;
        error = NotOwn(folder, walked, true);
        if (!error.empty()) {
            ::close(folder);
            return -1;
        }
        if (made) ::fchmod(folder, 0700);
    }
    name = path.substr(at);
    return folder;
}

int DataFiles::Open(const std::string& path, int flags, std::string& error) const {
    const bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0;
    if (writes) ++writes_;
    // Making or cutting a file waits for a disk that does not answer.
    const DiskWatch::Writing writing(writes ? Watch() : nullptr, path);
    std::string name;
    ClosingFd folder{OpenFolderOf(path, name, false, error)};
    return folder.fd < 0 ? -1 : OpenOwnFile(folder.fd, name, flags, path, error);
}

bool DataFiles::Stat(const std::string& path, struct stat& st) const {
    std::string name, error;
    ClosingFd folder{OpenFolderOf(path, name, false, error)};
    return folder.fd >= 0 && ::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool DataFiles::Exists(const std::string& path) const {
    struct stat st {};
    return Stat(path, st);
}

bool DataFiles::MakeFolder(const std::string& path, std::string& error) const {
    // The mode set, also on a folder that was there, waits for a disk that does not answer.
    const DiskWatch::Writing writing(Watch(), path);
    ++writes_;
    std::string name;
    ClosingFd folder{OpenFolderOf(path + "/", name, true, error)};
    if (folder.fd < 0) return false;
    ::fchmod(folder.fd, 0700);
    return true;
}

std::vector<std::string> DataFiles::Names(const std::string& path) const {
    std::vector<std::string> names;
    std::string name, error;
    const int folder = OpenFolderOf(path + "/", name, false, error);
    if (folder < 0) return names;
    DIR* listing = ::fdopendir(folder);  // takes the descriptor
    if (!listing) {
        ::close(folder);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string found = entry->d_name;
        if (found != "." && found != "..") names.push_back(found);
    }
    ::closedir(listing);
    return names;
}

bool DataFiles::Read(const std::string& path, std::uint64_t limit, std::string& data, std::string& error,
                     std::uint64_t upTo) const {
    StoredFile file(*this, path, limit, error);
    data.assign(static_cast<std::size_t>(std::min(upTo, file.Size())), '\0');
    return file.Open() && file.Read(&data[0], data.size(), error);
}

namespace {

// A new file beside `name` in `folder`, under a name no other file has ("<name>.tmpXXXXXX",
// which a start removes when a kill left it): its descriptor, or -1 with a message.
int MakeTemporary(int folder, const std::string& name, const std::string& path, std::string& temporary,
                  std::string& error) {
    static thread_local std::mt19937 random{std::random_device{}()};
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = name + ".tmp";
        for (int i = 0; i < 6; ++i) temporary += kLetters[random() % (sizeof kLetters - 1)];
        fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) error = "cannot make a temporary file beside " + path + ": " + std::strerror(errno);
    return fd;
}

}  // namespace

bool FileIdOf(int fd, FileId& id) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool DataFiles::WriteBeside(const std::string& path, const std::function<bool(int fd)>& fill, bool replace,
                            bool sync, std::string& error) const {
    const DiskWatch::Writing writing(Watch(), path);
    ++writes_;
    std::string name;
    ClosingFd folder{OpenFolderOf(path, name, false, error)};
    if (folder.fd < 0) return false;
    std::string temporary;
    const int fd = MakeTemporary(folder.fd, name, path, temporary, error);
    if (fd < 0) return false;
    bool ok = fill(fd) && ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
    int failure = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    // Renamed over the file there, or given the name beside it (never over another file)
    // before the temporary's name goes.
    if (ok && (replace ? ::renameat(folder.fd, temporary.c_str(), folder.fd, name.c_str())
                       : ::linkat(folder.fd, temporary.c_str(), folder.fd, name.c_str(), 0)) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok || !replace) ::unlinkat(folder.fd, temporary.c_str(), 0);
    if (ok) {
        if (sync) ::fsync(folder.fd);
        return true;
    }
    error = "cannot write " + path + ": " + std::strerror(failure);
    errno = failure;
    return false;
}

bool DataFiles::WriteWhole(const std::string& path, std::string_view data, bool sync, std::string& error) const {
    return WriteBeside(path, [&](int fd) { return WriteAll(fd, data.data(), data.size()); }, true, sync, error);
}

bool DataFiles::WriteCopy(const std::string& path, int from, std::uint64_t bytes, bool replace,
                          std::string& error) const {
    const auto copy = [&](int fd) {
        std::vector<char> buffer(1u << 20);
        for (std::uint64_t done = 0; done < bytes;) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), bytes - done));
            const ssize_t n = ::pread(from, buffer.data(), want, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) errno = EIO;  // the file is shorter than it was written
            if (n <= 0 || !WriteAll(fd, buffer.data(), static_cast<std::size_t>(n))) return false;
            done += static_cast<std::uint64_t>(n);
        }
        return true;
    };
    return WriteBeside(path, copy, replace, true, error);
}

const char* DataFiles::InsideOf(const std::string& path) const {
    const std::size_t inside = root_.size() + 1;
    if (path.size() <= inside || path.compare(0, root_.size(), root_) != 0 || path[root_.size()] != '/')
        return nullptr;
    return path.c_str() + inside;
}

DataFiles::Named DataFiles::WhatNames(const std::string& path, int fd, const FileId& held, std::string& what) const {
    struct stat named {};
    const char* inside = InsideOf(path);
    if (lock_.Folder() < 0 || !inside) {
        what = path + " is not in the data folder held";
        return Named::Other;
    }
    if (::fstatat(lock_.Folder(), inside, &named, AT_SYMLINK_NOFOLLOW) != 0) {
        const int failure = errno;
        what = path + " names nothing now (" + std::strerror(failure) + ")";
        return failure == ENOENT ? Named::Nothing : Named::Other;
    }
    if (named.st_dev == held.device && named.st_ino == held.inode) return Named::Same;
    struct stat open {};
    const bool unnamed = ::fstat(fd, &open) == 0 && open.st_nlink == 0;
    what = path + " is now another file" + (unnamed ? ", and the file the broker wrote there has no name left" : "");
    return Named::Other;
}

std::string DataFiles::FromTheRoot(const std::string& path) const {
    const char* inside = InsideOf(path);
    if (lock_.Folder() < 0 || !inside) return {};
    return lock_.FullPath() + "/" + inside;
}

bool DataFiles::ReachedAlone(const std::string& fromRoot, const FileId& held) const {
    if (lock_.Folder() < 0 || fromRoot.empty()) return false;
    struct stat named {};
    return ::fstatat(AT_FDCWD, fromRoot.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.device &&
           named.st_ino == held.inode && named.st_nlink == 1;
}

bool DataFiles::Link(const std::string& path, const std::string& to) const {
    const DiskWatch::Writing writing(Watch(), path);
    ++writes_;
    std::string name, toName, error;
    ClosingFd from{OpenFolderOf(path, name, false, error)}, into{OpenFolderOf(to, toName, false, error)};
    if (from.fd < 0 || into.fd < 0) return false;
    return ::linkat(from.fd, name.c_str(), into.fd, toName.c_str(), 0) == 0;
}

bool DataFiles::Rename(const std::string& from, const std::string& to) const {
    const DiskWatch::Writing writing(Watch(), from);
    ++writes_;
    std::string name, toName, error;
    ClosingFd source{OpenFolderOf(from, name, false, error)}, target{OpenFolderOf(to, toName, false, error)};
    if (source.fd < 0 || target.fd < 0) return false;
    return ::renameat(source.fd, name.c_str(), target.fd, toName.c_str()) == 0;
}

bool DataFiles::Remove(const std::string& path) const {
    const DiskWatch::Writing writing(Watch(), path);
    ++writes_;
    std::string name, error;
    ClosingFd folder{OpenFolderOf(path, name, false, error)};
    return folder.fd >= 0 && ::unlinkat(folder.fd, name.c_str(), 0) == 0;
}

void DataFiles::SyncFolderOf(const std::string& path) const {
    const DiskWatch::Writing writing(Watch(), path);
    std::string name, error;
    ClosingFd folder{OpenFolderOf(path, name, false, error)};
    if (folder.fd >= 0) ::fsync(folder.fd);
}

StoredFile::StoredFile(const DataFiles& files, const std::string& path, std::uint64_t limit, std::string& error)
    : path_(path) {
    fd_ = files.Open(path, O_RDONLY, error);
    struct stat st {};
    if (fd_ < 0) return;
    if (::fstat(fd_, &st) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
    } else if (static_cast<std::uint64_t>(st.st_size) > limit) {
        error = path + " holds " + std::to_string(st.st_size) + " bytes, more than the broker ever writes there (" +
                std::to_string(limit) + "): it is not read";
    } else {
        size_ = static_cast<std::uint64_t>(st.st_size);
        return;
    }
    ::close(fd_);
    fd_ = -1;
}

StoredFile::~StoredFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool StoredFile::Read(char* to, std::size_t bytes, std::string& error) {
    for (std::size_t got = 0; got < bytes;) {
        const ssize_t n = ::read(fd_, to + got, bytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot read " + path_ + ": " + (n < 0 ? std::strerror(errno) : "it became shorter");
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool StoredFile::ReadAt(std::uint64_t offset, std::size_t bytes, std::string& out, std::string& error) const {
    out.resize(bytes);
    for (std::size_t got = 0; got < bytes;) {
        const ssize_t n = ::pread(fd_, &out[got], bytes - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot read " + path_ + " at byte " + std::to_string(offset + got) + ": " +
                    (n < 0 ? std::strerror(errno) : "the file ends there");
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace Sim
