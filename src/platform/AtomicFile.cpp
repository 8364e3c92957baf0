// Atomic file writer (temporary file, fsync, rename; through symbolic links), whole-file
// reader, and the numbered .bad names of unreadable files.
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/SystemErrorText.h"

namespace Platform {
namespace {

// `what` names the step and the file; the reason follows in the trader's words.
bool Fail(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + SystemErrorText(err);
    return false;
}

// How a failure names a file that is a link: the link with the file it leads to.
std::string LinkedName(const std::string& path, const std::string& target) {
    return target == path ? path : path + "（链接，指向 " + target + "）";
}

}  // namespace

bool LinkTarget(const std::string& path, std::string& target, std::string* error) {
    std::string at = path;
    // As many links as the system itself follows before it calls the chain a loop.
    for (int links = 0; links <= 40; ++links) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = at;
            return true;
        }
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(at.c_str(), buf.data(), buf.size());
        if (n < 0) return Fail(error, "无法读取链接 " + at, errno);
        if (static_cast<std::size_t>(n) >= buf.size()) continue;  // grew meanwhile: read it again
        const std::string next(buf.data(), static_cast<std::size_t>(n));
        if (next.empty()) return Fail(error, "无法找到链接 " + path + " 指向的文件", ENOENT);
        const std::size_t slash = at.rfind('/');
        at = next.front() == '/' || slash == std::string::npos ? next : at.substr(0, slash + 1) + next;
    }
    return Fail(error, "无法找到链接 " + path + " 指向的文件", ELOOP);
}

bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error, unsigned mode) {
    // A link is kept: the file it leads to is replaced, from a temporary file beside it
    // (a rename cannot cross to another file system).
    std::string target;
    if (!LinkTarget(path, target, error)) return false;
    // A failure names the file the link leads to, and the folder where the temporary file
    // could not be made: the cause is there, not in the link's folder.
    const std::string named = LinkedName(path, target);
    std::string tmpl = target + ".tmpXXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        const std::string folder = target.substr(0, target.rfind('/') + 1);
        const std::string where = target == path || folder.empty() ? std::string() : "在 " + folder + " 中";
        return Fail(error, "无法" + where + "为 " + named + " 创建临时文件", errno);
    }
    const std::string tmp(name.data());
    auto abandon = [&](const std::string& what) {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return Fail(error, what, err);
    };
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("无法写入 " + named);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, mode) != 0) return abandon("无法设置 " + named + " 的权限");
    if (::fsync(fd) != 0) return abandon("无法把 " + named + " 写到磁盘上");
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return Fail(error, "无法写完 " + named, err);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return Fail(error, "无法替换 " + named, err);
    }
    return true;
}

bool RemoveFile(const std::string& path, std::string* error) {
    std::string target;
    if (!LinkTarget(path, target, error)) return false;
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) return Fail(error, "无法删除 " + LinkedName(path, target), errno);
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& data, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(error, "无法打开 " + path, errno);
    std::string out;
    char buf[65536];
    std::size_t used = 0;
    // What the file held leaves the stack with the call (it may hold passwords).
    const auto wipe = [&] { ::explicit_bzero(buf, used); };
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            wipe();
            return Fail(error, "无法读取 " + path, err);
        }
        if (n == 0) break;
        used = std::max(used, static_cast<std::size_t>(n));
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    wipe();
    data.swap(out);
    return true;
}

// The file a link leads to, or the path itself (a loop of links is set aside as it is).
std::string FileOf(const std::string& path) {
    std::string file;
    return LinkTarget(path, file) ? file : path;
}

std::string KeepAsBad(const std::string& path, std::string* error) {
    // A link stays: the file it leads to is set aside beside it, and the next write makes
    // that file again.
    const std::string file = FileOf(path);
    for (int n = 1;; ++n) {
        const std::string kept = file + ".bad" + (n == 1 ? std::string() : "-" + std::to_string(n));
        // A second link never replaces a file of that name (rename would); the file has a
        // name all along.
        if (::link(file.c_str(), kept.c_str()) == 0) {
            if (::unlink(file.c_str()) != 0) {
                const int err = errno;
                ::unlink(kept.c_str());
                Fail(error, "无法删除 " + LinkedName(path, file), err);
                return std::string();
            }
            // A user's file, set aside: for its owner only, whatever mode it had.
            ::chmod(kept.c_str(), 0600);
            return kept;
        }
        if (errno != EEXIST) {
            Fail(error, "无法保留 " + LinkedName(path, file) + " 的副本", errno);
            return std::string();
        }
    }
}

bool RestoreKept(const std::string& kept, const std::string& path, std::string* error) {
    // A second link never replaces a file that took the name meanwhile (rename would).
    const std::string file = FileOf(path);
    if (::link(kept.c_str(), file.c_str()) != 0)
        return Fail(error, "无法把 " + kept + " 改回原名 " + LinkedName(path, file), errno);
    ::unlink(kept.c_str());
    return true;
}

}  // namespace Platform
