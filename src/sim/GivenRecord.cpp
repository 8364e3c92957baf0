// The record of what a broker gave, kept beside its data folder.
#include "sim/GivenRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "sim/DataFiles.h"

namespace Sim {

namespace {

constexpr char kGivenHead[] = "vxsimbroker given";
constexpr char kGivenCeilingsLine[] = "ceilings";
// The largest record read: a few lines for each investor and exchange.
constexpr std::size_t kMaxGivenBytes = 4u << 20;

struct GivenFd {
    int fd;
    ~GivenFd() {
        if (fd >= 0) ::close(fd);
    }
};

// The folder of `path`, opened, and the name in it; -1 with the reason.
int OpenGivenParent(const std::string& path, std::string& name, std::string& error) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? "/" : slash == std::string::npos ? "." : path.substr(0, slash);
    name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) error = "cannot open " + folder + ": " + std::strerror(errno);
    return fd;
}

}  // namespace

std::string GivenText(const GivenRecord& record) {
    std::string text = std::string(kGivenHead) + "\nidentity " + record.identity + "\nboot " + record.boot + "\nday " +
                       record.day + "\nfsync " + (record.synced ? "1" : "0") + "\n";
    for (const auto& [investor, records] : record.records)
        text += "records " + investor + " " + std::to_string(records) + "\n";
    return text + kGivenCeilingsLine + "\n" + CeilingsText(record.ceilings);
}

bool ParseGiven(std::string_view text, GivenRecord& record) {
    record = GivenRecord{};
    const std::size_t mark = text.find(std::string("\n") + kGivenCeilingsLine + "\n");
    if (mark == std::string_view::npos) return false;
    std::istringstream lines{std::string(text.substr(0, mark + 1))};
    std::string head, key, synced;
    std::getline(lines, head);
    if (head != kGivenHead || !(lines >> key >> record.identity) || key != "identity" || !(lines >> key >> record.boot) ||
        key != "boot" || !(lines >> key >> record.day) || key != "day" || !(lines >> key >> synced) || key != "fsync" ||
        (synced != "0" && synced != "1"))
        return false;
    record.synced = synced == "1";
    std::string investor;
    std::uint64_t records = 0;
    while (lines >> key >> investor >> records) {
        if (key != "records") return false;
        record.records[investor] = records;
    }
    return lines.eof() && ParseCeilings(text.substr(mark + 2 + std::strlen(kGivenCeilingsLine)), record.ceilings);
}

std::string GivenPath(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path.empty() || path == "/" ? "" : path + ".given";
}

bool WriteGivenRecord(const std::string& path, std::string_view text, DiskWatch* watch, std::string& error) {
    const DiskWatch::Writing writing(watch, path);
    std::string name;
    GivenFd folder{OpenGivenParent(path, name, error)};
    if (folder.fd < 0) return false;
    // A write cut short (a kill) leaves the temporary under this same name: the next write
    // starts it again, and the record itself is the old one, whole.
    const std::string temporary = name + ".new";
    GivenFd file{OpenOwnFile(folder.fd, temporary, O_WRONLY | O_CREAT | O_TRUNC, path + ".new", error)};
    if (file.fd < 0) return false;
    if (!WriteAll(file.fd, text.data(), text.size()) || ::fsync(file.fd) != 0 ||
        ::renameat(folder.fd, temporary.c_str(), folder.fd, name.c_str()) != 0 || ::fsync(folder.fd) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::unique_ptr<DiskWatch> WatchBeside(const std::string& path, int folder) {
    std::string name, error;
    const GivenFd holder{OpenGivenParent(path, name, error)};
    struct stat beside {}, data {};
    if (holder.fd < 0 || ::fstat(holder.fd, &beside) != 0 || ::fstat(folder, &data) != 0 ||
        beside.st_dev == data.st_dev)
        return nullptr;
    return std::make_unique<DiskWatch>(holder.fd, "the disk beside the data folder");
}

bool ReadGivenRecord(const std::string& path, GivenRecord& record, bool& found, std::string& error) {
    found = false;
    std::string name;
    GivenFd folder{OpenGivenParent(path, name, error)};
    if (folder.fd < 0) return false;
    struct stat st {};
    if (::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        const int err = errno;
        error = "cannot read " + path + ": " + std::strerror(err);
        return err == ENOENT;
    }
    found = true;
    GivenFd file{OpenOwnFile(folder.fd, name, O_RDONLY, path, error)};
    if (file.fd < 0) return false;
    // One byte past the largest record read tells one that is larger.
    std::string text(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), kMaxGivenBytes) + 1, '\0');
    std::size_t size = 0;
    for (ssize_t n = 0; size < text.size(); size += static_cast<std::size_t>(n)) {
        n = ::read(file.fd, &text[size], text.size() - size);
        if (n < 0 && errno == EINTR) n = 0;
        else if (n < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        } else if (n == 0) break;
    }
    text.resize(size);
    if (size > kMaxGivenBytes || !ParseGiven(text, record)) {
        error = path + " is not a record of what a broker gave";
        return false;
    }
    return true;
}

bool GivenRecordThere(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool RaiseCeilings(std::vector<NumberCeiling>& ceilings, const std::vector<NumberCeiling>& given) {
    bool raised = false;
    for (const NumberCeiling& g : given) {
        bool there = false;
        for (NumberCeiling& c : ceilings) {
            if (c.kind != g.kind || c.key != g.key) continue;
            there = true;
            if (g.number > c.number) {
                c.number = g.number;
                raised = true;
            }
        }
        if (!there) {
            ceilings.push_back(g);
            raised = true;
        }
    }
    return raised;
}

}  // namespace Sim
