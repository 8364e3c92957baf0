// The change-of-day mark: one line "vxsim-roll TAB <day> TAB <step> TAB <dayStart> TAB
// <CRC-32 of what is before it, 8 hex digits>" ("vxsim-roll TAB -" for none), padded with
// spaces to 127 bytes, and a newline. 128 bytes written over 128 bytes at the file's start
// need no more room on the disk. The longest mark fits whole (a mark that would not, of a
// day that is not eight digits, is refused rather than cut); a mark of 64 bytes, as an
// earlier version wrote it, is read too.
#include "sim/RollMark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "sim/Records.h"
#include "sim/SimLog.h"

namespace Sim {

namespace {

constexpr std::size_t kMarkBytes = 128;
constexpr std::size_t kEarlierMarkBytes = 64;
const std::string kHead = "vxsim-roll\t";
constexpr std::size_t kDayDigits = 8;
// The longest line: the head, the day, two 64-bit numbers with their signs and the check,
// each after a tab.
constexpr std::size_t kLongestLine = 11 + kDayDigits + 2 * (1 + 20) + 1 + 8;
static_assert(kLongestLine < kMarkBytes, "the longest mark fits its file whole");

// The mark's bytes; "" for a day that is not eight digits (its mark could not be read back).
std::string MarkText(const RollMark& mark) {
    std::string line = kHead;
    if (mark.day.empty()) {
        line += "-";
    } else {
        if (mark.day.size() != kDayDigits || mark.day.find_first_not_of("0123456789") != std::string::npos) return "";
        line += mark.day + "\t" + std::to_string(mark.step) + "\t" + std::to_string(mark.dayStart);
        char crc[16];
        std::snprintf(crc, sizeof crc, "\t%08x", static_cast<unsigned>(Crc32(line.data(), line.size())));
        line += crc;
    }
    line.resize(kMarkBytes - 1, ' ');
    return line + "\n";
}

}  // namespace

bool ReserveRollMark(const DataFiles& files, const std::string& path) {
    struct stat st {};
    if (files.Stat(path, st) && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) == kMarkBytes)
        return true;
    std::string error;
    if (files.WriteWhole(path, MarkText({}), false, error)) return true;
    Log("cannot make " + path + ", which keeps the instant of a change of day: " + error +
        " (a change of day held by a full disk is then settled, after a stop, at the last prices kept)");
    return false;
}

bool KeepRollMark(const DataFiles& files, const std::string& path, const RollMark& mark, bool sync,
                  std::string& error) {
    const std::string text = MarkText(mark);
    if (text.empty()) {
        error = "cannot write " + path + ": the day \"" + mark.day + "\" is not a trading day of eight digits";
        return false;
    }
    const DiskWatch::Writing writing(files.Watch(), path);
    const int fd = files.Open(path, O_WRONLY | O_CREAT, error);
    errno = 0;
    bool ok = fd >= 0 && ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) &&
              (!sync || ::fdatasync(fd) == 0);
    if (!ok && fd >= 0) error = "cannot write " + path + ": " + (errno == 0 ? "short write" : std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return ok;
}

bool LoadRollMark(const DataFiles& files, const std::string& path, RollMark& mark, std::string& error) {
    mark = {};
    std::string text;
    struct stat st {};
    if (!files.Stat(path, st) || st.st_size == 0) return true;  // none made yet, or none written
    const auto size = static_cast<std::size_t>(st.st_size);
    if (!S_ISREG(st.st_mode) || (size != kMarkBytes && size != kEarlierMarkBytes) ||
        !files.Read(path, kMarkBytes, text, error) || text.size() != size || text.back() != '\n') {
        error = path + " is not a mark of a change of day" + (error.empty() ? "" : ": " + error);
        return false;
    }
    text.erase(text.find_last_not_of(" \n") + 1);
    if (text == kHead + "-") return true;
    std::vector<std::string> cells;
    std::istringstream line(text);
    for (std::string cell; std::getline(line, cell, '\t');) cells.push_back(cell);
    unsigned crc = 0;
    char* end = nullptr;
    const std::size_t checked = text.rfind('\t');
    if (cells.size() != 5 || cells[0] + "\t" != kHead || std::sscanf(cells[4].c_str(), "%8x", &crc) != 1 ||
        Crc32(text.data(), checked) != crc) {
        error = path + " is damaged: its check does not match";
        return false;
    }
    mark.day = cells[1];
    mark.step = std::strtoll(cells[2].c_str(), &end, 10);
    mark.dayStart = std::strtoll(cells[3].c_str(), &end, 10);
    return true;
}

}  // namespace Sim
